#include "app/BasePopup.h"

#include <spdlog/spdlog.h>

#include "app/AppContext.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/ui/Layout.h"

namespace Mahjong {

BasePopup::BasePopup(std::string className, AppContext& appContext)
    : UIElement(std::move(className)), context(appContext) {
  Stretch();
}

void BasePopup::Attach(std::unique_ptr<UIElement> layout) {
  panel = &AddChild(std::move(layout));
  panel->SetActive(false);
  exitBtn = &UILayout::Require<UIButton>(*panel, "exitBtn");
  exitBtn2 = panel->Find<UIButton>("exitBtn2");
  BlackBg = panel->Find("BlackBg");
  PopupRect = panel->Find("PopupRect");
}

void BasePopup::Update(float) {
  // The press that opened the popup (the gameplay screen's back key) does not also close it.
  if (isActivated && Input::BackKeyDown() && context.app.FrameCount() != shownFrame) ToExit();
}

void BasePopup::Init() {
  canvasGroup = this;
  blocksRaycasts = true;
  if (exitBtn) exitBtn->onClick.Add([this] { ToExit(); });
  if (exitBtn2) exitBtn2->onClick.Add([this] { ToExit(); });
  isInit = true;
}

void BasePopup::Show(std::shared_ptr<const BasePopupParam>) {
  Show();
}

void BasePopup::Show() {
  if (!isInit) Init();
  spdlog::info("show {}", ClassName());
  // A hide still fading (the same popup shown again from the queue) finishes first, callback included.
  if (animation) animation->Kill(true);
  panel->SetActive(true);
  context.audio.PlaySound("popUpShow");
  canvasGroup->alpha = 1;
  canvasGroup->interactable = false;
  animation = Tweens::Sequence();
  if (BlackBg) {
    BlackBg->alpha = 0;
    animation->Insert(0, UITweens::Fade(*BlackBg, 1, ShowTime));
  }
  if (PopupRect) {
    // The body grows to the scale its layout gives it on this screen: a tall phone's is smaller, so the
    // popup and its close button stay inside the screen. (Any earlier show has finished above.)
    const Vector2 rest = PopupRect->localScale;
    PopupRect->localScale = {rest.x * StartScale, rest.y * StartScale};
    animation->Insert(0, UITweens::Scale(*PopupRect, rest, ShowTime));
  }
  animation->InsertCallback(ShowTime, [this] { canvasGroup->interactable = true; });
  isActivated = true;
  IsActive = true;
  shownFrame = context.app.FrameCount();
}

void BasePopup::Hide() {
  Hide(onExit);
}

void BasePopup::Hide(std::function<void()> callback) {
  if (!IsActive && !isActivated) return;  // hidden once: a second close in the same fade is dropped
  spdlog::info("hide {}", ClassName());
  IsActive = false;
  isActivated = false;
  // A show still running ends first, so the body keeps its resting scale for the next show.
  if (animation) animation->Kill(true);
  canvasGroup->interactable = false;
  animation = Tweens::Sequence();
  animation->Append(UITweens::Fade(*canvasGroup, 0, HideTime)).AppendCallback([this, callback] {
    panel->SetActive(false);
    if (callback) callback();
  });
}

void BasePopup::ToExit() {
  context.audio.PlaySound("clickBtn");
  Hide();
}

}  // namespace Mahjong
