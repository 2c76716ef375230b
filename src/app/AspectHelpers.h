#pragma once
// Scaling of layout elements by the screen's shape, against the 9:16 reference: elements that must
// keep fitting the height on tall phones, or the width on tablets.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/UIElement.h"

namespace Mahjong {

struct AppContext;
struct HEventSystem;
class UICanvas;

// The screen's shape, as the helpers scale by it.
class GameObjectUtils {
 public:
  // Reads the shape of `canvas`'s screen, which outlives this.
  explicit GameObjectUtils(const UICanvas& canvas) : canvas(canvas) {}
  // The short side over the long side of the screen (≤ 1), read once and cached.
  float CameraAspect();
  void ResetCameraAspect() { cached.reset(); }

 private:
  const UICanvas& canvas;
  std::optional<float> cached;
};

// An invisible child that scales its parent element once when it is made, and again whenever the
// event hub raises OnResolutionChange, for as long as it exists.
class AspectHelper : public UIElement {
 public:
  static constexpr float Reference = 0.5625f;  // 9 : 16
  ~AspectHelper() override;
  void Apply();
  // The parent's scale at aspect `a`.
  virtual Vector2 ScaleAt(float a) const = 0;

  // Adds the helper a layout names ("matchHeight", "matchWidth", "matchInsize", "matchWith") to
  // `element`, scaling by `aspect` and again on `events`' resolution changes (both outlive it); throws
  // naming `where` for another name.
  static AspectHelper& AddTo(UIElement& element, std::string_view kind, const std::string& where,
                             HEventSystem& events, GameObjectUtils& aspect);

 protected:
  AspectHelper(std::string elementName, HEventSystem& events, GameObjectUtils& aspect);

 private:
  HEventSystem& events;
  GameObjectUtils& aspect;
  std::uint64_t subscription = 0;
};

// Narrower than 9:16: shrinks uniformly to keep fitting the height.
class UIMatchHeightHelper : public AspectHelper {
 public:
  UIMatchHeightHelper(HEventSystem& events, GameObjectUtils& aspect)
      : AspectHelper("UIMatchHeightHelper", events, aspect) {}
  Vector2 ScaleAt(float a) const override;
};
// Wider than 9:16: grows uniformly to keep filling the width.
class UIMatchWidthHelper : public AspectHelper {
 public:
  UIMatchWidthHelper(HEventSystem& events, GameObjectUtils& aspect)
      : AspectHelper("UIMatchWidthHelper", events, aspect) {}
  Vector2 ScaleAt(float a) const override;
};
// Wider than 9:16: stretched horizontally only.
class UImatchInsize : public AspectHelper {
 public:
  UImatchInsize(HEventSystem& events, GameObjectUtils& aspect)
      : AspectHelper("UImatchInsize", events, aspect) {}
  Vector2 ScaleAt(float a) const override;
};
// Narrower than 9:16: shrinks uniformly; wider: shrinks horizontally.
class UImatchWith : public AspectHelper {
 public:
  UImatchWith(HEventSystem& events, GameObjectUtils& aspect) : AspectHelper("UImatchWith", events, aspect) {}
  Vector2 ScaleAt(float a) const override;
};

// Builds the layout resource `name` ("UI/screen/GamePlayScreen") with the context's art; elements that
// carry "aspect": "<kind>" get that helper, over the context's event hub and screen shape.
std::unique_ptr<UIElement> LoadLayout(std::string_view name, AppContext& context);

}  // namespace Mahjong
