#pragma once
// The level description handed between loading, generation, play and the saved game.
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/Direction.h"
#include "board/TileData.h"
#include "board/TileTypes.h"

namespace Mahjong {

// Whether a loaded level must fit the board of play. The level tool opens broken files for repair
// with None; everything that plays a level uses Play.
enum class BoardCheck { Play, None };

// The nine fields of a level beside its tiles, as the level file, its JSON form, the writer, the level
// creator and the tool all carry them: one record, so a field is added or renamed in one place.
struct LevelHeader {
  int moveLimit = 0;
  int timeLimit = 0;
  int reward = 0;
  int mapId = 0;
  int star1 = 0;
  int star2 = 0;
  int star3 = 0;
  Direction fenceDir = Direction::Left;
  PlayMode playMode = PlayMode::Classic;

  friend bool operator==(const LevelHeader&, const LevelHeader&) = default;
};

// The level fields handed to the level-file writer beside the tiles.
using ExtraMapInfo = LevelHeader;

struct MapData : LevelHeader {
  std::vector<TileData> tiles;  // ordered by layer ascending once loaded

  LevelHeader& Header() { return *this; }
  const LevelHeader& Header() const { return *this; }

  // The one-line JSON form (saved game, level export): keys in field order, enumerations as numbers.
  std::string ToJson() const;
  // Reads the JSON form. Unknown keys are ignored, missing ones keep their zero values; a value of the
  // wrong kind or range is an error naming source and key. With BoardCheck::Play the level must also
  // fit the board (CheckBoard).
  static MapData FromJson(std::string_view text, std::string_view source,
                          BoardCheck check = BoardCheck::Play);
  // The same from a parsed value: for records that hold the level's keys among their own (the save).
  static MapData FromObject(const nlohmann::ordered_json& object, std::string_view source,
                            BoardCheck check = BoardCheck::Play);
  // Tiles in the JSON form, for the other records that hold tiles (the saved game's undo entries): an
  // array of tile objects, appended to out / read with the same checks, errors naming source and tile.
  static void AppendTiles(std::span<const TileData> tiles, std::string& out);
  static std::vector<TileData> TilesFromJson(const nlohmann::ordered_json& list, std::string_view source);

  // Throws unless every tile fits the board of play: 2 or 4 nodes wide and high, inside 20 × 22 nodes,
  // layers 0 … 5 (the fence covers two), kinds inside their enumerations, no two tiles on one node and
  // layer; the fence side and play mode must be known too. The error names source and the first bad tile
  // (its index in tiles, which is layer order for a loaded level, and its place, size and kinds).
  void CheckBoard(std::string_view source) const;

  friend bool operator==(const MapData&, const MapData&) = default;
};

class TileController;

// Builds the board from the first length tiles of a level, with its fence side and play mode; views and
// undo as asked. A length outside the level is an error.
void InitTiles(TileController& tileController, const MapData& mapData, int length, bool canUseViewTile,
               bool usingUndo);

}  // namespace Mahjong
