#pragma once
// The tile faces of the current skin. A skin is a data object "Tilesets/{id}" naming its atlas; the
// atlas holds the selection marker and the shadow ("0_"), the plain faces ("1_") and after them the
// objective faces ("2_": the animals in objective order, then the fence with its door on each side).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/Config.h"
#include "board/Direction.h"
#include "board/TileTypes.h"
#include "engine/Graphics.h"
#include "engine/core/Color.h"

namespace Mahjong {

class Assets;

// One skin as stored, with its sprites once Init has run.
struct ArtConfig {
  std::string name;  // the atlas is "Tilesets/Atlas_Tile_" + name
  Color selectedColor;
  Color blockedColor;
  Color normalColor;
  std::shared_ptr<Sprite> bgSample;
  std::string background;  // resource name of the skin's background image
  std::shared_ptr<Sprite> shadow;
  std::shared_ptr<Sprite> selected;
  std::vector<std::shared_ptr<Sprite>> normalTileSprites;  // every face after the two "0_" sprites
  int plainFaces = 0;                                      // the "1_" faces among them

  // Reads "Tilesets/{id}"; throws naming the resource and the bad field.
  static ArtConfig Load(Assets& assets, int id);
  // Loads the atlas and fills the sprites; throws when "0_select" or "0_shadow" is missing.
  void Init(Assets& assets);
};

// The tables of one board's skin (a member of its TileLook).
struct TileSkin {
  // Loads its art from `assets`, which outlives it.
  explicit TileSkin(Assets& assets) : assets(assets) {}

  // Makes skin id current (loading it once).
  void RefreshData(int id);
  // The face of a tile: an animal shows its objective face, the fence its door side, everything
  // else (the chameleon too) the face of its type. Null when the skin has no such face.
  std::shared_ptr<Sprite> GetSprite(int type, ObjectiveType objectiveType,
                                    Direction fenceDir = Direction::Left) const;
  // A blocker overlay of "Tiles/Overlays" ("back", "hidden", "frozen", "wrap_left", ...).
  std::shared_ptr<Sprite> Overlay(std::string_view name) const;
  // The atlas of the overlays' art, to read ahead of a level with blockers.
  static constexpr std::string_view OverlayAtlas = "Tiles/Overlays";
  // Forgets every loaded skin (before the renderer goes away).
  void Unload();

  int MaxNormalTile() const { return maxNormalTile; }
  // The faces a deal draws from: the plain faces of the skin loaded last, the dealer's full range before
  // any skin was loaded.
  int DealFaces() const { return maxNormalTile > 0 ? maxNormalTile : Config::MaxTileType; }
  int Current() const { return current; }

  std::map<int, std::shared_ptr<Sprite>> tileDict;
  std::shared_ptr<Sprite> BgSample, Shadow, Selected;
  Color SelectedColor, BlockedColor, NormalColor;
  // Every skin loaded so far, kept for as long as its owner.
  std::map<int, ArtConfig> ArtConfigDict;

 private:
  Assets& assets;
  int maxNormalTile = 0;
  int current = -1;
};

}  // namespace Mahjong
