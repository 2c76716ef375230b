/*
 * Keeps a scene's sound clips and icon sprites behind lookups by name or number. The constructor
 * fetches the clips up front, and Play finds one through a name table and hands it to the effects
 * source. Icon atlases are read on first request and kept in packIcon and mapIconLists, so later
 * requests only index what is there.
 */
#include "game/AssetHolder.h"

#include <spdlog/spdlog.h>

#include "board/Config.h"
#include "data/GameConfig.h"
#include "engine/Assets.h"

namespace Mahjong {

AssetHolder::AssetHolder(Audio& audio, Assets& art) : assets(art) {
  const auto Load = [&audio](std::string_view name) {
    return audio.LoadSound("Sounds/" + std::string(name));
  };
  clickBtn = Load("clickBtn");
  hint = Load("hint");
  select = Load("select");
  stuck = Load("stuck");
  tileClapping = Load("tileClapping");
  win = Load("win");
  formation_in = Load("formation_in");
  formation_out = Load("formation_out");
  gong = Load("gong");
  popUpShow = Load("popUpShow");
  for (int i = 0; i < 3; ++i) Star[size_t(i)] = Load("Star_" + std::to_string(i + 1));
}

AssetHolder::~AssetHolder() = default;

void AssetHolder::Play(std::string_view sound) {
  // The table holds pointers to the members, so building it on each call copies no shared_ptr and
  // sees a clip replaced from outside.
  const std::pair<std::string_view, const std::shared_ptr<SoundClip>*> table[] = {
      {"clickBtn", &clickBtn},
      {"hint", &hint},
      {"select", &select},
      {"stuck", &stuck},
      {"tileClapping", &tileClapping},
      {"win", &win},
      {"formation_in", &formation_in},
      {"formation_out", &formation_out},
      {"gong", &gong},
      {"popUpShow", &popUpShow},
      {"Star_1", &Star[0]},
      {"Star_2", &Star[1]},
      {"Star_3", &Star[2]}};
  for (const auto& [name, clip] : table) {
    if (name != sound) continue;
    auto it = played.find(sound);
    // The transparent comparison lets find take the string_view as it is; a std::string is built
    // only for a name's first play.
    if (it == played.end()) it = played.emplace(std::string(sound), 0).first;
    ++it->second;
    if (*clip) effects.PlayOneShot(**clip);
    return;
  }
}

int AssetHolder::PlayedCount(std::string_view sound) const {
  const auto it = played.find(sound);
  return it == played.end() ? 0 : it->second;
}

std::shared_ptr<Sprite> AssetHolder::GetPackIcon(int packId) {
  if (!packIcon) packIcon = assets.LoadAtlas(Config::PackIconPath);
  return packIcon->GetSprite(std::to_string(packId));
}

void AssetHolder::InitMapIcon(int packId) {
  if (mapIconLists.empty()) mapIconLists.resize(size_t(std::max(0, GameConfig::Asset().GetTotalPack())));
  if (packId < 0 || packId >= int(mapIconLists.size())) return;
  ListSprite& list = mapIconLists[size_t(packId)];
  if (!list.sprites.empty()) return;
  const auto atlas = assets.LoadAtlas(std::string(Config::MapIconPath) + std::to_string(packId + 1));
  for (int i = 1; i <= atlas->SpriteCount(); ++i) list.sprites.push_back(atlas->GetSprite(std::to_string(i)));
}

// Both ids count from one: pack 3, map 5 calls InitMapIcon(2), which reads the atlas ending in 3,
// and returns sprites[4], the sprite named 5. Ids out of range give null.
std::shared_ptr<Sprite> AssetHolder::GetMapIcon(int packId, int mapId) {
  InitMapIcon(packId - 1);
  if (packId < 1 || packId > int(mapIconLists.size())) return nullptr;
  const auto& sprites = mapIconLists[size_t(packId - 1)].sprites;
  return mapId >= 1 && mapId <= int(sprites.size()) ? sprites[size_t(mapId - 1)] : nullptr;
}

}  // namespace Mahjong
