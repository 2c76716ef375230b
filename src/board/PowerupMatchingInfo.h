#pragma once
// One pair suggestion, or one candidate tile while the suggestion search runs.

namespace Mahjong {

class Tile;

struct PowerupMatchingInfo {
  Tile* tile1 = nullptr;
  Tile* tile2 = nullptr;
  int point = 0;  // 0 marks an empty entry
  bool isMark = false;

  PowerupMatchingInfo() = default;
  PowerupMatchingInfo(Tile* tile, int p) : tile1(tile), point(p) {}
  PowerupMatchingInfo(Tile* t1, Tile* t2, int p) : tile1(t1), tile2(t2), point(p) {}
  // A candidate again.
  void Refresh(Tile* tile, int p) {
    tile1 = tile;
    tile2 = nullptr;
    point = p;
    isMark = false;
  }
};

}  // namespace Mahjong
