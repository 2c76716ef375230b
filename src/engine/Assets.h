#pragma once
// Resources by name (see data/Resources.h for the mapping to files): sprites and atlases, data
// objects, text and binary resources, object templates. Loaded once and shared while in use.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Graphics.h"

namespace Mahjong {

class ObjectTemplate;

class Assets {
 public:
  explicit Assets(Graphics& graphics);
  ~Assets();

  // A single sprite: "X" is X.png, the whole image, with X.sprite.json's {"pixelsPerUnit", "pivotX",
  // "pivotY"} when present (100 pixels per unit and the centre otherwise).
  std::shared_ptr<Sprite> LoadSprite(std::string_view name);
  // An atlas: "X" is X.png cut by X.atlas.json.
  std::shared_ptr<SpriteAtlas> LoadAtlas(std::string_view name);
  // One sprite of an atlas; throws naming both when the atlas has no such sprite.
  std::shared_ptr<Sprite> LoadSprite(std::string_view atlas, std::string_view sprite);
  // The image of sprite or atlas `name`, to be loaded later, decoded ahead where the platform can
  // (Graphics::DecodeAhead); nothing when it is loaded already.
  void DecodeAhead(std::string_view name);

  // A data object ("X" is X.json), parsed. Throws naming the resource and the parse error.
  nlohmann::json LoadJson(std::string_view name);
  // A data object read into a record that nlohmann::json can convert to.
  template <typename T>
  T LoadData(std::string_view name) {
    const nlohmann::json json = LoadJson(name);
    try {
      return json.get<T>();
    } catch (const nlohmann::json::exception& e) {
      throw std::runtime_error("data object \"" + std::string(name) + "\": " + e.what());
    }
  }
  std::string LoadText(std::string_view name);                 // X.txt
  std::vector<std::uint8_t> LoadBytes(std::string_view name);  // X.bytes
  ObjectTemplate LoadTemplate(std::string_view name);          // X.json, an object description

  // A font file: an absolute path as it stands, else a file under resources/Fonts/.
  static std::filesystem::path FontPath(std::string_view name);
  // The interface font: resources/Fonts/Interface.ttf, else resources/Fonts/NotoSans-Regular.ttf,
  // else Noto Sans from Debian.
  static std::filesystem::path DefaultFont();

  // Drops loaded sprites and atlases that nothing else holds any more.
  void UnloadUnusedAssets();
  std::size_t LoadedCount() const { return sprites.size() + atlases.size(); }

  Graphics& GetGraphics() const { return graphics; }

 private:
  Graphics& graphics;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
  std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases;
};

}  // namespace Mahjong
