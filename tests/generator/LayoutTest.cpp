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
    Settings(10, 11, 2, 80, 0.6f, c.symmetry);
    const auto levels = Generate(30);
    ASSERT_FALSE(levels.empty());
    for (const MapData& map : levels)
      for (const TileData& t : map.tiles) {
        const int mx = 20 - t.width - t.gridX, my = 22 - t.height - t.gridY;
        EXPECT_TRUE(!c.leftRight || HasTile(map, mx, t.gridY, t.gridL)) << t.Log();
        EXPECT_TRUE(!c.topBottom || HasTile(map, t.gridX, my, t.gridL)) << t.Log();
        EXPECT_TRUE(!(c.leftRight && c.topBottom) || HasTile(map, mx, my, t.gridL)) << t.Log();
      }
  }
}

TEST_F(GeneratorTest, FenceIsCentredUnderBothMirrors) {
  Settings(10, 11, 3, 150, 0.6f, Symmetry::XY);
  creator.specialTileService.Init(ParseObjectiveList("[5_4_1x1]"), {}, {});
  creator.playMode = PlayMode::Collect;
  const auto levels = Generate(60);
  ASSERT_FALSE(levels.empty());
  for (const MapData& map : levels) {
    ASSERT_EQ(map.tiles[0].objectiveType, O::FenceTile);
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
  const auto levels = Generate(20);
  ASSERT_FALSE(levels.empty());
  for (const MapData& map : levels)
    EXPECT_EQ(
        std::count_if(map.tiles.begin(), map.tiles.end(), [](const TileData& t) { return t.gridL == 0; }),
        40);
}

TEST_F(GeneratorTest, AmountsThatDoNotEndOnTheTopLayerNeverMakeALevel) {
  const int amounts[] = {10, 400};  // runs out on the bottom layer; needs more room than there is
  for (int amount : amounts) {
    SCOPED_TRACE(amount);
    Settings(8, 8, 3, amount, 0.6f, Symmetry::None);
    EXPECT_TRUE(Generate(20).empty());
  }
}

TEST_F(GeneratorTest, OddNumberOfTilesToDealIsNeverWritten) {
  Settings(8, 8, 2, 48, 0.6f, Symmetry::None);
  creator.specialTileService.Init(ParseObjectiveList("[0_3_1x1]"), {}, {});
  creator.playMode = PlayMode::Collect;
  EXPECT_TRUE(Generate(20).empty());
  creator.specialTileService.Init(ParseObjectiveList("[0_4_1x1]"), {}, {});
  EXPECT_FALSE(Generate(20).empty());
}

TEST_F(GeneratorTest, HiddenBlockersComeInGroupsOfFourUnderBothMirrors) {
  Settings(10, 11, 2, 80, 0.6f, Symmetry::XY);
  creator.specialTileService.Init({}, ParseBlockerList("[0_6_1x1]"), {});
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
  for (const Case& c : cases)
    for (int odd = 1; odd <= 3; ++odd) {
      SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " odd " << odd);
      EXPECT_EQ(LevelCreator::PassesOddPriority(board, c.x, c.y, 1, odd), c.passes[odd - 1]);
    }
  tiles.Clear(true);
}

TEST_F(GeneratorTest, SettingsOutsideTheBoardOfPlayAreRefused) {
  Settings(11, 8, 2, 40, 0.6f, Symmetry::None);
  EXPECT_THROW(creator.GenerateCurrentMap(1), std::invalid_argument);
  Settings(8, 8, 7, 40, 0.6f, Symmetry::None);
  EXPECT_THROW(creator.GenerateCurrentMap(1), std::invalid_argument);
  Settings(8, 8, 2, 40, 0.6f, Symmetry::None);
  creator.specialTileService.Init(ParseObjectiveList("[9_2_1x1]"), {}, {});
  EXPECT_THROW(creator.GenerateCurrentMap(1), std::invalid_argument);
}

}  // namespace
}  // namespace Mahjong::testing
