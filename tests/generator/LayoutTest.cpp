// Layout generation: symmetry, the fence, the fill of the bottom layer, odd priority, blockers in groups.
#include <gtest/gtest.h>

#include <algorithm>

#include "GeneratorFixture.h"

namespace Mahjong::testing {
namespace {

using O = ObjectiveType;

TEST_F(GeneratorTest, EveryTileHasItsMirrorImages) {
  struct Case {
    Symmetry symmetry;
    bool leftRight, topBottom;
  };
  const Case cases[] = {{Symmetry::Y, true, false}, {Symmetry::X, false, true}, {Symmetry::XY, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.symmetry));
    // Ten by eleven tiles make a board of 20 by 22 nodes, the numbers the mirror positions below
    // are taken from.
    Settings(10, 11, 2, 80, 0.6f, c.symmetry);
    const auto levels = Generate(30);
    // Attempts can fail, and with no level at all the loops below would pass without checking
    // anything.
    ASSERT_FALSE(levels.empty());
    for (const MapData& map : levels)
      for (const TileData& t : map.tiles) {
        // The mirror of a tile starts where its far edge lands: a normal tile at x = 0 has its
        // image at 20 - 2 - 0 = 18, and one at x = 9 is its own image. The tile's size is
        // subtracted so that big tiles work too.
        const int mx = 20 - t.width - t.gridX, my = 22 - t.height - t.gridY;
        EXPECT_TRUE(!c.leftRight || HasTile(map, mx, t.gridY, t.gridL)) << t.Log();
        EXPECT_TRUE(!c.topBottom || HasTile(map, t.gridX, my, t.gridL)) << t.Log();
        EXPECT_TRUE(!(c.leftRight && c.topBottom) || HasTile(map, mx, my, t.gridL)) << t.Log();
      }
  }
}

TEST_F(GeneratorTest, FenceIsCentredUnderBothMirrors) {
  Settings(10, 11, 3, 150, 0.6f, Symmetry::XY);
  // The list asks only for four ostriches; the fence comes along with them and is expected as the
  // first tile of the level.
  creator.specialTileService.Init(ParseObjectiveList("[5_4_1x1]"), {}, {});
  creator.playMode = PlayMode::Collect;
  const auto levels = Generate(60);
  ASSERT_FALSE(levels.empty());
  for (const MapData& map : levels) {
    ASSERT_EQ(map.tiles[0].objectiveType, O::FenceTile);
    // A tile of four by four nodes at (8, 9) is its own image under both mirrors: 20 - 4 - 8 = 8
    // and 22 - 4 - 9 = 9.
    EXPECT_EQ(map.tiles[0].gridX, 8);
    EXPECT_EQ(map.tiles[0].gridY, 9);
    EXPECT_EQ(std::count_if(map.tiles.begin(), map.tiles.end(),
                            [](const TileData& t) { return t.objectiveType == O::OstrichTile; }),
              4);
  }
}

TEST_F(GeneratorTest, BottomLayerStopsAtTheFirstFillWithinTolerance) {
  // 400 nodes and a fill of 0.5: the layer stops at 160 nodes (0.4), forty normal tiles.
  Settings(10, 10, 2, 60, 0.5f, Symmetry::None);
  // The amount of 60 leaves 20 tiles after the forty at the bottom, so it is the fill that ends
  // the layer, not a lack of tiles.
  const auto levels = Generate(20);
  ASSERT_FALSE(levels.empty());
  for (const MapData& map : levels)
    EXPECT_EQ(
        std::count_if(map.tiles.begin(), map.tiles.end(), [](const TileData& t) { return t.gridL == 0; }),
        40);
}

TEST_F(GeneratorTest, AmountsThatRunOutOnTheBottomLayerNeverMakeALevel) {
  // Ten normal tiles cover 40 of the 256 nodes, about 0.16, far below the wanted fill of 0.6, so
  // each attempt has to be given up.
  Settings(8, 8, 3, 10, 0.6f, Symmetry::None);
  EXPECT_TRUE(Generate(20).empty());
}

TEST_F(GeneratorTest, EvenNumberOfTilesToDealIsWritten) {
  Settings(8, 8, 2, 48, 0.6f, Symmetry::None);
  creator.playMode = PlayMode::Collect;
  // Four objective tiles leave 48 - 4 = 44 to pair, an even number.
  creator.specialTileService.Init(ParseObjectiveList("[0_4_1x1]"), {}, {});
  EXPECT_FALSE(Generate(20).empty());
}

TEST_F(GeneratorTest, HiddenBlockersComeInGroupsOfFourUnderBothMirrors) {
  Settings(10, 11, 2, 80, 0.6f, Symmetry::XY);
  creator.specialTileService.Init({}, ParseBlockerList("[0_6_1x1]"), {});
  // Each blocker is placed together with its mirror images, so the number grows in steps of four,
  // and an attempt that misses the exact amount gives no level.
  EXPECT_TRUE(Generate(30).empty());  // 4, then 8: never exactly 6

  Settings(10, 11, 2, 80, 0.6f, Symmetry::XY);
  creator.specialTileService.Init({}, ParseBlockerList("[0_8_1x1]"), {});
  const auto levels = Generate(30);
  ASSERT_FALSE(levels.empty());
  for (const MapData& map : levels)
    EXPECT_EQ(std::count_if(map.tiles.begin(), map.tiles.end(),
                            [](const TileData& t) { return t.blockerType == BlockerType::Hidden; }),
              8);
}

TEST(OddPriority, CountsTheTilesUnderneath) {
  BoardController board(8, 8, 2);
  PoolController pool(false, false);
  TileController tiles(board, pool);
  // Together the four tiles cover nodes 0 to 3 both ways. They are added through the controller
  // because the function under test sees nothing but the board.
  for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}})
    tiles.AddTile(x, y, 0, 2, 2, 0, O::None, BlockerType::None, PowerupType::None, true, 0);
  struct Case {
    int x, y;
    bool passes[3];  // odd priority 1, 2, 3
  };
  const Case cases[] = {
      {1, 1, {true, false, false}},  // four tiles
      {1, 0, {false, true, false}},  // two
      {0, 0, {false, false, true}},  // one
  };
  // The candidate is a normal tile on layer 1. At (1, 1) it covers nodes 1 and 2 both ways and so
  // rests on all four tiles; at (1, 0) it rests on the upper two, at (0, 0) on one. Priority 1
  // wants four, 2 wants two and 3 wants one.
  for (const Case& c : cases)
    for (int odd = 1; odd <= 3; ++odd) {
      SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " odd " << odd);
      EXPECT_EQ(LevelCreator::PassesOddPriority(board, c.x, c.y, 1, odd), c.passes[odd - 1]);
    }
  tiles.Clear(true);
}

TEST_F(GeneratorTest, SettingsThatCanNeverMakeALevelAreRefusedBeforeAnyAttempt) {
  struct Case {
    int width, height, layers, amount;
    float fill;
    const char *objectives, *blockers, *powerups;
    const char* message;
  };
  // Each row breaks one rule and keeps the others, so the message shows which check refused it.
  // For example, 40 objectives and 10 power-ups each fit into 48 and leave an even number to pair,
  // but their sum of 50 is too many.
  const Case cases[] = {
      {11, 8, 2, 40, 0.6f, "", "", "", "width 11 is outside 1 to 10"},
      {8, 2000000000, 2, 40, 0.6f, "", "", "",
       "height 2000000000 is outside 1 to 11"},  // no wrap to negative
      {8, 8, 7, 40, 0.6f, "", "", "", "layers 7 is outside 1 to 6"},
      {8, 8, 2, 40, 0.6f, "[9_2_1x1]", "", "", "objective type 9 is not 0 to 8"},
      {8, 8, 2, 40, 1.5f, "", "", "", "fill 150% is outside 0 to 100%"},
      {8, 8, 2, 40, -0.1f, "", "", "", "fill -10% is outside 0 to 100%"},
      {8, 8, 3, 400, 0.6f, "", "", "", "amount 400 is more than 8 x 8 tiles on 3 layers hold (192)"},
      {8, 8, 2, 47, 0.6f, "", "", "",
       "amount 47 less 0 objective tile(s) leaves an odd number of tiles to pair"},
      {8, 8, 2, 48, 0.6f, "[0_3_1x1]", "", "", "amount 48 less 3 objective tile(s) leaves an odd number"},
      {8, 8, 2, 48, 0.6f, "[0_50_1x1]", "", "", "objective tiles 50 are more than the amount 48"},
      {8, 8, 2, 48, 0.6f, "", "[1_60_1x1]", "", "blockers 60 are more than the amount 48"},
      {8, 8, 2, 48, 0.6f, "[0_40_1x1]", "", "[0_10_1x1]", "objective tiles and power-ups 50 are more"},
      {8, 8, 2, 48, 0.6f, "", "[1_-2_1x1]", "", "blocker amount -2 is negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Settings(c.width, c.height, c.layers, c.amount, c.fill, Symmetry::None);
    creator.playMode = PlayMode::Collect;
    // The lists are parsed outside the try block: the list functions let kind 9 and an amount of
    // -2 through, and it is the generator that must refuse them.
    creator.specialTileService.Init(ParseObjectiveList(c.objectives), ParseBlockerList(c.blockers),
                                    ParsePowerupList(c.powerups));
    try {
      creator.GenerateCurrentMap(1);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      // Only a part of the message is compared, so the text around it may change.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A chameleon is dealt like a plain tile, so it does not make the count odd.
  Settings(8, 8, 2, 48, 0.6f, Symmetry::None);
  creator.specialTileService.Init(ParseObjectiveList("[3_1_1x1]"), {}, {});
  EXPECT_NO_THROW(creator.CheckSettings());
}

}  // namespace
}  // namespace Mahjong::testing
