#pragma once
// The shared sound table of play and the pack and level icons; one per scene, owned by the game manager.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/Graphics.h"

namespace Mahjong {

struct ListSprite {
  std::vector<std::shared_ptr<Sprite>> sprites;
};

class Assets;

class AssetHolder {
 public:
  // Loads the sounds ("Sounds/<name>") from `audio`; the pack and level icons come from `assets` when
  // first asked for. Both outlive the holder.
  AssetHolder(Audio& audio, Assets& assets);
  ~AssetHolder();
  AssetHolder(const AssetHolder&) = delete;
  AssetHolder& operator=(const AssetHolder&) = delete;

  // Plays one of the sounds by its field name ("select", "stuck", "Star_1", ...); unknown names and a
  // missing clip play nothing. Counted even when silent, for tests.
  void Play(std::string_view sound);
  int PlayedCount(std::string_view sound) const;

  std::shared_ptr<Sprite> GetPackIcon(int packId);
  void InitMapIcon(int packId);
  std::shared_ptr<Sprite> GetMapIcon(int packId, int mapId);

  std::shared_ptr<SoundClip> clickBtn, hint, select, stuck, tileClapping, win, formation_in, formation_out,
      gong, popUpShow;
  std::array<std::shared_ptr<SoundClip>, 3> Star;
  std::vector<ListSprite> mapIconLists;
  std::shared_ptr<SpriteAtlas> packIcon;
  // The source the sounds play through; the settings switch it off.
  EffectSource effects;

 private:
  Assets& assets;
  std::map<std::string, int, std::less<>> played;
};

}  // namespace Mahjong
