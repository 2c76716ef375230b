#include "app/HelpPanelUI.h"

#include "engine/core/Tween.h"
#include "engine/ui/Layout.h"

namespace Mahjong {

namespace {
void Relay(UIButton& button, Event<>& event) {
  button.onClick.Add([&event] {
    if (event.HasListeners()) event.Raise();
  });
}
}  // namespace

HelpPanelUI::HelpPanelUI(UIElement& moving, float hidden)
    : helpHintBtn(&UILayout::Require<UIButton>(moving, "helpHintBtn")),
      dailyBtn(&UILayout::Require<UIButton>(moving, "dailyBtn")),
      helpUndoBtn(&UILayout::Require<UIButton>(moving, "helpUndoBtn")),
      helpShuffleBtn(&UILayout::Require<UIButton>(moving, "helpShuffleBtn")),
      hidePosY(hidden),
      panel(&moving) {
  Relay(*helpHintBtn, OnHint);
  Relay(*helpUndoBtn, OnUndo);
  Relay(*dailyBtn, OnDaily);
  // The shuffle button asks for the paid shuffle; nothing else reaches it from the board.
  Relay(*helpShuffleBtn, OnShuffle);
}

void HelpPanelUI::Show(bool anim) {
  isActive = true;
  Tweens::Kill(panel);
  if (anim)
    UITweens::AnchorPosY(*panel, 0, animTime);
  else
    panel->anchoredPosition = {0, 0};
}

void HelpPanelUI::Hide() {
  isActive = false;
  Tweens::Kill(panel);
  UITweens::AnchorPosY(*panel, hidePosY, animTime);
}

GameInfoPanelUI::GameInfoPanelUI(UIElement& header, UIElement& footer, float hs, float hh, float fs, float fh)
    : infoHeaderPanel(&header),
      infoFooterPanel(&footer),
      headerShowPos(hs),
      headerHidePos(hh),
      footerShowPos(fs),
      footerHidePos(fh) {}

void GameInfoPanelUI::Show() {
  Tweens::Kill(infoHeaderPanel);
  Tweens::Kill(infoFooterPanel);
  infoHeaderPanel->anchoredPosition.y = headerHidePos;
  infoFooterPanel->anchoredPosition.y = footerHidePos;
  UITweens::AnchorPosY(*infoHeaderPanel, headerShowPos, animTime);
  UITweens::AnchorPosY(*infoFooterPanel, footerShowPos, animTime);
}

void GameInfoPanelUI::Hide() {
  Tweens::Kill(infoHeaderPanel);
  Tweens::Kill(infoFooterPanel);
  infoHeaderPanel->anchoredPosition.y = headerHidePos;
  infoFooterPanel->anchoredPosition.y = footerHidePos;
}

FlipElementUI::FlipElementUI(UIElement& self, UIButton& upBtn, UIButton& downBtn, float time)
    : element(&self), upButton(&upBtn), downButton(&downBtn), animTime(time) {
  Flip(up);
}

void FlipElementUI::Flip(bool isUp) {
  up = isUp;
  upButton->SetActive(isUp);
  downButton->SetActive(!isUp);
}

void FlipElementUI::Toggle(bool isUp) {
  if (up == isUp) return;
  Tweens::Kill(element);
  SetInteractable(false);
  auto turn = Tweens::Sequence();
  turn->SetTarget(element);
  turn->Append(UITweens::RotateY(*element, 90, animTime))
      .AppendCallback([this, isUp] { Flip(isUp); })
      .Append(UITweens::RotateY(*element, 0, animTime))
      .AppendCallback([this] { SetInteractable(true); });
}

void FlipElementUI::SetInteractable(bool value) {
  upButton->interactable = value;
  downButton->interactable = value;
}

}  // namespace Mahjong
