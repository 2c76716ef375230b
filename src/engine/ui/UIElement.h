#pragma once
// Interface elements laid out on the canvas's reference space (1080 x 1920 by default, y up):
// anchored rectangles with groups (alpha, interactable, blocks input), images, texts and buttons.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Graphics.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Tween.h"
#include "engine/core/Vector.h"

namespace Mahjong {

class UICanvas;

// An axis-aligned rectangle: x, y of the bottom-left corner.
struct UIRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  Vector2 Center() const { return {x + width / 2, y + height / 2}; }
};

// A pointer (touch or mouse) in canvas units.
struct PointerEvent {
  Vector2 position;
  Vector2 delta;  // since the last event of the same press
};

// What drawing needs: canvas units to window pixels, and the inherited alpha.
struct UIDrawContext {
  Graphics& graphics;
  float pixelsPerUnit;
  float screenHeight;
  float alpha;
  SDL_FRect ToPixels(const UIRect& r) const {
    return {r.x * pixelsPerUnit, screenHeight - (r.y + r.height) * pixelsPerUnit, r.width * pixelsPerUnit,
            r.height * pixelsPerUnit};
  }
};

class UIElement {
 public:
  explicit UIElement(std::string elementName = {});
  virtual ~UIElement();
  UIElement(const UIElement&) = delete;
  UIElement& operator=(const UIElement&) = delete;

  std::string name;

  // ---- Anchored rectangle. Anchors are fractions of the parent's rectangle; the pivot is a fraction
  // of this one; `anchoredPosition` places the pivot relative to the anchors' reference point;
  // `sizeDelta` is the size beyond the anchors' span (the size itself when both anchors agree).
  Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};
  Vector2 localScale{1, 1};
  float localRotationY = 0;  // about the vertical axis, narrowing the element (flip effects)

  // Anchors that fill the parent exactly.
  void Stretch();
  // Margins from the anchors: the lower-left corner's offset from the lower-left anchor, and the
  // upper-right corner's from the upper-right anchor. Setting one keeps the other corner in place.
  Vector2 OffsetMin() const;
  Vector2 OffsetMax() const;
  void OffsetMin(Vector2 value);
  void OffsetMax(Vector2 value);
  // Size in canvas units (before scale).
  Vector2 Size() const;
  void SetSize(Vector2 size);  // keeps the anchors; sets sizeDelta accordingly
  // This element's rectangle and pivot in canvas space, scale included.
  UIRect WorldRect() const;
  Vector2 WorldPivot() const;
  Vector2 WorldScale() const;

  // ---- Group: alpha multiplies everything below; a non-interactable group disables the buttons
  // below; a group that does not block input lets the pointer through to what lies beneath.
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Takes the pointer (images, buttons); plain rectangles do not.
  bool raycastTarget = false;

  float EffectiveAlpha() const;
  bool EffectiveInteractable() const;

  bool ActiveSelf() const { return active; }
  void SetActive(bool value);
  bool ActiveInHierarchy() const;

  // ---- Tree
  UIElement* Parent() const { return parent; }
  int ChildCount() const { return static_cast<int>(children.size()); }
  UIElement* GetChild(int index) const { return children.at(index).get(); }
  template <typename T, typename... Args>
  T& Add(Args&&... args) {
    return static_cast<T&>(AddChild(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  UIElement& AddChild(std::unique_ptr<UIElement> child);
  std::unique_ptr<UIElement> RemoveChild(UIElement& child);
  void SetAsLastSibling();
  // A descendant by name (depth first) or by a path of names separated by "/"; null when absent.
  UIElement* Find(std::string_view nameOrPath) const;
  template <typename T>
  T* Find(std::string_view nameOrPath) const {
    return dynamic_cast<T*>(Find(nameOrPath));
  }
  UICanvas* Canvas() const;

  // ---- Behaviour, overridden by the element kinds
  virtual void Update(float /*deltaTime*/) {}
  virtual void Draw(const UIDrawContext& /*context*/) {}
  // Children are drawn inside this rectangle only (scroll lists, page views).
  virtual bool ClipsChildren() const { return false; }
  // The pointer went down on this element (the topmost raycast target under it).
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  // A press on this element ended over it without turning into a drag.
  virtual void OnClick(const PointerEvent&) {}
  // Drags go to the nearest element under the pointer that wants them.
  virtual bool WantsDrag() const { return false; }
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
  // The press became a drag elsewhere, or the element went away.
  virtual void OnPressCanceled() {}

 private:
  friend class UICanvas;
  struct Frame {
    Vector2 origin;  // the pivot in canvas space
    Vector2 scale;
  };
  Frame WorldFrame() const;
  UIRect LocalRect() const;  // relative to the pivot, unscaled

  UIElement* parent = nullptr;
  UICanvas* canvasOfRoot = nullptr;  // set on a canvas's root element only
  std::vector<std::unique_ptr<UIElement>> children;
  bool active = true;
};

// A sprite, or a plain rectangle of its colour when there is no sprite.
class UIImage : public UIElement {
 public:
  explicit UIImage(std::string elementName = {});
  std::shared_ptr<Sprite> sprite;
  Color color;
  bool preserveAspect = false;  // fit the whole sprite inside the rectangle
  bool envelope = false;        // fill the rectangle, cutting off what sticks out of it
  void Draw(const UIDrawContext& context) override;
};

// Text in a font file at a size in canvas units, aligned in its rectangle.
class UIText : public UIElement {
 public:
  explicit UIText(std::string elementName = {});
  std::string text;
  std::string font;  // a font under resources/Fonts/ or an absolute path; empty: the interface font
  float fontSize = 48;
  Color color;
  TextAlign alignment = TextAlign::Center;
  bool wrap = false;
  void Draw(const UIDrawContext& context) override;
};

// An image that runs its listeners when pressed and released over it while interactable.
class UIButton : public UIImage {
 public:
  explicit UIButton(std::string elementName = {});
  Event<> onClick;
  bool IsPressed() const { return pressed; }
  void Draw(const UIDrawContext& context) override;
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnClick(const PointerEvent&) override;
  void OnPressCanceled() override { pressed = false; }

 private:
  bool pressed = false;
};

// Tweens of interface elements; the element (or its image or text) is their target.
struct UITweens {
  static TweenPtr Fade(UIElement& element, float alpha, float duration);  // group alpha
  static TweenPtr Color(UIImage& image, Mahjong::Color to, float duration);
  static TweenPtr Fade(UIImage& image, float alpha, float duration);  // the image's colour alpha
  static TweenPtr Color(UIText& text, Mahjong::Color to, float duration);
  static TweenPtr Fade(UIText& text, float alpha, float duration);
  static TweenPtr AnchorPos(UIElement& element, Vector2 to, float duration);
  static TweenPtr AnchorPosY(UIElement& element, float to, float duration);
  static TweenPtr Size(UIElement& element, Vector2 to, float duration);
  static TweenPtr Scale(UIElement& element, float to, float duration);
  static TweenPtr Scale(UIElement& element, Vector2 to, float duration);
  static TweenPtr RotateY(UIElement& element, float degrees, float duration);
};

}  // namespace Mahjong
