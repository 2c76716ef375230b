#include "engine/ui/Layout.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Assets.h"
#include "engine/core/Resources.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Widgets.h"

namespace Mahjong {

namespace {

using nlohmann::json;

Vector2 Pair(const json& d, const char* key, Vector2 fallback, const std::string& where) {
  if (!d.contains(key)) return fallback;
  const json& v = d[key];
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    throw std::runtime_error(where + ": \"" + key + "\" must be an array of two numbers");
  return {v[0].get<float>(), v[1].get<float>()};
}

Color ReadColor(const json& d, Color fallback, const std::string& where) {
  if (!d.contains("color")) return fallback;
  const json& v = d["color"];
  if (!v.is_array() || v.size() < 3 || v.size() > 4)
    throw std::runtime_error(where + ": \"color\" must be [r, g, b] or [r, g, b, a] in 0..1");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.f};
}

std::shared_ptr<Sprite> ReadSprite(const json& d, const std::string& where, Assets* assets,
                                   const char* key = "sprite") {
  if (!d.contains(key) || d[key].is_null()) return nullptr;
  const json& s = d[key];
  if (!assets)
    throw std::runtime_error(where + ": \"" + key + "\" needs the application's assets to load it");
  if (s.is_string()) return assets->LoadSprite(s.get<std::string>());
  if (s.is_object() && s.contains("atlas") && s.contains("name"))
    return assets->LoadSprite(s["atlas"].get<std::string>(), s["name"].get<std::string>());
  throw std::runtime_error(where + ": \"" + key + "\" must be a sprite name or {\"atlas\", \"name\"}");
}

TextAlign ReadAlign(const json& d, const std::string& where) {
  const std::string align = d.value("align", "center");
  if (align == "left") return TextAlign::Left;
  if (align == "center") return TextAlign::Center;
  if (align == "right") return TextAlign::Right;
  throw std::runtime_error(where + ": \"align\" must be left, center or right, not \"" + align + "\"");
}

std::unique_ptr<UIElement> Make(const std::string& type, const std::string& name, const std::string& where) {
  if (type == "Rect" || type == "Group") return std::make_unique<UIElement>(name);
  if (type == "Image") return std::make_unique<UIImage>(name);
  if (type == "Text") return std::make_unique<UIText>(name);
  if (type == "Button") return std::make_unique<UIButton>(name);
  if (type == "Toggle") return std::make_unique<UIToggle>(name);
  if (type == "InputField") return std::make_unique<UIInputField>(name);
  if (type == "SafeArea") return std::make_unique<UISafeArea>(name);
  if (type == "ScrollList") return std::make_unique<UIScrollList>(name);
  if (type == "PageView") return std::make_unique<UIPageView>(name);
  throw std::runtime_error(where + ": unknown element type \"" + type + "\"");
}

std::unique_ptr<UIElement> BuildElement(const json& d, const std::string& where, Assets* assets) {
  if (!d.is_object()) throw std::runtime_error(where + ": an element must be a JSON object");
  try {
    const std::string name = d.value("name", "");
    const std::string path = where + (name.empty() ? "" : " \"" + name + "\"");
    auto element = Make(d.value("type", "Rect"), name, path);
    UIElement& e = *element;
    if (d.value("stretch", false)) e.Stretch();
    e.anchorMin = Pair(d, "anchorMin", e.anchorMin, path);
    e.anchorMax = Pair(d, "anchorMax", e.anchorMax, path);
    e.pivot = Pair(d, "pivot", e.pivot, path);
    e.anchoredPosition = Pair(d, "position", e.anchoredPosition, path);
    e.sizeDelta = Pair(d, "size", e.sizeDelta, path);
    e.localScale = Pair(d, "scale", e.localScale, path);
    e.alpha = d.value("alpha", e.alpha);
    e.interactable = d.value("interactable", e.interactable);
    e.blocksRaycasts = d.value("blocksRaycasts", e.blocksRaycasts);
    e.raycastTarget = d.value("raycastTarget", e.raycastTarget);
    e.SetActive(d.value("active", true));
    if (auto* image = dynamic_cast<UIImage*>(&e)) {
      image->sprite = ReadSprite(d, path, assets);
      image->color = ReadColor(d, image->color, path);
      image->preserveAspect = d.value("preserveAspect", false);
      image->envelope = d.value("envelope", false);
    }
    if (auto* text = dynamic_cast<UIText*>(&e)) {
      text->text = d.value("text", "");
      text->font = d.value("font", "");
      text->fontSize = d.value("fontSize", text->fontSize);
      text->color = ReadColor(d, text->color, path);
      text->alignment = ReadAlign(d, path);
      text->wrap = d.value("wrap", false);
    }
    if (auto* toggle = dynamic_cast<UIToggle*>(&e)) {
      toggle->onSprite = ReadSprite(d, path, assets, "onSprite");
      toggle->offSprite = ReadSprite(d, path, assets, "offSprite");
    }
    if (auto* field = dynamic_cast<UIInputField*>(&e)) {
      field->placeholder = d.value("placeholder", "");
      field->characterLimit = d.value("characterLimit", 0);
      field->TextComponent().fontSize = d.value("fontSize", field->TextComponent().fontSize);
      field->SetText(d.value("text", ""));
    }
    if (auto* list = dynamic_cast<UIScrollList*>(&e)) {
      list->cellSize = Pair(d, "cellSize", list->cellSize, path);
      list->spacing = Pair(d, "spacing", list->spacing, path);
      list->columns = d.value("columns", 1);
      list->padding = d.value("padding", 0.f);
    }
    int index = 0;
    if (d.contains("children")) {
      if (!d["children"].is_array()) throw std::runtime_error(path + ": \"children\" must be an array");
      for (const json& child : d["children"])
        e.AddChild(BuildElement(child, path + " > children[" + std::to_string(index++) + "]", assets));
    }
    return element;
  } catch (const json::exception& ex) {
    throw std::runtime_error(where + ": " + ex.what());
  }
}

}  // namespace

std::unique_ptr<UIElement> UILayout::Build(const json& description, const std::string& source,
                                           Assets* assets) {
  return BuildElement(description, "layout " + source, assets);
}

void UILayout::DecodeArt(std::string_view name, Assets& assets) {
  if (!GraphicsDecodesAhead) return;
  json description;
  try {
    description = json::parse(Resources::ReadText(name, ".json"));
  } catch (const std::exception&) {
    return;  // a hint only: Load says what is wrong
  }
  std::vector<const json*> left{&description};
  while (!left.empty()) {
    const json& d = *left.back();
    left.pop_back();
    if (d.is_array()) {
      for (const json& item : d) left.push_back(&item);
    } else if (d.is_object()) {
      for (const char* key : {"sprite", "onSprite", "offSprite"}) {
        const auto it = d.find(key);
        if (it == d.end()) continue;
        if (it->is_string()) assets.DecodeAhead(it->get<std::string>());
        if (it->is_object() && it->contains("atlas") && (*it)["atlas"].is_string())
          assets.DecodeAhead((*it)["atlas"].get<std::string>());
      }
      for (const auto& [key, value] : d.items())
        if (value.is_structured()) left.push_back(&value);
    }
  }
}

std::unique_ptr<UIElement> UILayout::Load(std::string_view name, Assets& assets) {
  const std::string text = Resources::ReadText(name, ".json");
  json description;
  try {
    description = json::parse(text);
  } catch (const json::parse_error& e) {
    throw std::runtime_error("layout \"" + std::string(name) + "\": " + e.what());
  }
  // Built by appending: GCC 12 at -O3 misreads "\"" + std::string(...) as an overlapping copy.
  std::string quoted(1, '"');
  quoted.append(name).push_back('"');
  auto root = Build(description, quoted, &assets);
  if (root->name.empty()) root->name = std::string(name);
  return root;
}

}  // namespace Mahjong
