#pragma once
// Interface layouts from JSON: a tree of elements whose named members code binds to its fields.
// Screens and popups come from the resources "UI/screen/<Class>" (format in the README).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/ui/UIElement.h"

namespace Mahjong {

class Assets;

struct UILayout {
  // Builds the element tree a description gives, its sprites loaded from `assets` (none: a description
  // that names a sprite is refused). Throws an error naming `source`, the element's path and the faulty
  // field.
  static std::unique_ptr<UIElement> Build(const nlohmann::json& description, const std::string& source,
                                          Assets* assets = nullptr);
  // Reads the layout resource `name` ("UI/screen/GamePlayScreen"), its sprites from `assets`.
  static std::unique_ptr<UIElement> Load(std::string_view name, Assets& assets);
  // The images of layout `name`'s sprites, decoded ahead where the platform can (Assets::DecodeAhead),
  // so the frame that first loads it does not decode them. Nothing where decoding is not done ahead.
  static void DecodeArt(std::string_view name, Assets& assets);

  // The element of that name and kind below `root`; throws naming the layout and the element when
  // it is missing or of another kind.
  template <typename T>
  static T& Require(const UIElement& root, std::string_view elementName) {
    UIElement* found = root.Find(elementName);
    if (T* typed = dynamic_cast<T*>(found)) return *typed;
    throw std::runtime_error("layout \"" + root.name + "\": " +
                             (found ? "element \"" + std::string(elementName) + "\" is of another kind"
                                    : "no element \"" + std::string(elementName) + "\""));
  }
};

}  // namespace Mahjong
