#pragma once
// Interface widgets: the safe-area rectangle, the on/off switch and the text field.
#include <functional>
#include <string>

#include "engine/ui/UIElement.h"

namespace Mahjong {

// Keeps its anchors on the screen's safe area (within a full-screen parent).
class UISafeArea : public UIElement {
 public:
  explicit UISafeArea(std::string elementName = {});
  // Recomputes the anchors now; Update does it every frame.
  void Apply();
  void Update(float) override { Apply(); }
};

// An on/off switch: a track and a knob that slides. Setup sets it without reporting; a tap flips it
// and reports the new value.
class UIToggle : public UIElement {
 public:
  explicit UIToggle(std::string elementName = {});
  Event<bool> onValueChanged;
  Color onColor{0.30f, 0.69f, 0.31f, 1}, offColor{0.55f, 0.55f, 0.58f, 1}, knobColor{1, 1, 1, 1};
  // With both sprites the switch shows the one of its state instead of the drawn track and knob.
  std::shared_ptr<Sprite> onSprite, offSprite;

  bool IsOn() const { return isOn; }
  void Setup(bool value);
  // Sets the value as the user would: reports it when it changes.
  void SetIsOn(bool value);

  void Update(float deltaTime) override;
  void Draw(const UIDrawContext& context) override;
  void OnClick(const PointerEvent&) override;

 private:
  bool isOn = false;
  float knob = 0;  // 0 off .. 1 on, follows isOn
};

// A one-line text field: a tap focuses it, typing appends, Backspace deletes, Return (or a tap
// elsewhere) ends the edit.
class UIInputField : public UIImage {
 public:
  explicit UIInputField(std::string elementName = {});
  UIText& TextComponent() { return *label; }
  std::string placeholder;
  int characterLimit = 0;  // 0: no limit
  Event<const std::string&> onValueChanged, onEndEdit;

  const std::string& Text() const { return text; }
  void SetText(std::string value);  // without reporting
  bool IsFocused() const;

  void Update(float deltaTime) override;
  void OnClick(const PointerEvent&) override;

 private:
  void Refresh();
  std::string text;
  UIText* label;
  float caretTime = 0;
  bool wasFocused = false;
};

}  // namespace Mahjong
