#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "BoardFixture.h"
#include "board/Extensions.h"
#include "board/Utils.h"

namespace Mahjong::testing {
namespace {

TEST(TileControllerWin, ClassicClearsTheBoardFenceAside) {
  TestBoard plain({T(0, 0, 0, 1), T(4, 0, 0, 1)});
  EXPECT_FALSE(plain.controller.IsWin());
  plain.controller.Remove(plain.At(0, 0, 0), plain.At(4, 0, 0), true);
  EXPECT_TRUE(plain.controller.IsWin());

  TestBoard fenced({Fence(10, 10, 0), T(0, 0, 0, 1), T(4, 0, 0, 1)});
  EXPECT_FALSE(fenced.controller.IsWin());
  fenced.controller.Remove(fenced.At(0, 0, 0), fenced.At(4, 0, 0), true);
  EXPECT_EQ(fenced.controller.GetTiles().Count(), 1);
  EXPECT_TRUE(fenced.controller.IsWin());
}

TEST(TileControllerWin, CollectCountsObjectives) {
  TestBoard b({T(0, 0, 0, 1, O::RabbitTile), T(4, 0, 0, 2, O::RabbitTile), T(8, 0, 0, 3), T(12, 0, 0, 3)},
              PlayMode::Collect);
  EXPECT_EQ(b.controller.objectiveTileNb, 2);
  b.controller.Remove(b.At(0, 0, 0), b.At(4, 0, 0), true);
  EXPECT_EQ(b.controller.objectiveTileNb, 0);
  EXPECT_TRUE(b.controller.IsWin()) << "plain tiles may stay";
}

TEST(TileControllerRemove, ChameleonPassesToAPlainUncoveredNeighbour) {
  struct Case {
    const char* name;
    std::vector<TileData> tiles;
    bool passes;
  };
  // The chameleon at (4, 4); its partner far away at (14, 0).
  const Case cases[] = {
      {"plain neighbour", {T(2, 4, 0, 9)}, true},
      {"neighbour covered", {T(2, 4, 0, 9), T(1, 4, 1, 9)}, false},
      {"neighbour hidden", {T(2, 4, 0, 9, O::None, B::Hidden)}, false},
      {"neighbour a rabbit", {T(2, 4, 0, 9, O::RabbitTile)}, false},
      {"only a tile beneath", {T(4, 4, 0, 9), T(4, 4, 1, 5, O::CharmeleonTile), T(14, 0, 0, 5)}, false},
      {"nobody around", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TileData> tiles = c.tiles;
    const bool hasChameleon = std::any_of(
        tiles.begin(), tiles.end(), [](const TileData& d) { return d.objectiveType == O::CharmeleonTile; });
    if (!hasChameleon) {
      tiles.push_back(T(4, 4, 0, 5, O::CharmeleonTile));
      tiles.push_back(T(14, 0, 0, 5));
    }
    TestBoard b(tiles, PlayMode::Collect);
    Tile* chameleon = nullptr;
    for (Tile* t : b.controller.GetTiles())
      if (t->objectiveType == O::CharmeleonTile) chameleon = t;
    ASSERT_NE(chameleon, nullptr);
    const int before = b.controller.objectiveTileNb;
    const AffectedTilesInfo report = b.controller.Remove(chameleon, b.At(14, 0, 0), true);
    ASSERT_TRUE(report.HasCharmeleon());
    EXPECT_EQ(report.charmeleonTiles[0].current, chameleon);
    EXPECT_EQ(report.charmeleonTiles[0].next != nullptr, c.passes);
    EXPECT_EQ(b.controller.objectiveTileNb, before - (c.passes ? 0 : 1));
    if (c.passes) {
      EXPECT_EQ(report.charmeleonTiles[0].next, b.At(2, 4, 0));
    }
  }
}

// Two chameleons matched together: the shuffle that picks where each goes mixes the neighbours of both, so
// the second could pick the tile the first passes to. Each passes to a tile of its own or to none, and the
// count of objectives stays the number of chameleons on the board (else a Collect level cannot be won).
TEST(TileControllerRemove, TwoChameleonsNeverPassToOneTile) {
  const std::vector<TileData> tiles = {
      T(4, 4, 0, 5, O::CharmeleonTile),  T(2, 4, 0, 1),  T(4, 6, 0, 2),  T(4, 2, 0, 3),
      T(10, 4, 0, 5, O::CharmeleonTile), T(12, 4, 0, 1), T(10, 6, 0, 2), T(10, 2, 0, 3),
  };
  int passedBoth = 0;
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    SCOPED_TRACE(seed);
    Extensions::rng().Seed(seed);
    TestBoard b(tiles, PlayMode::Collect);
    ASSERT_EQ(b.controller.objectiveTileNb, 2);
    const AffectedTilesInfo report = b.controller.Remove(b.At(4, 4, 0), b.At(10, 4, 0), true);
    ASSERT_EQ(report.charmeleonTiles.Count(), 2);
    Tile* first = report.charmeleonTiles[0].next;
    Tile* second = report.charmeleonTiles[1].next;
    if (first && second) {
      EXPECT_NE(first, second);
      ++passedBoth;
    }
    for (const CharmeleonInfo& c : report.charmeleonTiles)
      if (c.next) c.next->Refresh(c.next->type, O::CharmeleonTile, c.next->blockerType, c.next->powerupType);
    const auto chameleons =
        std::count_if(b.controller.GetTiles().begin(), b.controller.GetTiles().end(),
                      [](const Tile* t) { return t->objectiveType == O::CharmeleonTile; });
    EXPECT_EQ(b.controller.objectiveTileNb, chameleons);
  }
  EXPECT_GT(passedBoth, 100);
}

TEST(TileControllerRemove, HiddenTileFreedIsReportedNotRevealed) {
  TestBoard b({T(0, 0, 0, 1), T(2, 0, 0, 2, O::None, B::Hidden), T(4, 0, 0, 3), T(10, 0, 0, 1)});
  Tile* hidden = b.At(2, 0, 0);
  EXPECT_TRUE(hidden->IsBlock());
  const AffectedTilesInfo report = b.controller.Remove(b.At(0, 0, 0), b.At(10, 0, 0), true);
  ASSERT_TRUE(report.HasHidden());
  EXPECT_EQ(report.hiddenTiles[0], hidden);
  EXPECT_EQ(hidden->blockerType, B::Hidden) << "the caller reveals it";
  EXPECT_FALSE(report.HasSelfDestructive());
}

TEST(TileControllerRemove, SelfDestructionAndThawing) {
  // A panda under a tile; removing the tile frees it.
  TestBoard b({T(4, 4, 0, 1, O::PandaTile), T(4, 4, 1, 2), T(12, 0, 0, 2)}, PlayMode::Collect);
  Tile* panda = b.At(4, 4, 0);
  AffectedTilesInfo report = b.controller.Remove(b.At(4, 4, 1), b.At(12, 0, 0), true);
  ASSERT_TRUE(report.HasSelfDestructive());
  EXPECT_EQ(report.selfDestructiveTiles[0], panda);
  EXPECT_TRUE(panda->isMarkedForDestroy);

  // A frozen panda waits for its thaw, and the thaw reports it.
  TestBoard f({T(4, 4, 0, 1, O::PandaTile, B::Frozen), T(4, 4, 1, 2), T(12, 0, 0, 2),
               T(16, 0, 0, 3, O::None, B::Frozen)},
              PlayMode::Collect);
  Tile* frozen = f.At(4, 4, 0);
  report = f.controller.Remove(f.At(4, 4, 1), f.At(12, 0, 0), true);
  EXPECT_FALSE(report.HasSelfDestructive());
  ASSERT_TRUE(f.controller.CanMatch(*frozen, *f.At(16, 0, 0)));
  const auto thaw = f.controller.RemoveFrozen(frozen, f.At(16, 0, 0));
  ASSERT_TRUE(thaw.has_value());
  ASSERT_TRUE(thaw->HasSelfDestructive());
  EXPECT_EQ(thaw->selfDestructiveTiles[0], frozen);
  EXPECT_EQ(f.At(16, 0, 0)->blockerType, B::None);
  EXPECT_EQ(f.controller.GetTiles().Count(), 2) << "thawed tiles stay on the board";

  // Two plain frozen tiles: no report at all.
  TestBoard plain({T(0, 0, 0, 1, O::None, B::Frozen), T(6, 0, 0, 2, O::None, B::Frozen)});
  EXPECT_FALSE(plain.controller.RemoveFrozen(plain.At(0, 0, 0), plain.At(6, 0, 0)).has_value());
}

TEST(TileControllerRemove, FenceOpensForEveryFreeOstrich) {
  // Fence at (8, 8) with its door on the left, guarded by a tile at (6, 8) on layer 0.
  // One free ostrich far away, one free ostrich beside the fence's right side, one covered ostrich.
  const std::vector<TileData> tiles = {
      Fence(8, 8, 0),
      T(6, 8, 0, 1),
      T(0, 0, 0, 2, O::OstrichTile),
      T(16, 16, 0, 3, O::OstrichTile),
      T(12, 0, 0, 4, O::OstrichTile),
      T(12, 0, 1, 5),
      T(0, 20, 0, 1),
  };
  TestBoard b(tiles, PlayMode::Collect, Direction::Left);
  EXPECT_FALSE(b.controller.isFenceOpen);

  // A removal near an ostrich while the fence is shut reports nothing.
  AffectedTilesInfo shut = b.controller.Remove(b.At(12, 0, 1), nullptr, true);
  EXPECT_FALSE(shut.HasSelfDestructive());
  EXPECT_FALSE(b.controller.isFenceOpen);

  const AffectedTilesInfo report = b.controller.Remove(b.At(6, 8, 0), b.At(0, 20, 0), true);
  EXPECT_TRUE(b.controller.isFenceOpen);
  ASSERT_EQ(report.selfDestructiveTiles.Count(), 3);
  for (Tile* t : report.selfDestructiveTiles) {
    EXPECT_EQ(t->objectiveType, O::OstrichTile);
    EXPECT_TRUE(t->isMarkedForDestroy);
  }
}

TEST(TileControllerRemove, FenceStaysShutWhileCoveredOrDoorBlocked) {
  // The door is on the right; the left neighbour goes but the right one stays.
  TestBoard b({Fence(8, 8, 0), T(6, 8, 0, 1), T(12, 8, 0, 2), T(0, 0, 0, 1), T(0, 20, 0, 3, O::OstrichTile)},
              PlayMode::Collect, Direction::Right);
  b.controller.Remove(b.At(6, 8, 0), b.At(0, 0, 0), true);
  EXPECT_FALSE(b.controller.isFenceOpen);
  b.controller.Remove(b.At(12, 8, 0), nullptr, true);
  EXPECT_TRUE(b.controller.isFenceOpen);

  TestBoard covered({Fence(8, 8, 0), T(6, 8, 0, 1), T(9, 9, 2, 2), T(0, 0, 0, 1)}, PlayMode::Classic,
                    Direction::Left);
  covered.controller.Remove(covered.At(6, 8, 0), covered.At(0, 0, 0), true);
  EXPECT_FALSE(covered.controller.isFenceOpen) << "something lies on the fence";
}

TEST(TileControllerBuild, WrapsAndFlipsAtTheStart) {
  // A normal wrap free from the start keeps its wrap until a removal beside it.
  TestBoard wrap({T(4, 4, 0, 1, O::None, B::NormalWrap), T(4, 6, 0, 2), T(10, 0, 0, 2)});
  Tile* wrapped = wrap.At(4, 4, 0);
  EXPECT_FALSE(wrapped->IsBlock());
  EXPECT_EQ(wrapped->blockerType, B::NormalWrap);
  wrap.controller.Remove(wrap.At(4, 6, 0), wrap.At(10, 0, 0), true);
  EXPECT_EQ(wrapped->blockerType, B::None);

  // A free Flip tile turns over once when the board is built; a blocked one keeps its side.
  TestBoard flip({T(0, 0, 0, 1, O::None, B::Flip), T(6, 0, 0, 1, O::None, B::Flip, P::None, false),
                  T(8, 0, 0, 3), T(10, 0, 0, 1, O::None, B::Flip), T(12, 0, 0, 3)});
  EXPECT_FALSE(flip.At(0, 0, 0)->IsUp());
  EXPECT_TRUE(flip.At(6, 0, 0)->IsUp());
  EXPECT_TRUE(flip.At(10, 0, 0)->IsUp()) << "blocked on both sides";
  flip.controller.Flip(false);
  EXPECT_TRUE(flip.At(0, 0, 0)->IsUp());
}

TEST(TileControllerBuild, FlipBlockerGivenAfterBuildingTurns) {
  // The generator and the editor hand out blockers to a board already built.
  TestBoard b({T(0, 0, 0, 1), T(6, 0, 0, 1), T(8, 0, 0, 3), T(10, 0, 0, 3)});
  b.At(0, 0, 0)->blockerType = B::Flip;
  b.At(8, 0, 0)->blockerType = B::Flip;
  b.controller.Flip(false);
  EXPECT_FALSE(b.At(0, 0, 0)->IsUp()) << "free: turns";
  EXPECT_TRUE(b.At(8, 0, 0)->IsUp()) << "blocked on both sides: stays";
  EXPECT_TRUE(b.At(6, 0, 0)->IsUp()) << "no Flip blocker: stays";
}

TEST(TileControllerBuild, RefusesTilesThatDoNotFit) {
  struct Case {
    const char* name;
    TileData tile;
    const char* says;
  };
  const Case cases[] = {
      {"size 3", TileData(0, 0, 3, 2, 0, 0, O::None, B::None, P::None, true, 0), "size"},
      {"beyond the right edge", T(19, 0, 0), "outside the board"},
      {"below the board", T(0, -1, 0), "outside the board"},
      {"layer 6", T(0, 0, 6), "layer"},
      {"fence on the top layer", Fence(0, 0, 5), "layer"},
      {"on another tile", T(1, 1, 0), "lies on another tile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardController board(20, 22, 6);
    PoolController pool(false, false);
    TileController controller(board, pool);
    const TileData tiles[] = {T(0, 0, 0), c.tile};
    try {
      controller.Init(tiles, 2);
      FAIL() << "built";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("tile 1"), std::string::npos) << e.what();
    }
    EXPECT_EQ(controller.GetTiles().Count(), 0);
    EXPECT_TRUE(board.IsAvailableAt(0, 0, 0, 2, 2)) << "nothing stays on the board";
  }

  // Tiles placed one by one (the generator's layout) follow the same rule.
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController controller(board, pool);
  EXPECT_THROW(controller.AddTile(0, 0, 0, 3, 2, 0, O::None, B::None, P::None, true, 0), std::out_of_range);
  EXPECT_THROW(controller.AddFence(0, 0, 5, 4, 4), std::out_of_range);
  EXPECT_EQ(controller.GetTiles().Count(), 0);
  EXPECT_TRUE(board.IsAvailableAt(0, 0, 0, 4, 4));
}

TEST(TileControllerQueries, EmptySpotsAndTouches) {
  TestBoard empty({});
  EXPECT_EQ(empty.controller.GetEmptyPosNear(18, 20), (Vector3Int{18, 20, 0}));
  EXPECT_EQ(empty.controller.GetEmptyPosNear(19, 5), (Vector3Int{18, 5, 0}));
  EXPECT_EQ(empty.controller.GetEmptyPosNear(25, 5), (Vector3Int{18, 5, 0}));

  TestBoard column({T(4, 4, 0), T(4, 6, 0)});
  EXPECT_EQ(column.controller.GetEmptyPosNear(4, 4), (Vector3Int{4, 8, 0})) << "upwards first";
  EXPECT_EQ(column.controller.GetEmptyPosNear(5, 4), (Vector3Int{5, 8, 0}))
      << "a node of the column is enough";
  EXPECT_EQ(column.controller.GetEmptyPosNear(4, 20), (Vector3Int{4, 20, 0}));
  EXPECT_EQ(column.controller.GetEmptyPosNear(4, 6), (Vector3Int{4, 8, 0}));
  EXPECT_EQ(column.controller.GetEmptyPosNear(4, 7), (Vector3Int{4, 8, 0}));

  TestBoard views({T(4, 4, 0, 1), T(4, 4, 1, 2)}, PlayMode::Classic, Direction::Left, false, true);
  const Vector3 point{Utils::GetTilePosX(4, 2), Utils::GetTilePosY(4, 2), 0};
  EXPECT_EQ(views.controller.FindTileAt(point, 0), views.At(4, 4, 0)) << "layer 1 is above the reach";
  EXPECT_EQ(views.controller.FindTileAt(point, 5), views.At(4, 4, 1));
  EXPECT_EQ(views.controller.FindTileAt(Vector3{-50, -50, 0}, 5), nullptr);
  EXPECT_EQ(views.controller.FindTileAt(views.board.FindNodeAt(5, 5), 5), views.At(4, 4, 1));
  EXPECT_EQ(views.controller.GetHighestTile(), views.At(4, 4, 1));

  float left, right, top, bottom;
  empty.controller.GetLimit(left, right, top, bottom);
  EXPECT_GT(left, right) << "no tiles: the box stays inverted";
}

TEST(TilePool, ReleasesOnceAndReuses) {
  PoolController pool(false, false);
  Tile* a = pool.GetTile(0, 0, 0, 2, 2, 1, O::None, B::None, P::None, false, true, 0);
  pool.Release(a);
  pool.Release(a);
  EXPECT_EQ(pool.GetTiles().size(), 1u);
  Tile* b = pool.GetTile(2, 2, 1, 2, 2, 3, O::RabbitTile, B::Hidden, P::None, false, false, 4);
  EXPECT_EQ(a, b) << "reused, with its id";
  EXPECT_EQ(b->gridL, 1);
  EXPECT_EQ(b->objectiveType, O::RabbitTile);
  EXPECT_FALSE(b->IsUp());
  EXPECT_FALSE(b->isMarkedForDestroy);
  pool.Release(b);
  pool.EmptyPool();
  EXPECT_TRUE(pool.GetTiles().empty()) << "tiles without a view are dropped";
  EXPECT_EQ(pool.OwnedCount(), 0);

  PoolController destructive(false, true);
  destructive.Release(destructive.GetTile(0, 0, 0, 2, 2, 1, O::None, B::None, P::None, false, true, 0));
  EXPECT_EQ(destructive.OwnedCount(), 0);
}

TEST(TileControllerRemove, RepeatedBuildsReuseTheSameTiles) {
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController controller(board, pool);
  const TileData tiles[] = {T(0, 0, 0, 1), T(4, 0, 0, 1), T(8, 0, 0, 2), T(12, 0, 0, 2)};
  for (int round = 0; round < 50; ++round) {
    controller.Init(tiles, 4);
    controller.Remove(controller.FindTileAt(0, 0, 0), controller.FindTileAt(4, 0, 0), true);
    controller.Clear(true);
  }
  EXPECT_EQ(pool.OwnedCount(), 4);
}

TEST(TileControllerRemove, ADestructivePoolLosesNothingTheRemovalStillNeeds) {
  // Released tiles are destroyed at once: the undo entry and the power-up's suggestions are taken first.
  BoardController board(20, 22, 6);
  PoolController pool(false, true);
  TileController controller(board, pool);
  const std::vector<TileData> tiles = {T(0, 0, 0, 1), T(4, 0, 0, 1),
                                       T(8, 0, 0, 2, O::None, B::None, P::Lightning), T(12, 0, 0, 3),
                                       T(16, 0, 0, 3)};
  controller.Init(tiles.data(), int(tiles.size()), Direction::Left, PlayMode::Classic, false, true);

  controller.Remove(controller.FindTileAt(0, 0, 0), controller.FindTileAt(4, 0, 0), true);
  ASSERT_EQ(controller.RemoveTiles().Count(), 1);
  EXPECT_EQ(controller.RemoveTiles().Peek().data, (std::vector<TileData>{tiles[0], tiles[1]}));

  const AffectedTilesInfo report = controller.Remove(controller.FindTileAt(8, 0, 0), nullptr, true);
  ASSERT_TRUE(report.HasPowerupSuggested()) << "a Lightning tile suggests the pairs left";
  EXPECT_EQ(report.powerUpSuggestedTiles[0].tile1->type, 3);
  ASSERT_EQ(controller.RemoveTiles().Count(), 2);
  EXPECT_EQ(controller.RemoveTiles().Peek().data, (std::vector<TileData>{tiles[2]}));

  std::vector<Tile*> restored;
  ASSERT_TRUE(controller.Undo(restored));
  ASSERT_TRUE(controller.Undo(restored));
  EXPECT_EQ(controller.GetTiles().Count(), 5);
  EXPECT_NE(controller.FindTileAt(4, 0, 0), nullptr);
}

TEST(TileControllerRemove, NeighboursStayFreshPastFourBillionRemovals) {
  // A batch worker keeps one controller for its whole run; its count of removals marks the tiles each
  // removal collects, and must never come round to the mark of a fresh tile.
  TestBoard b({T(0, 0, 0, 1), T(2, 0, 0, 2), T(4, 0, 0, 2), T(10, 0, 0, 1)});
  ASSERT_TRUE(b.At(2, 0, 0)->IsBlock());
  b.controller.removalCount = std::numeric_limits<std::uint32_t>::max();
  b.controller.Remove(b.At(0, 0, 0), b.At(10, 0, 0), true);
  EXPECT_FALSE(b.At(2, 0, 0)->IsBlock()) << "its left neighbour left";
}

}  // namespace
}  // namespace Mahjong::testing
