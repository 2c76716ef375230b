#include "app/AspectHelpers.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

#include "app/AppContext.h"
#include "engine/core/Resources.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UICanvas.h"

namespace Mahjong {

namespace {
// Walks the description beside the tree it built (children in the same order).
void AddHelpers(const nlohmann::json& d, UIElement& element, const std::string& where, HEventSystem& events,
                GameObjectUtils& aspect) {
  if (d.contains("children") && d["children"].is_array()) {
    const auto& children = d["children"];
    for (std::size_t i = 0; i < children.size() && static_cast<int>(i) < element.ChildCount(); ++i)
      AddHelpers(children[i], *element.GetChild(static_cast<int>(i)), where, events, aspect);
  }
  if (d.contains("aspect")) {
    if (!d["aspect"].is_string())
      throw std::runtime_error(where + " \"" + element.name + "\": \"aspect\" must be a string");
    AspectHelper::AddTo(element, d["aspect"].get<std::string>(), where + " \"" + element.name + "\"", events,
                        aspect);
  }
}
}  // namespace

float GameObjectUtils::CameraAspect() {
  if (!cached) {
    const Vector2Int screen = canvas.ScreenSize();
    float a = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    if (a > 1) a = 1 / a;
    cached = a;
  }
  return *cached;
}

AspectHelper::AspectHelper(std::string elementName, HEventSystem& hub, GameObjectUtils& shape)
    : UIElement(std::move(elementName)), events(hub), aspect(shape) {
  sizeDelta = {0, 0};
  subscription = events.OnResolutionChange.Add([this] { Apply(); });
}

AspectHelper::~AspectHelper() {
  events.OnResolutionChange.Remove(subscription);
}

void AspectHelper::Apply() {
  if (UIElement* target = Parent()) target->localScale = ScaleAt(aspect.CameraAspect());
}

AspectHelper& AspectHelper::AddTo(UIElement& element, std::string_view kind, const std::string& where,
                                  HEventSystem& events, GameObjectUtils& aspect) {
  AspectHelper* helper = nullptr;
  if (kind == "matchHeight")
    helper = &element.Add<UIMatchHeightHelper>(events, aspect);
  else if (kind == "matchWidth")
    helper = &element.Add<UIMatchWidthHelper>(events, aspect);
  else if (kind == "matchInsize")
    helper = &element.Add<UImatchInsize>(events, aspect);
  else if (kind == "matchWith")
    helper = &element.Add<UImatchWith>(events, aspect);
  else
    throw std::runtime_error(
        where + ": \"aspect\" must be matchHeight, matchWidth, matchInsize or matchWith, not \"" +
        std::string(kind) + "\"");
  helper->Apply();
  return *helper;
}

Vector2 UIMatchHeightHelper::ScaleAt(float a) const {
  const float s = a < Reference ? a / Reference : 1;
  return {s, s};
}
Vector2 UIMatchWidthHelper::ScaleAt(float a) const {
  const float s = a < Reference ? 1 : Reference / a;
  return {s, s};
}
Vector2 UImatchInsize::ScaleAt(float a) const {
  return {a < Reference ? 1 : Reference / a, 1};
}
Vector2 UImatchWith::ScaleAt(float a) const {
  const float s = a / Reference;
  return a < Reference ? Vector2{s, s} : Vector2{s, 1};
}

std::unique_ptr<UIElement> LoadLayout(std::string_view name, AppContext& context) {
  std::unique_ptr<UIElement> tree = UILayout::Load(name, context.assets);
  // The description is read again for what the toolkit does not know; Load has checked it already.
  const nlohmann::json description = nlohmann::json::parse(Resources::ReadText(name, ".json"));
  AddHelpers(description, *tree, "layout \"" + std::string(name) + "\"", context.events, context.aspect);
  return tree;
}

}  // namespace Mahjong
