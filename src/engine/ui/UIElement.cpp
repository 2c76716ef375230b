/*
 * Computes layout for a tree of anchored rectangles, draws the images, texts and buttons in it and
 * animates their fields. A parent owns its children, which point back with a raw pointer; sizes
 * and positions are worked out on demand by recursing up those pointers, so a changed anchor or
 * size shows in the next call without a layout pass. The Draw methods take WorldRect, convert it
 * to window pixels through the context and multiply in the alpha it carries. A button's click
 * travels through its pressed flag. Tweens write through captured references, so they must end
 * before their element does.
 */
#include "engine/ui/UIElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Assets.h"
#include "engine/ui/UICanvas.h"

namespace Mahjong {

namespace {
constexpr float Radians = std::numbers::pi_v<float> / 180.f;
}

UIElement::UIElement(std::string elementName) : name(std::move(elementName)) {}

// Tweens go first because their lambdas hold a reference to this element. The children are
// destroyed explicitly while this object's members still exist, as their parent pointers lead here
// until then.
UIElement::~UIElement() {
  Tweens::Kill(this);
  UICanvas::Forget(this);
  children.clear();
}

// Leaves the pivot alone: with zero position and sizeDelta the rectangle covers the parent
// whatever the pivot is.
void UIElement::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

Vector2 UIElement::OffsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 UIElement::OffsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

// Reads the opposite corner before changing anything, since OffsetMax depends on both fields
// written here. With size 100, pivot 0.5 and position 0 the corners are -50 and 50; setting the
// lower one to -30 gives size 80 and position 10, so the upper one stays at 50.
void UIElement::OffsetMin(Vector2 value) {
  const Vector2 max = OffsetMax();
  sizeDelta = {max.x - value.x, max.y - value.y};
  anchoredPosition = {value.x + sizeDelta.x * pivot.x, value.y + sizeDelta.y * pivot.y};
}

void UIElement::OffsetMax(Vector2 value) {
  const Vector2 min = OffsetMin();
  sizeDelta = {value.x - min.x, value.y - min.y};
  anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

UIRect UIElement::LocalRect() const {
  const Vector2 size = Size();
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// The parent's size is resolved recursively up to the root, whose size is its sizeDelta alone.
// Under a parent 1080 wide, anchors 0 to 1 with a sizeDelta of -30 give 1050.
Vector2 UIElement::Size() const {
  if (!parent) return sizeDelta;
  const Vector2 p = parent->Size();
  return {(anchorMax.x - anchorMin.x) * p.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * p.y + sizeDelta.y};
}

// The inverse of Size. Without a parent the anchor span counts as zero, so sizeDelta takes the
// requested size directly.
void UIElement::SetSize(Vector2 size) {
  const Vector2 p = parent ? parent->Size() : Vector2{};
  sizeDelta = {size.x - (anchorMax.x - anchorMin.x) * p.x, size.y - (anchorMax.y - anchorMin.y) * p.y};
}

// Position and scale accumulate from the root down. The cosine makes the horizontal scale zero at
// 90 degrees and negative beyond it, which images later show as a mirrored sprite. A root ignores
// its anchors and uses anchoredPosition as its origin.
UIElement::Frame UIElement::WorldFrame() const {
  const Vector2 own{localScale.x * std::cos(localRotationY * Radians), localScale.y};
  if (!parent) return {anchoredPosition, own};
  const Frame p = parent->WorldFrame();
  const UIRect pr = parent->LocalRect();
  // The offset from the parent's pivot, still unscaled. For a parent 1080 wide with pivot 0.5,
  // anchors at 0.5 and position 100 it is -540 + 540 + 100 = 100.
  const float ax =
      pr.x + (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x) * pr.width + anchoredPosition.x;
  const float ay =
      pr.y + (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y) * pr.height + anchoredPosition.y;
  return {{p.origin.x + ax * p.scale.x, p.origin.y + ay * p.scale.y}, {p.scale.x * own.x, p.scale.y * own.y}};
}

UIRect UIElement::WorldRect() const {
  const Frame f = WorldFrame();
  const UIRect r = LocalRect();
  float x0 = f.origin.x + r.x * f.scale.x, x1 = f.origin.x + (r.x + r.width) * f.scale.x;
  float y0 = f.origin.y + r.y * f.scale.y, y1 = f.origin.y + (r.y + r.height) * f.scale.y;
  // A negative scale puts the corners in reverse order; swapping them keeps width and height from
  // going negative, which UIRect::Contains relies on. The mirroring itself has to be read from
  // WorldScale.
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 UIElement::WorldPivot() const {
  return WorldFrame().origin;
}
Vector2 UIElement::WorldScale() const {
  return WorldFrame().scale;
}

// Multiplies along the whole ancestor chain, so 0.5 inside 0.5 gives 0.25.
float UIElement::EffectiveAlpha() const {
  float a = 1;
  for (const UIElement* e = this; e; e = e->parent) a *= e->alpha;
  return a;
}

bool UIElement::EffectiveInteractable() const {
  for (const UIElement* e = this; e; e = e->parent)
    if (!e->interactable) return false;
  return true;
}

// Only this element's own flag changes; descendants keep theirs and return to their former state
// when it is activated again.
void UIElement::SetActive(bool value) {
  if (active == value) return;
  active = value;
  if (!active) UICanvas::Forget(this);
}

bool UIElement::ActiveInHierarchy() const {
  for (const UIElement* e = this; e; e = e->parent)
    if (!e->active) return false;
  return true;
}

// The child must not be null. It lands last among its siblings, and the returned reference stays
// valid when the vector grows, because only the owning pointers move.
UIElement& UIElement::AddChild(std::unique_ptr<UIElement> child) {
  child->parent = this;
  children.push_back(std::move(child));
  return *children.back();
}

// Searches direct children only and returns null for anything else. Ownership passes to the
// caller, so ignoring the result destroys the element.
std::unique_ptr<UIElement> UIElement::RemoveChild(UIElement& child) {
  auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children.end()) return nullptr;
  std::unique_ptr<UIElement> removed = std::move(*it);
  children.erase(it);
  removed->parent = nullptr;
  UICanvas::Forget(removed.get());
  return removed;
}

void UIElement::SetAsLastSibling() {
  if (!parent) return;
  auto& siblings = parent->children;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
  // Moves this element to the end while the others keep their order: A B C D with B chosen becomes
  // A C D B.
  std::rotate(it, it + 1, siblings.end());
}

// A path follows direct children one name at a time and takes the first match at each step,
// without going back to try a later sibling of the same name. A plain name is compared with all
// direct children before any subtree is searched, so a nearer match wins over a deeper one in an
// earlier child.
UIElement* UIElement::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    const UIElement* at = this;
    while (at && !nameOrPath.empty()) {
      const std::size_t slash = nameOrPath.find('/');
      const std::string_view part = nameOrPath.substr(0, slash);
      const UIElement* next = nullptr;
      for (const auto& child : at->children)
        if (child->name == part) {
          next = child.get();
          break;
        }
      at = next;
      // After the last name the rest becomes empty, which ends the loop with the match in hand; a
      // failed step ends it with null.
      nameOrPath = slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
    }
    return const_cast<UIElement*>(at);
  }
  for (const auto& child : children)
    if (child->name == nameOrPath) return child.get();
  for (const auto& child : children)
    if (UIElement* found = child->Find(nameOrPath)) return found;
  return nullptr;
}

// Null while the element's tree is not attached to a canvas, so callers have to check.
UICanvas* UIElement::Canvas() const {
  const UIElement* top = this;
  while (top->parent) top = top->parent;
  return top->canvasOfRoot;
}

// ---- Image

UIImage::UIImage(std::string elementName) : UIElement(std::move(elementName)) {
  raycastTarget = true;
}

void UIImage::Draw(const UIDrawContext& context) {
  Color tint = color;
  tint.a *= context.alpha;
  if (tint.a <= 0) return;
  UIRect rect = WorldRect();
  if (!sprite) {
    context.graphics.FillRect(context.ToPixels(rect), tint);
    return;
  }
  // Shrinks the destination and centres it. A 200 x 100 sprite in a 300 x 300 rectangle has aspect
  // 2, so the height becomes 150 and y moves up by 75.
  if (preserveAspect && sprite->rect.h > 0 && rect.height > 0) {
    const float aspect = static_cast<float>(sprite->rect.w) / sprite->rect.h;
    if (rect.width / rect.height > aspect) {
      const float w = rect.height * aspect;
      rect.x += (rect.width - w) / 2;
      rect.width = w;
    } else {
      const float h = rect.width / aspect;
      rect.y += (rect.height - h) / 2;
      rect.height = h;
    }
  }
  const Sprite* drawn = sprite.get();
  // Declared outside the block below because drawn may point to it until DrawSprite. Cropping
  // works on this copy, as the sprite is shared and other images may use it.
  Sprite cropped;
  if (envelope && !preserveAspect && sprite->rect.h > 0 && rect.height > 0) {
    cropped = *sprite;
    const float aspect = rect.width / rect.height;
    SDL_Rect& r = cropped.rect;
    // Cuts the source instead of the destination, equally on both sides. A 200 x 100 sprite for a
    // square rectangle keeps the middle 100 x 100, starting 50 pixels in.
    if (static_cast<float>(r.w) / r.h > aspect) {
      const int w = std::max(1, static_cast<int>(std::lround(r.h * aspect)));
      r.x += (r.w - w) / 2;
      r.w = w;
    } else {
      const int h = std::max(1, static_cast<int>(std::lround(r.w / aspect)));
      r.y += (r.h - h) / 2;
      r.h = h;
    }
    drawn = &cropped;
  }
  SpriteDraw draw;
  draw.destination = context.ToPixels(rect);
  // WorldRect has lost the sign of the scale, so the flip is taken from here.
  const Vector2 scale = WorldScale();
  draw.flip = static_cast<SDL_RendererFlip>((scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) |
                                            (scale.y < 0 ? SDL_FLIP_VERTICAL : 0));
  draw.tint = tint;
  context.graphics.DrawSprite(*drawn, draw);
}

// ---- Text

UIText::UIText(std::string elementName) : UIElement(std::move(elementName)) {}

void UIText::Draw(const UIDrawContext& context) {
  Color tint = color;
  tint.a *= context.alpha;
  if (tint.a <= 0 || text.empty()) return;
  // Rendered at the unscaled size and stretched by the element's scale, so a scaling tween does
  // not render a new text every frame.
  const int pixels = std::max(1, static_cast<int>(std::lround(fontSize * context.pixelsPerUnit)));
  TTF_Font* ttf =
      context.graphics.LoadFont(font.empty() ? Assets::DefaultFont() : Assets::FontPath(font), pixels);
  const Vector2 size = Size();
  // Zero stands for no wrapping, so a wrapping text gets at least 1. The width is unscaled, like
  // the font size, so a scaling tween does not move the line breaks.
  const int wrapWidth = wrap ? std::max(1, static_cast<int>(size.x * context.pixelsPerUnit)) : 0;
  const Texture* texture = context.graphics.TextTexture(ttf, text, wrapWidth, alignment);
  if (!texture) return;
  const Vector2 scale = WorldScale();
  // The absolute scale lets a flipped text narrow and widen but never appear mirrored.
  const float w = texture->width * std::abs(scale.x), h = texture->height * std::abs(scale.y);
  const SDL_FRect box = context.ToPixels(WorldRect());
  float x = box.x;
  // A text wider than its box makes the difference negative and sticks out equally on both sides.
  if (alignment == TextAlign::Center) x = box.x + (box.w - w) / 2;
  if (alignment == TextAlign::Right) x = box.x + box.w - w;
  const SDL_FRect at{x, box.y + (box.h - h) / 2, w, h};
  // SDL keeps these modulations on the texture, so they are set before the copy; otherwise it
  // would use whatever was set last.
  SDL_SetTextureColorMod(texture->handle, Color::Byte(tint.r), Color::Byte(tint.g), Color::Byte(tint.b));
  SDL_SetTextureAlphaMod(texture->handle, Color::Byte(tint.a));
  SDL_RenderCopyF(context.graphics.Renderer(), texture->handle, nullptr, &at);
}

// ---- Button

UIButton::UIButton(std::string elementName) : UIImage(std::move(elementName)) {}

// Tints by changing color for the length of the base draw, which reads that member, then restores
// it. Pressed takes precedence over disabled: it darkens to 0.78 and keeps the alpha, while
// disabled darkens to 0.6 and fades to 0.8.
void UIButton::Draw(const UIDrawContext& context) {
  if (!pressed && EffectiveInteractable()) return UIImage::Draw(context);
  const Color saved = color;
  const float k = pressed ? 0.78f : 0.6f;
  color = {color.r * k, color.g * k, color.b * k, pressed ? color.a : color.a * 0.8f};
  UIImage::Draw(context);
  color = saved;
}

void UIButton::OnPointerDown(const PointerEvent&) {
  pressed = EffectiveInteractable();
}
// Leaves pressed set, since OnClick accepts a click only while it is.
void UIButton::OnPointerUp(const PointerEvent&) {}

// The flag is cleared before the listeners run, so they see the button released. Interactability
// is checked again because it may have changed since the press.
void UIButton::OnClick(const PointerEvent&) {
  const bool wasPressed = pressed;
  pressed = false;
  if (wasPressed && EffectiveInteractable() && ActiveInHierarchy()) onClick.Raise();
}

// ---- Tweens

namespace {
// The target is what lets the element's destructor find and kill the tween.
TweenPtr Targeted(TweenPtr tween, const void* target) {
  tween->SetTarget(target);
  return tween;
}
}  // namespace

TweenPtr UITweens::Fade(UIElement& e, float to, float duration) {
  return Targeted(Tweens::To([&e] { return e.alpha; }, [&e](float v) { e.alpha = v; }, to, duration), &e);
}
// The type is written Mahjong::Color because inside UITweens the plain name means these functions.
TweenPtr UITweens::Color(UIImage& e, Mahjong::Color to, float duration) {
  return Targeted(Tweens::To([&e] { return e.color; }, [&e](Mahjong::Color c) { e.color = c; }, to, duration),
                  &e);
}
TweenPtr UITweens::Fade(UIImage& e, float to, float duration) {
  return Targeted(Tweens::To([&e] { return e.color.a; }, [&e](float v) { e.color.a = v; }, to, duration), &e);
}
TweenPtr UITweens::Color(UIText& e, Mahjong::Color to, float duration) {
  return Targeted(Tweens::To([&e] { return e.color; }, [&e](Mahjong::Color c) { e.color = c; }, to, duration),
                  &e);
}
TweenPtr UITweens::Fade(UIText& e, float to, float duration) {
  return Targeted(Tweens::To([&e] { return e.color.a; }, [&e](float v) { e.color.a = v; }, to, duration), &e);
}
// The two coordinates travel in a Vector3 whose z stays 0 and is dropped by the setter.
TweenPtr UITweens::AnchorPos(UIElement& e, Vector2 to, float duration) {
  return Targeted(Tweens::To(
                      [&e] {
                        return Vector3{e.anchoredPosition.x, e.anchoredPosition.y, 0};
                      },
                      [&e](Vector3 v) {
                        e.anchoredPosition = {v.x, v.y};
                      },
                      Vector3{to.x, to.y, 0}, duration),
                  &e);
}
TweenPtr UITweens::AnchorPosY(UIElement& e, float to, float duration) {
  return Targeted(Tweens::To([&e] { return e.anchoredPosition.y; },
                             [&e](float v) { e.anchoredPosition.y = v; }, to, duration),
                  &e);
}
// Works on the resolved size, so it also suits stretched elements: each step goes through SetSize,
// which recomputes sizeDelta from the parent's current size.
TweenPtr UITweens::Size(UIElement& e, Vector2 to, float duration) {
  return Targeted(Tweens::To(
                      [&e] {
                        return Vector3{e.Size().x, e.Size().y, 0};
                      },
                      [&e](Vector3 v) {
                        e.SetSize({v.x, v.y});
                      },
                      Vector3{to.x, to.y, 0}, duration),
                  &e);
}
TweenPtr UITweens::Scale(UIElement& e, float to, float duration) {
  return Scale(e, Vector2{to, to}, duration);
}
TweenPtr UITweens::Scale(UIElement& e, Vector2 to, float duration) {
  return Targeted(Tweens::To(
                      [&e] {
                        return Vector3{e.localScale.x, e.localScale.y, 1};
                      },
                      [&e](Vector3 v) {
                        e.localScale = {v.x, v.y};
                      },
                      Vector3{to.x, to.y, 1}, duration),
                  &e);
}
// Passing 90 degrees narrows the element to nothing, and 180 shows it at full width, mirrored if
// it is an image.
TweenPtr UITweens::RotateY(UIElement& e, float degrees, float duration) {
  return Targeted(Tweens::To([&e] { return e.localRotationY; }, [&e](float v) { e.localRotationY = v; },
                             degrees, duration),
                  &e);
}

}  // namespace Mahjong
