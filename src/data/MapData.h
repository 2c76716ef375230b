#pragma once
// The level description handed between loading, generation, play and the saved game.
#include <vector>

#include "board/Direction.h"
#include "board/TileData.h"
#include "board/TileTypes.h"

namespace Mahjong {

struct MapData {
  int moveLimit = 0;
  int timeLimit = 0;
  int reward = 0;
  int mapId = 0;
  int star1 = 0;
  int star2 = 0;
  int star3 = 0;
  Direction fenceDir = Direction::Left;
  PlayMode playMode = PlayMode::Classic;
  std::vector<TileData> tiles;  // ordered by layer ascending once loaded
};

}  // namespace Mahjong
