#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixture.h"
#include "board/Config.h"
#include "board/TileUtils.h"

namespace Mahjong::testing {
namespace {

struct Pair {
  const Tile* a;
  const Tile* b;
  int point;
  friend bool operator==(const Pair&, const Pair&) = default;
};

std::vector<Pair> Pairs(const Suggestions& s) {
  std::vector<Pair> out;
  for (const PowerupMatchingInfo& m : s) out.push_back({m.tile1, m.tile2, m.point});
  return out;
}

TEST(Suggestions, WithoutObjectivesFirstPairsFromTheEnd) {
  // Free tiles in list order: faces 1, 2, 1, 2, 3, 3.
  TestBoard b({T(0, 0, 0, 1), T(4, 0, 0, 2), T(8, 0, 0, 1), T(12, 0, 0, 2), T(16, 0, 0, 3), T(0, 4, 0, 3)});
  const Suggestions s = b.controller.FindSuggestTilesForPowerup();
  // Scanning from the last tile: the 3s pair first, then the 2s; the search stops after two pairs.
  EXPECT_EQ(Pairs(s),
            (std::vector<Pair>{{b.At(0, 4, 0), b.At(16, 0, 0), 2}, {b.At(12, 0, 0), b.At(4, 0, 0), 2}}));
}

TEST(Suggestions, AsManyAsTheBoardIsGiven) {
  TestBoard b({T(0, 0, 0, 1), T(4, 0, 0, 2), T(8, 0, 0, 1), T(12, 0, 0, 2), T(16, 0, 0, 3), T(0, 4, 0, 3)});
  b.controller.suggestionCount = 1;
  EXPECT_EQ(Pairs(b.controller.FindSuggestTilesForPowerup()),
            (std::vector<Pair>{{b.At(0, 4, 0), b.At(16, 0, 0), 2}}));
  b.controller.suggestionCount = 4;
  const Suggestions s = b.controller.FindSuggestTilesForPowerup();
  ASSERT_EQ(s.Count(), 4);
  EXPECT_EQ(s[2].point, 2) << "the 1s pair third";
  EXPECT_EQ(s[3].point, 0) << "no fourth pair: an empty entry ends them";
}

TEST(Suggestions, ObjectiveNeighboursRaiseThePoint) {
  // A plain 5 beside a rabbit (covering both left nodes), its plain partner alone; two plain 7s.
  TestBoard b({T(0, 10, 0, 7), T(4, 10, 0, 7), T(10, 0, 0, 1, O::RabbitTile), T(12, 0, 0, 5), T(0, 0, 0, 5)},
              PlayMode::Collect);
  const Suggestions s = b.controller.FindSuggestTilesForPowerup();
  ASSERT_EQ(s.Count(), 2);
  EXPECT_EQ(s[0].point, 4) << "3 for the rabbit's neighbour, 1 for its partner";
  EXPECT_EQ(s[0].tile1, b.At(0, 0, 0));
  EXPECT_EQ(s[0].tile2, b.At(12, 0, 0));
  EXPECT_EQ(s[1].point, 2);

  // A tile lying on a rabbit counts it once per covered node on that layer.
  TestBoard stacked({T(4, 4, 0, 1, O::RabbitTile), T(4, 4, 1, 5), T(14, 0, 0, 5)}, PlayMode::Collect);
  const Suggestions t = stacked.controller.FindSuggestTilesForPowerup();
  EXPECT_EQ(t[0].point, 1 + 4 + 1);
}

TEST(Suggestions, OnePairLeavesTheRestEmptyAndSomeTilesNeverSuggest) {
  TestBoard b({
      T(0, 0, 0, 1), T(4, 0, 0, 1),                                          // the only pair
      T(8, 0, 0, 2, O::CharmeleonTile), T(12, 0, 0, 2),                      // chameleon
      T(0, 4, 0, 3, O::None, B::Frozen), T(4, 4, 0, 4, O::None, B::Frozen),  // frozen pair
      T(8, 4, 0, 5, O::None, B::NormalWrap), T(12, 4, 0, 5),                 // wrapped
      T(0, 8, 0, 6, O::None, B::Hidden), T(4, 8, 0, 6),                      // hidden
      T(8, 8, 0, 8, O::None, B::None, P::Lightning), T(12, 8, 0, 8),         // power-up
      T(0, 12, 0, 9, O::PandaTile), T(4, 12, 0, 9, O::PandaTile),            // never pair
  });
  const Suggestions s = b.controller.FindSuggestTilesForPowerup();
  ASSERT_EQ(s.Count(), 2);
  EXPECT_EQ(s[0].tile1, b.At(4, 0, 0));
  EXPECT_EQ(s[0].tile2, b.At(0, 0, 0));
  EXPECT_EQ(s[1].point, 0);
  EXPECT_EQ(s[1].tile1, nullptr);
}

TEST(Suggestions, PowerupRemovalSuggestsOnTheBoardWithoutIt) {
  TestBoard b({T(0, 0, 0, 1, O::None, B::None, P::Lightning), T(6, 0, 0, 3), T(10, 0, 0, 3)});
  const AffectedTilesInfo report = b.controller.Remove(b.At(0, 0, 0), nullptr, true);
  ASSERT_TRUE(report.HasPowerupSuggested());
  EXPECT_EQ(report.powerUpSuggestedTiles[0].tile1, b.At(10, 0, 0));

  AffectedTilesInfo manual;
  EXPECT_FALSE(manual.HasPowerupSuggested());
  manual.SetupSuggestion(b.At(6, 0, 0), b.At(10, 0, 0));
  ASSERT_EQ(manual.powerUpSuggestedTiles.Count(), 2);
  EXPECT_EQ(manual.powerUpSuggestedTiles[0].point, 1);
  EXPECT_EQ(manual.powerUpSuggestedTiles[1].point, 0);
}

// The suggestion search written the plain way, as a reference for the controller's faster pairing.
std::vector<Pair> ReferenceSuggestions(TileController& c, int wanted) {
  std::vector<PowerupMatchingInfo> cand;
  const auto& tiles = c.GetTiles();
  for (int i = tiles.Count() - 1; i >= 0; --i) {
    Tile* t = tiles[i];
    if (t->IsBlock() || !t->IsUp() || t->isMarkedForDestroy || t->powerupType != P::None ||
        t->blockerType != B::None)
      continue;
    if (t->objectiveType != O::None && !TileUtils::IsSpecifiedType(t->objectiveType)) continue;
    int point = 1;
    if (c.objectiveTileNb > 0) {
      NodeList related;
      t->GetRelatedNodes(related, false);
      for (Node* n : related)
        if (Tile* o = n->GetOccupied(t->gridL); o && !o->isMarkedForDestroy && o->objectiveType != O::None)
          ++point;
      if (t->gridL > 0)
        for (int s = 0; s < t->nodeLength; ++s)
          if (Tile* o = t->nodes[size_t(s)]->GetOccupied(t->gridL - 1);
              o && !o->isMarkedForDestroy && o->objectiveType != O::None)
            ++point;
    }
    cand.emplace_back(t, point);
  }
  std::vector<PowerupMatchingInfo> result(static_cast<size_t>(wanted), PowerupMatchingInfo{});
  for (size_t p = 0; p < cand.size(); ++p)
    for (size_t q = p + 1; q < cand.size(); ++q) {
      if (cand[p].isMark || cand[q].isMark || !c.CanMatch(*cand[p].tile1, *cand[q].tile1)) continue;
      cand[p].isMark = cand[q].isMark = true;
      const int value = cand[p].point + cand[q].point;
      --wanted;
      for (size_t i = 0; i < result.size(); ++i)
        if (result[i].point < value) {
          result.insert(result.begin() + long(i), PowerupMatchingInfo(cand[p].tile1, cand[q].tile1, value));
          result.pop_back();
          break;
        }
      if (wanted == 0) goto done;
    }
done:
  std::vector<Pair> out;
  for (const auto& m : result) out.push_back({m.tile1, m.tile2, m.point});
  return out;
}

TEST(Suggestions, SameAsThePlainSearchOnRandomBoards) {
  Random random(2024);
  const O kinds[] = {O::None,       O::None,         O::None,       O::None,
                     O::RabbitTile, O::ElephantTile, O::BeaverTile, O::PandaTile};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    BoardController board(20, 22, 6);
    std::vector<TileData> tiles;
    const int faces = round % 3 == 0 ? 80 : 6;  // faces beyond the key table take the full rule
    for (int l = 0; l < 3; ++l)
      for (int k = 0; k < 40; ++k) {
        const int x = random.Next(19), y = random.Next(21);
        if (!board.IsAvailableAt(x, y, l, 2, 2) || (l > 0 && !board.HasBaseAt(x, y, l - 1, 2, 2))) continue;
        const TileData d = T(x, y, l, random.Next(faces), kinds[random.Next(8)],
                             random.Next(6) == 0 ? B::Frozen : B::None, P::None, random.Next(10) != 0);
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j)
            board.FindNodeAt(x + i, y + j)->SetOccupied(l, reinterpret_cast<Tile*>(&board));
        tiles.push_back(d);
      }
    TestBoard b(tiles, PlayMode::Collect);
    for (int move = 0; move < 20; ++move) {
      ASSERT_EQ(Pairs(b.controller.FindSuggestTilesForPowerup()), ReferenceSuggestions(b.controller, 2));
      const Suggestions s = b.controller.FindSuggestTilesForPowerup();
      if (s[0].point <= 0) break;
      b.controller.Remove(s[0].tile1, s[0].tile2, true);
    }
  }
}

TEST(Undo, RestoresThePairAtTheEndOfTheList) {
  TestBoard b({T(0, 0, 0, 1), T(2, 0, 0, 1), T(4, 0, 0, 2), T(10, 0, 0, 2)}, PlayMode::Classic,
              Direction::Left, true);
  std::vector<Tile*> restored;
  EXPECT_FALSE(b.controller.Undo(restored)) << "empty stack";
  EXPECT_EQ(b.controller.LastRemovedTile(), nullptr);

  EXPECT_TRUE(b.At(2, 0, 0)->IsBlock());
  b.controller.Remove(b.At(0, 0, 0), b.At(10, 0, 0), true);
  EXPECT_FALSE(b.At(2, 0, 0)->IsBlock());
  ASSERT_NE(b.controller.LastRemovedTile(), nullptr);
  EXPECT_EQ(b.controller.LastRemovedTile()->gridX, 0);

  ASSERT_TRUE(b.controller.Undo(restored));
  ASSERT_EQ(restored.size(), 2u);
  const auto& tiles = b.controller.GetTiles();
  ASSERT_EQ(tiles.Count(), 4);
  EXPECT_EQ(static_cast<Tile*>(tiles[2]), restored[0]);
  EXPECT_EQ(static_cast<Tile*>(tiles[3]), restored[1]);
  EXPECT_EQ(restored[0]->gridX, 0);
  EXPECT_EQ(restored[1]->gridX, 10);
  EXPECT_TRUE(b.At(2, 0, 0)->IsBlock()) << "freedom recomputed";
  EXPECT_TRUE(b.controller.RemoveTiles().Empty());
}

TEST(Undo, CollectCountsAndTestBoardsRecordNothing) {
  TestBoard b({T(0, 0, 0, 1, O::RabbitTile), T(6, 0, 0, 2, O::RabbitTile), T(12, 0, 0, 3)}, PlayMode::Collect,
              Direction::Left, true);
  b.controller.Remove(b.At(0, 0, 0), b.At(6, 0, 0), true);
  EXPECT_EQ(b.controller.objectiveTileNb, 0);
  std::vector<Tile*> restored;
  ASSERT_TRUE(b.controller.Undo(restored));
  EXPECT_EQ(b.controller.objectiveTileNb, 2);

  TestBoard off({T(0, 0, 0, 1), T(6, 0, 0, 1)});
  off.controller.AddUndoData(off.At(0, 0, 0), off.At(6, 0, 0));
  off.controller.Remove(off.At(0, 0, 0), off.At(6, 0, 0), true);
  EXPECT_TRUE(off.controller.RemoveTiles().Empty());

  // An animated match keeps its tiles and records the entry itself.
  TestBoard animated({T(0, 0, 0, 1), T(6, 0, 0, 1)}, PlayMode::Classic, Direction::Left, true);
  Tile* a = animated.At(0, 0, 0);
  Tile* c = animated.At(6, 0, 0);
  animated.controller.Remove(a, c, false);
  EXPECT_TRUE(animated.controller.RemoveTiles().Empty());
  animated.controller.AddUndoData(a, c);
  animated.controller.Release(a);
  animated.controller.Release(c);
  EXPECT_EQ(animated.controller.RemoveTiles().Count(), 1);
}

TEST(Undo, MovedTileGoesBackBeforeThePairReturns) {
  TestBoard b({T(0, 0, 0, 1), T(4, 0, 0, 1), T(8, 8, 0, 2), T(8, 8, 1, 3), T(16, 16, 0, 3)},
              PlayMode::Classic, Direction::Left, true);
  b.controller.Remove(b.At(0, 0, 0), b.At(4, 0, 0), true);
  // A shuffle moved the highest tile to the ground at (12, 2).
  Tile* highest = b.controller.GetHighestTile();
  ASSERT_EQ(highest, b.At(8, 8, 1));
  b.controller.RemoveTiles().Peek().AddReplace(*highest, {12, 2, 0});
  b.controller.HandleNodesAndTile(highest, false);
  highest->Refresh();
  highest->UpdateGrid(12, 2, 0);
  b.controller.HandleNodesAndTile(highest, true);
  b.controller.CheckAllTiles();

  std::vector<Tile*> restored;
  ASSERT_TRUE(b.controller.Undo(restored));
  EXPECT_EQ(highest->gridX, 8);
  EXPECT_EQ(highest->gridY, 8);
  EXPECT_EQ(highest->gridL, 1);
  EXPECT_TRUE(b.board.IsAvailableAt(12, 2, 0, 2, 2));
  EXPECT_TRUE(b.At(8, 8, 0)->IsBlock());
  EXPECT_EQ(restored.size(), 2u);

  // A replace whose tile is gone is skipped; the entry's tiles come back all the same.
  b.controller.Remove(b.At(0, 0, 0), b.At(4, 0, 0), true);
  b.controller.RemoveTiles().Peek().AddReplace(*b.At(16, 16, 0), {2, 20, 0});
  ASSERT_TRUE(b.controller.Undo(restored));
  EXPECT_EQ(b.At(16, 16, 0)->gridX, 16);
  EXPECT_EQ(restored.size(), 2u);
}

TEST(Undo, SetupDataSharesTheGivenStack) {
  TestBoard b({T(0, 0, 0, 1), T(6, 0, 0, 1)}, PlayMode::Classic, Direction::Left, true);
  auto stack = std::make_shared<UndoDataStack>();
  b.controller.SetupData(true, stack);
  EXPECT_TRUE(b.controller.CanSeeFreeTile());
  b.controller.Remove(b.At(0, 0, 0), b.At(6, 0, 0), true);
  EXPECT_EQ(stack->Count(), 1);
}

}  // namespace
}  // namespace Mahjong::testing
