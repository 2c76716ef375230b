#include "engine/Assets.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Scene.h"
#include "engine/core/FileIO.h"
#include "engine/core/Resources.h"

namespace Mahjong {

namespace fs = std::filesystem;

namespace {
std::string ReadWhole(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = FileIO::LoadFile(path);
  return {bytes.begin(), bytes.end()};
}

nlohmann::json ParseJson(const std::string& text, std::string_view what) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(std::string(what) + ": " + e.what());
  }
}
}  // namespace

Assets::Assets(Graphics& g) : graphics(g) {}

Assets::~Assets() = default;

std::shared_ptr<Sprite> Assets::LoadSprite(std::string_view name) {
  if (auto it = sprites.find(name); it != sprites.end()) return it->second;
  const fs::path image = Resources::PathOf(name, ".png");
  if (!fs::exists(image))
    throw std::runtime_error("missing sprite \"" + std::string(name) + "\" (" + image.string() + ")");
  auto sprite = std::make_shared<Sprite>();
  sprite->name = fs::path(std::string(name)).filename().string();
  sprite->texture = graphics.LoadTexture(image);
  sprite->rect = {0, 0, sprite->texture->width, sprite->texture->height};
  const fs::path settings = Resources::PathOf(name, ".sprite.json");
  if (fs::exists(settings)) {
    const nlohmann::json json = ParseJson(ReadWhole(settings), "sprite settings " + settings.string());
    sprite->pixelsPerUnit = json.value("pixelsPerUnit", 100.f);
    sprite->pivot = {json.value("pivotX", 0.5f), json.value("pivotY", 0.5f)};
    if (!(sprite->pixelsPerUnit > 0))
      throw std::runtime_error("sprite settings " + settings.string() +
                               ": \"pixelsPerUnit\" must be positive");
  }
  sprites.emplace(std::string(name), sprite);
  return sprite;
}

std::shared_ptr<SpriteAtlas> Assets::LoadAtlas(std::string_view name) {
  if (auto it = atlases.find(name); it != atlases.end()) return it->second;
  const fs::path description = Resources::PathOf(name, ".atlas.json");
  if (!fs::exists(description))
    throw std::runtime_error("missing atlas \"" + std::string(name) + "\" (" + description.string() + ")");
  const nlohmann::json json = ParseJson(ReadWhole(description), "atlas " + description.string());
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->name = std::string(name);
  ParseAtlasDescription(json, graphics.LoadTexture(Resources::PathOf(name, ".png")), description.string(),
                        *atlas);
  atlases.emplace(std::string(name), atlas);
  return atlas;
}

std::shared_ptr<Sprite> Assets::LoadSprite(std::string_view atlas, std::string_view sprite) {
  auto found = LoadAtlas(atlas)->GetSprite(sprite);
  if (!found)
    throw std::runtime_error("atlas \"" + std::string(atlas) + "\" has no sprite \"" + std::string(sprite) +
                             "\"");
  return found;
}

void Assets::DecodeAhead(std::string_view name) {
  if (sprites.find(name) != sprites.end() || atlases.find(name) != atlases.end()) return;
  // Not PathOf: in the browser that would fetch the image's package now, and this is only a hint.
  graphics.DecodeAhead(Resources::Root() / (std::string(name) + ".png"));
}

nlohmann::json Assets::LoadJson(std::string_view name) {
  return ParseJson(Resources::ReadText(name, ".json"), "data object \"" + std::string(name) + "\"");
}

std::string Assets::LoadText(std::string_view name) {
  return Resources::ReadText(name, ".txt");
}

std::vector<std::uint8_t> Assets::LoadBytes(std::string_view name) {
  const std::string bytes = Resources::ReadText(name, ".bytes");
  return {bytes.begin(), bytes.end()};
}

ObjectTemplate Assets::LoadTemplate(std::string_view name) {
  return ObjectTemplate::FromJson(LoadJson(name), "template \"" + std::string(name) + "\"", this);
}

fs::path Assets::FontPath(std::string_view name) {
  const fs::path path{std::string(name)};
  if (path.is_absolute()) return path;
  return Resources::Root() / "Fonts" / path;
}

fs::path Assets::DefaultFont() {
  // Looked up once: texts ask for it every frame.
  static const fs::path font = [] {
    for (const char* name : {"Interface.ttf", "NotoSans-Regular.ttf"}) {
      const fs::path shipped = Resources::Root() / "Fonts" / name;
      if (fs::exists(shipped)) return shipped;
    }
    return fs::path("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  }();
  return font;
}

void Assets::UnloadUnusedAssets() {
  std::erase_if(sprites, [](const auto& entry) { return entry.second.use_count() == 1; });
  std::erase_if(atlases, [](const auto& entry) {
    if (entry.second.use_count() > 1) return false;
    for (const auto& sprite : entry.second->sprites)
      if (sprite.use_count() > 1) return false;
    return true;
  });
}

}  // namespace Mahjong
