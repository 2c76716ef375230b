// Building the tile controller from a whole level.
#include <gtest/gtest.h>

#include <stdexcept>

#include "DataFixtures.h"
#include "board/BoardController.h"
#include "board/PoolController.h"
#include "board/TileController.h"
#include "data/MapData.h"

namespace Mahjong::testing {
namespace {

// InitTiles builds only the first length tiles of the level. A length may run from 0 to the number
// of tiles, here 3, so -1 and 4 are the nearest values outside.
TEST(InitTiles, TakesTheLevelsFenceSideAndModeAndRefusesLengthsOutsideIt) {
  MapData map;
  map.tiles = {Plain(0, 0, 0), Plain(4, 0, 0), Plain(8, 0, 0)};
  map.fenceDir = Direction::Top;
  map.playMode = PlayMode::Collect;
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController controller(board, pool);

  InitTiles(controller, map, 2, false, true);
  EXPECT_EQ(controller.GetTiles().Count(), 2);
  EXPECT_EQ(controller.fenceDir, Direction::Top);
  EXPECT_EQ(controller.playMode, PlayMode::Collect);
  EXPECT_TRUE(controller.isSupportUndo);
  // Empties the controller first; otherwise the two tiles built above would hide whether a refused
  // call built any.
  controller.Clear(true);

  for (int length : {-1, 4}) {
    SCOPED_TRACE(length);
    // The length has to be checked before the first tile is made, or a failed call would leave
    // half a level behind.
    EXPECT_THROW(InitTiles(controller, map, length, false, false), std::invalid_argument);
    EXPECT_EQ(controller.GetTiles().Count(), 0) << "nothing is built";
  }
}

}  // namespace
}  // namespace Mahjong::testing
