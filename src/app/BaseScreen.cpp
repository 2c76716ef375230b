#include "app/BaseScreen.h"

#include <spdlog/spdlog.h>

#include "app/AppContext.h"
#include "app/BaseUIMain.h"
#include "engine/Input.h"
#include "engine/ui/UICanvas.h"

namespace Mahjong {

void BaseScreen::Attach(std::unique_ptr<UIElement> layout) {
  canvasGroup = &AddChild(std::move(layout));
  if (UIElement* cover = canvasGroup->Find("backCover")) {
    // Over the content, so fading the content leaves the cover as it is.
    backCover = &AddChild(cover->Parent()->RemoveChild(*cover));
    backCover->Stretch();
    backCover->SetActive(false);
  }
}

void BaseScreen::Update(float) {
  if (Input::BackKeyDown() && CanBack()) Back();
}

void BaseScreen::Init() {
  if (UICanvas* canvas = Canvas()) canvasSize = canvas->Size();
  isInit = true;
}

void BaseScreen::Show(std::shared_ptr<const BaseScreenParam>) {
  if (!isInit) Init();
  hasAction = false;
  spdlog::info("show {}", ClassName());
  SetActive(true);
  if (transition) transition->Kill();
  if (!backCover || !canvasGroup) {
    if (canvasGroup) {
      canvasGroup->alpha = 1;
      canvasGroup->interactable = true;
    }
    return;
  }
  canvasGroup->interactable = true;
  canvasGroup->alpha = 0;
  backCover->SetActive(true);
  backCover->alpha = 0;
  transition = Tweens::Sequence();
  transition->Append(UITweens::Fade(*backCover, 1, CoverInTime))
      .AppendCallback([this] { canvasGroup->alpha = 1; })
      .Append(UITweens::Fade(*backCover, 0, CoverOutTime))
      .AppendCallback([this] { backCover->SetActive(false); });
}

void BaseScreen::Hide() {
  spdlog::info("hide {}", ClassName());
  if (transition) transition->Kill();
  if (!backCover || !canvasGroup) {
    SetActive(false);
    return;
  }
  canvasGroup->interactable = false;
  backCover->SetActive(true);
  backCover->alpha = 0;
  transition = Tweens::Sequence();
  transition->Append(UITweens::Fade(*backCover, 1, CoverInTime))
      .AppendCallback([this] { canvasGroup->alpha = 0; })
      .Append(UITweens::Fade(*backCover, 0, CoverOutTime))
      .AppendCallback([this] {
        backCover->SetActive(false);
        SetActive(false);
      });
}

void BaseScreen::Back() {
  Hide();
  if (onExit) onExit();
}

void BaseScreen::ToAction(std::function<void()> callback) {
  if (hasAction) return;
  context.audio.PlaySound("clickBtn");
  hasAction = true;
  context.Routines().Delay(ButtonDelay, [this, callback = std::move(callback)] {
    if (callback) callback();
    hasAction = false;
  });
}

bool BaseScreen::CanBack() const {
  return !main || !main->HasPopupShowed();
}

}  // namespace Mahjong
