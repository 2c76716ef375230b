// The automatic player's headless run: generated levels played to a win through the core alone, as the
// game plays them, with every chain, re-deal and cost.
#include <gtest/gtest.h>

#include <cstdio>

#include "PlayBoards.h"
#include "data/DataUtils.h"
#include "play/HeadlessLevel.h"

namespace Mahjong {
namespace {

TEST(HeadlessPlay, TheAutomaticPlayerWinsGeneratedLevels) {
  const PlayCosts costs{.matchedTilesScore = 2, .hintCost = 10, .undoCost = 5, .shuffleCost = 15};
  for (const auto& file : testing::AutoplayLevels(MAHJONG_TEST_LEVELS)) {
    SCOPED_TRACE(file.string());
    const MapData map = DataUtils::LoadMap(file);
    const StarInfo stars = DataUtils::MakeStarInfo({float(map.star1), float(map.star2), float(map.star3)},
                                                   int(map.tiles.size()));
    for (int round = 0; round < 5; ++round) {  // each set-up deals anew
      HeadlessLevel level(costs);
      level.Setup(map, stars);
      const std::string report = level.AutoPlay();
      EXPECT_TRUE(report.starts_with("level: won in ")) << report;
      EXPECT_TRUE(level.IsWon());
      EXPECT_EQ(level.info.CurrentStar(), 3) << "no time passes between the moves";
      if (round == 0) std::printf("%s: %s\n", file.filename().c_str(), report.c_str());
    }
  }
}

TEST(HeadlessPlay, AStuckRunSaysSo) {
  // Two Flip tiles that never show their faces together: after the plain pair no deal wins, and the run
  // ends with the board as it is.
  HeadlessLevel level({.matchedTilesScore = 2});
  level.Setup(testing::LostAfterTheFlip(), {0, 30, 60, 90});
  EXPECT_EQ(level.AutoPlay(), "level: stuck after 1 moves with 2 tiles left, 92 s left, 3 stars");
  EXPECT_TRUE(level.IsNoMoreMoves());
}

}  // namespace
}  // namespace Mahjong
