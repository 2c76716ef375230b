#pragma once
// The help panel: hint, undo, shuffle and the daily button, sliding down out of the way when the
// banner takes its place.
#include "engine/core/Event.h"
#include "engine/ui/UIElement.h"

namespace Mahjong {

class HelpPanelUI {
 public:
  // Binds to "helpHintBtn", "helpUndoBtn", "helpShuffleBtn", "dailyBtn" below `panel`, the element
  // that moves; hidden, it sits at hidePosY.
  HelpPanelUI(UIElement& panel, float hidePosY);

  UIButton* helpHintBtn;
  UIButton* dailyBtn;
  UIButton* helpUndoBtn;
  UIButton* helpShuffleBtn;
  float hidePosY;
  UIElement* panel;
  float animTime = 0.1f;
  Event<> OnFreeTileDisplay, OnHint, OnUndo, OnShuffle, OnDaily;

  bool IsActive() const { return isActive; }
  void Show(bool anim);
  void Hide();

 private:
  bool isActive = true;
};

// The header and footer sliding in from off screen.
class GameInfoPanelUI {
 public:
  GameInfoPanelUI(UIElement& header, UIElement& footer, float headerShowPos, float headerHidePos,
                  float footerShowPos, float footerHidePos);
  UIElement* infoHeaderPanel;
  UIElement* infoFooterPanel;
  float headerShowPos, headerHidePos, footerShowPos, footerHidePos;
  float animTime = 0.1f;
  void Show();
  void Hide();
};

// A button with two faces that turns over about its vertical axis.
class FlipElementUI {
 public:
  FlipElementUI(UIElement& self, UIButton& upButton, UIButton& downButton, float animTime = 0.15f);
  UIElement* element;
  UIButton* upButton;
  UIButton* downButton;
  float animTime;
  bool up = true;
  void Flip(bool isUp);
  void Toggle(bool isUp);
  void SetInteractable(bool value);
};

}  // namespace Mahjong
