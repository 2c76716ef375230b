/*
 * Implements widgets that adjust themselves in Update and react to clicks from the canvas. The
 * safe-area element turns the canvas's pixel rectangle into anchors, the switch moves its knob
 * towards its state, and the text field edits its string from typed input while it holds the
 * canvas's focus. The field's label is only a view, rebuilt by Refresh from the text, focus and
 * caret time.
 */
#include "engine/ui/Widgets.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Input.h"
#include "engine/ui/UICanvas.h"

namespace Mahjong {

// ---- Safe area

UISafeArea::UISafeArea(std::string elementName) : UIElement(std::move(elementName)) {
  Stretch();
}

void UISafeArea::Apply() {
  const UICanvas* owner = Canvas();
  if (!owner) return;  // not on a canvas yet: nothing to be safe from
  const UICanvas& canvas = *owner;
  const Vector2Int screen = canvas.ScreenSize();
  const UIRect safe = canvas.SafeArea();
  // Pixels become fractions of the screen: on a height of 1920, a safe area from 60 to 1860 gives
  // anchors 0.03125 and 0.96875.
  anchorMin = {safe.x / screen.x, safe.y / screen.y};
  anchorMax = {(safe.x + safe.width) / screen.x, (safe.y + safe.height) / screen.y};
  anchoredPosition = sizeDelta = {0, 0};
}

// ---- Switch

UIToggle::UIToggle(std::string elementName) : UIElement(std::move(elementName)) {
  raycastTarget = true;
  sizeDelta = {160, 80};
}

// Puts the knob at its end position at once, so a switch being initialised does not slide.
void UIToggle::Setup(bool value) {
  isOn = value;
  knob = value ? 1.f : 0.f;
}

void UIToggle::SetIsOn(bool value) {
  if (isOn == value) return;
  isOn = value;
  onValueChanged.Raise(isOn);
}

void UIToggle::Update(float deltaTime) {
  const float target = isOn ? 1.f : 0.f;
  const float step = deltaTime / 0.15f;  // the knob crosses in 0.15 s
  // Clamping stops the knob exactly on the target; a frame of 0.03 s moves it by 0.2.
  knob = knob < target ? std::min(target, knob + step) : std::max(target, knob - step);
}

void UIToggle::Draw(const UIDrawContext& context) {
  const UIRect r = WorldRect();
  const float dim = EffectiveInteractable() ? 1.f : 0.5f;
  if (onSprite && offSprite) {
    SpriteDraw draw;
    draw.destination = context.ToPixels(r);
    // Sprites are dimmed through their colour, whereas the drawn track and knob below are dimmed
    // through alpha.
    draw.tint = {dim, dim, dim, context.alpha};
    context.graphics.DrawSprite(isOn ? *onSprite : *offSprite, draw);
    return;
  }
  Color track = Color::Lerp(offColor, onColor, knob);
  track.a *= context.alpha * dim;
  context.graphics.FillRect(context.ToPixels(r), track);
  const float inset = r.height * 0.1f, side = r.height - 2 * inset;
  // At 160 x 80 the inset is 8 and the knob side 64, leaving 80 units of travel: its left edge
  // goes from 8 to 88.
  const UIRect k{r.x + inset + (r.width - 2 * inset - side) * knob, r.y + inset, side, side};
  Color knobTint = knobColor;
  knobTint.a *= context.alpha * dim;
  context.graphics.FillRect(context.ToPixels(k), knobTint);
}

void UIToggle::OnClick(const PointerEvent&) {
  if (EffectiveInteractable()) SetIsOn(!isOn);
}

// ---- Text field

UIInputField::UIInputField(std::string elementName) : UIImage(std::move(elementName)) {
  sizeDelta = {600, 100};
  label = &Add<UIText>("Text");
  label->Stretch();
  // Must follow Stretch, which zeroes sizeDelta. With the centred pivot this leaves 15 units free
  // on each side.
  label->sizeDelta = {-30, 0};
  label->alignment = TextAlign::Left;
  label->color = {0.1f, 0.1f, 0.1f, 1};
}

void UIInputField::SetText(std::string value) {
  text = std::move(value);
  Refresh();
}

bool UIInputField::IsFocused() const {
  const UICanvas* canvas = Canvas();
  return canvas && canvas->Focused() == this;
}

void UIInputField::OnClick(const PointerEvent&) {
  UICanvas* canvas = Canvas();
  if (canvas && EffectiveInteractable()) canvas->SetFocus(this);
}

void UIInputField::Refresh() {
  const bool focused = IsFocused();
  std::string shown = text.empty() && !focused ? placeholder : text;
  // The caret shows for the first half of each second and is added to the label's string only, so
  // text never contains it.
  if (focused && static_cast<int>(caretTime * 2) % 2 == 0) shown += "|";
  label->text = shown;
  label->color.a = text.empty() && !focused ? 0.5f : 1.f;
}

void UIInputField::Update(float deltaTime) {
  const bool focused = IsFocused();
  if (focused) {
    caretTime += deltaTime;
    bool changed = false;
    for (char c : Input::TypedText()) {
      if (characterLimit > 0 && static_cast<int>(text.size()) >= characterLimit) break;
      text += c;
      changed = true;
    }
    if (Input::GetKeyDown(SDLK_BACKSPACE) && !text.empty()) {
      // Drop one whole UTF-8 character.
      std::size_t cut = text.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
      // For "aé" the last byte is a continuation byte, so cut steps from 2 to 1 and only "a"
      // remains.
      text.resize(cut);
      changed = true;
    }
    // Raised once per frame, however many characters arrived.
    if (changed) onValueChanged.Raise(text);
    if (Input::GetKeyDown(SDLK_RETURN) || Input::GetKeyDown(SDLK_KP_ENTER)) Canvas()->SetFocus(nullptr);
  } else {
    caretTime = 0;
  }
  // Focus is read again because Return may just have cleared it. Comparing with the previous frame
  // also catches focus taken away elsewhere, and updating wasFocused afterwards keeps the end from
  // being reported twice.
  if (wasFocused && !IsFocused()) onEndEdit.Raise(text);
  wasFocused = IsFocused();
  Refresh();
}

}  // namespace Mahjong
