#pragma once
// Scaling of layout elements by the screen's shape, against the 9:16 reference: elements that must
// keep fitting the height on tall phones, or the width on tablets.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/UIElement.h"

namespace Mahjong {

struct GameObjectUtils {
  // The short side over the long side of the screen (≤ 1), read once and cached.
  static float CameraAspect();
  static void ResetCameraAspect();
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
  // `element`; throws naming `where` for another name.
  static AspectHelper& AddTo(UIElement& element, std::string_view kind, const std::string& where);

 protected:
  explicit AspectHelper(std::string elementName);

 private:
  std::uint64_t subscription = 0;
};

// Narrower than 9:16: shrinks uniformly to keep fitting the height.
class UIMatchHeightHelper : public AspectHelper {
 public:
  UIMatchHeightHelper() : AspectHelper("UIMatchHeightHelper") {}
  Vector2 ScaleAt(float a) const override;
};
// Wider than 9:16: grows uniformly to keep filling the width.
class UIMatchWidthHelper : public AspectHelper {
 public:
  UIMatchWidthHelper() : AspectHelper("UIMatchWidthHelper") {}
  Vector2 ScaleAt(float a) const override;
};
// Wider than 9:16: stretched horizontally only.
class UImatchInsize : public AspectHelper {
 public:
  UImatchInsize() : AspectHelper("UImatchInsize") {}
  Vector2 ScaleAt(float a) const override;
};
// Narrower than 9:16: shrinks uniformly; wider: shrinks horizontally.
class UImatchWith : public AspectHelper {
 public:
  UImatchWith() : AspectHelper("UImatchWith") {}
  Vector2 ScaleAt(float a) const override;
};

// Builds the layout resource `name` ("UI/screen/GamePlayScreen"); elements that carry
// "aspect": "<kind>" get that helper.
std::unique_ptr<UIElement> LoadLayout(std::string_view name);

}  // namespace Mahjong
