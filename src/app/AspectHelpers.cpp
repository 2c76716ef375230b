#include "app/AspectHelpers.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

#include "app/HEventSystem.h"
#include "engine/core/Resources.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UICanvas.h"

namespace Mahjong {

namespace {
std::optional<float>& CachedAspect() {
  static std::optional<float> aspect;
  return aspect;
}

// Walks the description beside the tree it built (children in the same order).
void AddHelpers(const nlohmann::json& d, UIElement& element, const std::string& where) {
  if (d.contains("children") && d["children"].is_array()) {
    const auto& children = d["children"];
    for (std::size_t i = 0; i < children.size() && static_cast<int>(i) < element.ChildCount(); ++i)
      AddHelpers(children[i], *element.GetChild(static_cast<int>(i)), where);
  }
  if (d.contains("aspect")) {
    if (!d["aspect"].is_string())
      throw std::runtime_error(where + " \"" + element.name + "\": \"aspect\" must be a string");
    AspectHelper::AddTo(element, d["aspect"].get<std::string>(), where + " \"" + element.name + "\"");
  }
}
}  // namespace

float GameObjectUtils::CameraAspect() {
  auto& cached = CachedAspect();
  if (!cached) {
    Vector2Int screen{1080, 1920};
    try {
      screen = UICanvas::Current().ScreenSize();
    } catch (const std::runtime_error&) {
      // No interface yet: the reference shape.
    }
    float a = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    if (a > 1) a = 1 / a;
    cached = a;
  }
  return *cached;
}

void GameObjectUtils::ResetCameraAspect() {
  CachedAspect().reset();
}

AspectHelper::AspectHelper(std::string elementName) : UIElement(std::move(elementName)) {
  sizeDelta = {0, 0};
  subscription = HEventSystem::Instance().OnResolutionChange.Add([this] { Apply(); });
}

AspectHelper::~AspectHelper() {
  HEventSystem::Instance().OnResolutionChange.Remove(subscription);
}

void AspectHelper::Apply() {
  if (UIElement* target = Parent()) target->localScale = ScaleAt(GameObjectUtils::CameraAspect());
}

AspectHelper& AspectHelper::AddTo(UIElement& element, std::string_view kind, const std::string& where) {
  AspectHelper* helper = nullptr;
  if (kind == "matchHeight")
    helper = &element.Add<UIMatchHeightHelper>();
  else if (kind == "matchWidth")
    helper = &element.Add<UIMatchWidthHelper>();
  else if (kind == "matchInsize")
    helper = &element.Add<UImatchInsize>();
  else if (kind == "matchWith")
    helper = &element.Add<UImatchWith>();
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

std::unique_ptr<UIElement> LoadLayout(std::string_view name) {
  std::unique_ptr<UIElement> tree = UILayout::Load(name);
  // The description is read again for what the toolkit does not know; Load has checked it already.
  const nlohmann::json description = nlohmann::json::parse(Resources::ReadText(name, ".json"));
  AddHelpers(description, *tree, "layout \"" + std::string(name) + "\"");
  return tree;
}

}  // namespace Mahjong
