/*
 * Deals faces to tile arrays through the ShuffleUtils overloads and checks which tiles get a face,
 * in what order and how often. The plain overloads only hand out types, while those taking a bot
 * and a scratch controller can also play a group to see whether it clears. Types come either from
 * a range, where the tests check parity and limits, or from a counting callback, which makes the
 * order of dealing visible in the result. The scratch board is shared between deals and has to
 * come back empty.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "BoardFixture.h"
#include "board/TileUtils.h"
#include "board/Utils.h"
#include "solver/BotController.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong::testing {
namespace {

// Normal tiles on the given layers, spread so that none lies on another.
std::vector<TileData> OnLayers(const std::vector<int>& layers) {
  // Slots run ten to a row, two nodes apart, so index 13 lands at (6, 2). The type 99 is a
  // placeholder that a deal should overwrite.
  std::vector<TileData> tiles;
  for (size_t i = 0; i < layers.size(); ++i)
    tiles.push_back(T(int(i % 10) * 2, int(i / 10) * 2, layers[i], 99));
  return tiles;
}

// In the second case layer 0 has three tiles, an odd count, so the first tile of layer 1 still
// joins group 0. Only the last two form a group of their own and take type 2.
TEST(Dealing, GroupsStartAtEvenCountsAboveTheCurrentGroup) {
  struct Case {
    const char* name;
    std::vector<int> layers;
    std::vector<int>
        expected;  // the type each tile gets with types handed out 0, 1, 2, ... (-1: either of a group)
  };
  // Group 0 of four tiles gets types 0 and 1 in some order; the later groups are pairs in order.
  const Case cases[] = {
      {"0 0 0 0 2 2 2 2", {0, 0, 0, 0, 2, 2, 2, 2}, {-1, -1, -1, -1, 2, 2, 3, 3}},
      {"0 0 0 1 1 1", {0, 0, 0, 1, 1, 1}, {-1, -1, -1, -1, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TileData> tiles = OnLayers(c.layers);
    int next = 0;
    ShuffleUtils::ShuffleTileType(tiles.data(), int(tiles.size()), [&next] { return next++; });
    std::map<int, int> groupZero;
    for (size_t i = 0; i < tiles.size(); ++i) {
      if (c.expected[i] >= 0)
        EXPECT_EQ(tiles[i].type, c.expected[i]) << "tile " << i;
      else
        ++groupZero[tiles[i].type];
    }
    // The order inside group 0 is random, so only the totals are fixed: types 0 and 1, two tiles
    // each.
    EXPECT_EQ(groupZero, (std::map<int, int>{{0, 2}, {1, 2}}));
  }
}

// The callback returns 7 every time, so any tile that was dealt shows 7 and the others still show
// what they had.
TEST(Dealing, OnlyPlainAndChameleonTilesAreDealt) {
  std::vector<TileData> tiles = {T(0, 0, 0, 40, O::RabbitTile), T(4, 0, 0, 41, O::CharmeleonTile),
                                 Fence(8, 0, 0), T(14, 0, 0, 42)};
  ShuffleUtils::ShuffleTileType(tiles.data(), 4, [] { return 7; });
  EXPECT_EQ(tiles[0].type, 40);
  EXPECT_EQ(tiles[1].type, 7);
  EXPECT_EQ(tiles[2].type, 0);
  EXPECT_EQ(tiles[3].type, 7);
}

// Two tiles can only get the same face, so there is no choice to test. The counter on onMove
// proves that the bot made no move.
TEST(Dealing, TwoDealtTilesGetOneTypeAndNoTest) {
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController scratch(board, pool);
  BotController bot;
  int tested = 0;
  bot.onMove = [&](const BotMove&) { ++tested; };
  std::vector<TileData> tiles = {T(0, 0, 0, 1), T(4, 0, 2, 2)};
  ShuffleUtils::ShuffleTileType(bot, scratch, tiles.data(), 2, Config::MaxTileType);
  EXPECT_EQ(tiles[0].type, tiles[1].type);
  EXPECT_EQ(tested, 0);
  EXPECT_EQ(scratch.GetTiles().Count(), 0) << "the scratch board is left empty";
}

TEST(Dealing, EveryFaceAnEvenNumberOfTimes) {
  Utils::Rand().Seed(11);
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController scratch(board, pool);
  BotController bot;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<int> layers;
    for (int l = 0; l < 4; ++l)
      for (int k = 0; k < 2 + (round + l) % 9; ++k) layers.push_back(l);
    // Faces go out in pairs, so the total has to be even. Round 6 makes 8 + 9 + 10 + 2 = 29 tiles,
    // and one more on layer 4 brings it to 30.
    if (layers.size() % 2) layers.push_back(4);
    std::vector<TileData> tiles = OnLayers(layers);
    // Odd rounds use the plain overload and even rounds the tested one, so both must keep the same
    // rule.
    if (round % 2)
      ShuffleUtils::ShuffleTileType(tiles.data(), int(tiles.size()), Config::MaxTileType);
    else
      ShuffleUtils::ShuffleTileType(bot, scratch, tiles.data(), int(tiles.size()), Config::MaxTileType);
    std::map<int, int> counts;
    for (const TileData& d : tiles) ++counts[d.type];
    for (const auto& [type, n] : counts) {
      EXPECT_EQ(n % 2, 0) << "type " << type;
      EXPECT_GE(type, 0);
      EXPECT_LT(type, Config::MaxTileType);
    }
  }
}

TEST(Dealing, PaletteOfAtMost38Faces) {
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController scratch(board, pool);
  BotController bot;
  struct Case {
    int faces;
    size_t maxDistinctPerDeal;
    bool unionWider;
  };
  for (const Case c : {Case{42, 38, true}, Case{38, 38, false}}) {
    SCOPED_TRACE(c.faces);
    std::set<int> all;
    for (int deal = 0; deal < 20; ++deal) {
      std::vector<TileData> tiles;
      // 400 tiles are 200 pairs, far more than 38, so the palette and not the number of tiles
      // limits the faces in a deal.
      for (int i = 0; i < 400; ++i) tiles.push_back(T((i % 10) * 2, (i / 10) % 11 * 2, i / 110, 0));
      ShuffleUtils::ShuffleTileType1(bot, scratch, tiles.data(), int(tiles.size()), nullptr, c.faces);
      std::set<int> used;
      for (const TileData& d : tiles) used.insert(d.type), all.insert(d.type);
      EXPECT_LE(used.size(), c.maxDistinctPerDeal);
    }
    // With 42 faces, twenty deals together can show more than 38 only if the palette is drawn
    // anew. With 38 faces the union cannot grow past that.
    EXPECT_EQ(all.size() > 38, c.unionWider) << "each deal draws a palette of its own";
    EXPECT_LE(*all.rbegin(), c.faces - 1);
  }
}

TEST(Dealing, AFailedGroupIsDealtAgainFromItsFirstTile) {
  // A row of four touching tiles: only the ends are free, so the group is solvable only when the two ends
  // pair. A second group lies on layer 1 so that the row is tested.
  Utils::Rand().Seed(3);
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController scratch(board, pool);
  BotController bot;
  for (int round = 0; round < 10; ++round) {
    std::vector<TileData> tiles = {T(0, 0, 0), T(2, 0, 0),   T(4, 0, 0),
                                   T(6, 0, 0), T(10, 10, 1), T(14, 10, 1)};
    int next = 0;
    std::vector<int> resets;
    ShuffleUtils::ShuffleTileType(
        bot, scratch, tiles.data(), 6, [&next] { return next++; },
        [&](ShuffleUtils::Groups& groups, int g) {
          // Called once for each failed deal of a group, when its tiles are already back in their
          // first order.
          resets.push_back(g);
          EXPECT_EQ(groups[0].Count(), 4) << "refilled before the callback";
          EXPECT_EQ(static_cast<TileData*>(groups[0][0]), &tiles[0]);
        });
    for (int g : resets) EXPECT_EQ(g, 0);
    EXPECT_EQ(tiles[0].type, tiles[3].type) << "the ends pair in the deal that passed";
    EXPECT_EQ(tiles[1].type, tiles[2].type);
    // Each deal of the row uses up two types. After three failures 0 to 5 are spent, so the first
    // tile ends with 6.
    EXPECT_EQ(tiles[0].type, 2 * int(resets.size())) << "the first tile takes the first type of every deal";
  }
}

}  // namespace
}  // namespace Mahjong::testing
