#pragma once
// The plain description of one tile: what a level file holds per tile, what the dealer shuffles and
// what undo entries keep.
#include <string>

#include "board/TileTypes.h"

namespace Mahjong {

class Tile;

struct TileData {
  int width = 0;
  int height = 0;
  int gridX = 0;
  int gridY = 0;
  int gridL = 0;
  int type = 0;
  int unblockFlag = 0;
  ObjectiveType objectiveType = ObjectiveType(0);
  BlockerType blockerType = BlockerType(0);
  PowerupType powerupType = PowerupType(0);
  bool isUp = false;

  // All zero (kinds 0, face down): callers set every field.
  TileData() = default;
  // A live tile's description.
  explicit TileData(const Tile& tile);
  // Note the order: size before layer (x, y, w, h, l), unlike Tile::Refresh.
  TileData(int x, int y, int w, int h, int l, int t, ObjectiveType sT, BlockerType bT, PowerupType pT,
           bool isUp, int block);
  void Refresh(int x, int y, int w, int h, int l, int t, ObjectiveType sT, BlockerType bT, PowerupType pT,
               bool isUp, int block);

  // Same place, size and kinds; face type, face-up state and unwrap flags are not compared, so a layout
  // dealt differently counts as equal.
  bool IsEqual(const TileData& other) const;

  // "x-y-l|w-h|type|objective-blocker-powerup"
  std::string Log() const;

  friend bool operator==(const TileData&, const TileData&) = default;
};

}  // namespace Mahjong
