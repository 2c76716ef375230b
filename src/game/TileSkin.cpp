#include "game/TileSkin.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "board/Config.h"
#include "board/TileUtils.h"
#include "engine/Assets.h"

namespace Mahjong {

namespace {

Color ReadColor(const nlohmann::json& j, const char* key, const std::string& source) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() != 4)
    throw std::runtime_error(source + ": \"" + key + "\" is not a colour of four numbers");
  Color c;
  float* parts[] = {&c.r, &c.g, &c.b, &c.a};
  for (size_t i = 0; i < 4; ++i) {
    if (!(*it)[i].is_number()) throw std::runtime_error(source + ": \"" + key + "\" holds a non-number");
    *parts[i] = (*it)[i].get<float>();
  }
  return c;
}

std::string Format(std::string_view pattern, int id) {
  std::string text(pattern);
  text.replace(text.find("{0}"), 3, std::to_string(id));
  return text;
}

}  // namespace

ArtConfig ArtConfig::Load(Assets& assets, int id) {
  const std::string source = Format(Config::TilesetPathFormat, id);
  const nlohmann::json j = assets.LoadJson(source);
  ArtConfig art;
  if (!j.contains("name") || !j["name"].is_string()) throw std::runtime_error(source + ": no \"name\"");
  art.name = j["name"].get<std::string>();
  art.selectedColor = ReadColor(j, "selectedColor", source);
  art.blockedColor = ReadColor(j, "blockedColor", source);
  art.normalColor = ReadColor(j, "normalColor", source);
  if (j.contains("bgSample") && j["bgSample"].is_string())
    art.bgSample = assets.LoadSprite(j["bgSample"].get<std::string>());
  if (j.contains("background") && j["background"].is_string())
    art.background = j["background"].get<std::string>();
  return art;
}

void ArtConfig::Init(Assets& assets) {
  const auto atlas = assets.LoadAtlas(std::string(Config::TileAtlasPath) + name);
  selected = atlas->GetSprite("0_select");
  shadow = atlas->GetSprite("0_shadow");
  if (!selected || !shadow)
    throw std::runtime_error("tile atlas \"" + atlas->name + "\" lacks \"0_select\" or \"0_shadow\"");
  normalTileSprites = atlas->SortedByName();
  // The two "0_" sprites sort first.
  normalTileSprites.erase(normalTileSprites.begin(), normalTileSprites.begin() + 2);
  plainFaces = 0;
  for (const auto& s : normalTileSprites)
    if (s->name.starts_with("1_")) ++plainFaces;
}

void TileSkin::RefreshData(int id) {
  tileDict.clear();
  auto it = ArtConfigDict.find(id);
  if (it == ArtConfigDict.end()) {
    ArtConfig art = ArtConfig::Load(assets, id);
    art.Init(assets);
    it = ArtConfigDict.emplace(id, std::move(art)).first;
  }
  const ArtConfig& art = it->second;
  Selected = art.selected;
  SelectedColor = art.selectedColor;
  BlockedColor = art.blockedColor;
  NormalColor = art.normalColor;
  BgSample = art.bgSample;
  Shadow = art.shadow;
  // Only the plain faces count: the objective faces follow them, found at MaxNormalTile + objective.
  maxNormalTile = art.plainFaces;
  for (int k = 0; k < int(art.normalTileSprites.size()); ++k) tileDict[k] = art.normalTileSprites[size_t(k)];
  current = id;
}

std::shared_ptr<Sprite> TileSkin::GetSprite(int type, ObjectiveType objectiveType, Direction fenceDir) const {
  int key = type;
  switch (objectiveType) {
    case ObjectiveType::None:
    case ObjectiveType::CharmeleonTile:
      break;
    case ObjectiveType::FenceTile:
      key = maxNormalTile + int(ObjectiveType::FenceTile) + int(fenceDir);
      break;
    default:
      key = maxNormalTile + int(objectiveType);
  }
  const auto it = tileDict.find(key);
  return it == tileDict.end() ? nullptr : it->second;
}

std::shared_ptr<Sprite> TileSkin::Overlay(std::string_view name) const {
  const auto loaded = assets.LoadAtlas(OverlayAtlas);
  return loaded->GetSprite(name);
}

void TileSkin::Unload() {
  tileDict.clear();
  ArtConfigDict.clear();
  BgSample = Shadow = Selected = nullptr;
  current = -1;
}

}  // namespace Mahjong
