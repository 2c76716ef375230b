#include <gtest/gtest.h>

#include <map>

#include "BoardFixture.h"
#include "PlayBoards.h"
#include "board/Utils.h"
#include "solver/BotController.h"
#include "solver/GameUtils.h"

namespace Mahjong::testing {
namespace {

TEST(Build, WithoutShufflingTheStoredFacesStay) {
  PlayBoard p;
  MapData map = Pyramid();
  const MapData before = map;
  EXPECT_EQ(GameUtils::GenMapCore(map, p.controller, &p.board, &p.pool, false), 0);
  EXPECT_EQ(map.tiles, before.tiles);
  EXPECT_EQ(p.controller.GetTiles().Count(), 0);
  EXPECT_TRUE(p.pool.withView);
}

TEST(Build, ShufflingDealsUntilSolvableOrGivesUpAfter501) {
  Utils::Rand().Seed(5);
  PlayBoard p;
  MapData map = Pyramid();
  const int deals = GameUtils::GenMapCore(map, p.controller, &p.board, &p.pool, true);
  EXPECT_GE(deals, 1);
  EXPECT_LE(deals, 501);
  EXPECT_TRUE(SolvableAsDealt(map));
  EXPECT_EQ(p.pool.OwnedCount(), 0) << "test tiles without views are destroyed";
  EXPECT_TRUE(p.pool.withView) << "views come back on";

  MapData tower = Tower();
  EXPECT_EQ(GameUtils::GenMapCore(tower, p.controller, &p.board, &p.pool, true), 501);
  EXPECT_EQ(tower.tiles[0].type, tower.tiles[1].type) << "the last deal stays";
}

TEST(Build, SyncBuildHasViewsUndoAndTheFreeTileDisplay) {
  PlayBoard p;
  MapData map = Pyramid();
  GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, true);
  EXPECT_EQ(p.controller.GetTiles().Count(), 16);
  EXPECT_TRUE(p.controller.CanSeeFreeTile());
  EXPECT_TRUE(p.controller.isSupportUndo);
  for (Tile* t : p.controller.GetTiles()) EXPECT_TRUE(t->HasView());
}

std::map<int, int> Faces(const TileController& c) {
  std::map<int, int> faces;
  for (const Tile* t : c.GetTiles()) ++faces[t->type];
  return faces;
}

TEST(Redeal, KeepsPlacesKindsAndShownSides) {
  Utils::Rand().Seed(9);
  PlayBoard p;
  MapData map = Pyramid();
  map.tiles[0].blockerType = B::Flip;  // free corner
  map.tiles[5].blockerType = B::Flip;  // blocked in the middle
  map.tiles[13].blockerType = B::NormalWrap;
  map.tiles[13].unblockFlag = 1;
  GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, false);
  p.controller.CanSeeFreeTile(false);
  struct Seen {
    TileData data;
    bool up;
  };
  std::map<std::tuple<int, int, int>, Seen> before;
  for (const Tile* t : p.controller.GetTiles())
    before[{t->gridX, t->gridY, t->gridL}] = {TileData(*t), t->IsUp()};
  const auto facesBefore = Faces(p.controller);

  GameUtils::ShuffleNow(map, p.controller);
  ASSERT_EQ(p.controller.GetTiles().Count(), 16);
  for (const Tile* t : p.controller.GetTiles()) {
    const auto it = before.find({t->gridX, t->gridY, t->gridL});
    ASSERT_NE(it, before.end());
    const TileData& d = it->second.data;
    EXPECT_EQ(t->objectiveType, d.objectiveType);
    EXPECT_EQ(t->blockerType, d.blockerType);
    EXPECT_EQ(t->powerupType, d.powerupType);
    EXPECT_EQ(t->unblockFlag, d.unblockFlag);
    EXPECT_EQ(t->IsUp(), it->second.up) << t->Log();
    EXPECT_TRUE(t->HasView());
  }
  EXPECT_EQ(Faces(p.controller), facesBefore);
  EXPECT_FALSE(p.controller.CanSeeFreeTile()) << "the display keeps its state";
  EXPECT_TRUE(SolvableAsDealt(map));
}

TEST(Redeal, ObjectivesKeepTheirFaces) {
  PlayBoard p;
  MapData map = Pyramid();
  map.tiles[12].objectiveType = O::RabbitTile;
  map.tiles[15].objectiveType = O::RabbitTile;
  GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, false);
  GameUtils::ShuffleNow(map, p.controller);
  EXPECT_EQ(p.controller.FindTileAt(6, 5, 1)->type, 10);
  EXPECT_EQ(p.controller.FindTileAt(8, 7, 1)->type, 11);
  EXPECT_EQ(p.controller.FindTileAt(8, 7, 1)->objectiveType, O::RabbitTile);
}

TEST(Redeal, SmallStuckBoardMovesItsHighestTileAndUndoPutsItBack) {
  // A tower of two, and one pair already matched: the top tile covers its only partner whatever the deal.
  PlayBoard p;
  MapData map;
  map.tiles = {T(4, 4, 0, 1), T(4, 4, 1, 1), T(16, 16, 0, 3), T(0, 16, 0, 3)};
  GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, false);
  p.controller.Remove(p.controller.FindTileAt(16, 16, 0), p.controller.FindTileAt(0, 16, 0), true);
  ASSERT_EQ(p.controller.RemoveTiles().Count(), 1);

  const int deals = GameUtils::ShuffleNow(map, p.controller);
  EXPECT_GT(deals, 500) << "500 deals, then the move, then more";
  ASSERT_EQ(p.controller.GetTiles().Count(), 2);
  EXPECT_EQ(p.controller.FindTileAt(4, 4, 1), nullptr) << "the highest tile left its place";
  EXPECT_NE(p.controller.FindTileAt(4, 6, 0), nullptr) << "the nearest free spot on the ground, upwards";
  EXPECT_TRUE(SolvableAsDealt(map));
  ASSERT_TRUE(p.controller.RemoveTiles().Peek().replace.has_value());

  std::vector<Tile*> restored;
  ASSERT_TRUE(p.controller.Undo(restored));
  EXPECT_NE(p.controller.FindTileAt(4, 4, 1), nullptr) << "undo moves it back";
  EXPECT_EQ(p.controller.FindTileAt(4, 6, 0), nullptr);
  EXPECT_EQ(restored.size(), 2u);
}

TEST(Redeal, LargeStuckBoardMovesNothing) {
  PlayBoard p;
  MapData map;
  for (int i = 0; i < 5; ++i) {
    map.tiles.push_back(T(4 * i, 0, 0, i));
    map.tiles.push_back(T(4 * i, 0, 1, i));
  }
  map.tiles.push_back(T(0, 10, 0, 9));
  map.tiles.push_back(T(4, 10, 0, 9));
  map.tiles.push_back(T(8, 10, 0, 8));
  map.tiles.push_back(T(12, 10, 0, 8));
  map.tiles.push_back(T(16, 10, 0, 7));
  map.tiles.push_back(T(0, 14, 0, 7));
  ASSERT_GT(GameUtils::GetTotalColumn(map.tiles), 9);
  // Stacks of two faces that only each other could match: every deal leaves some stack stuck unless the
  // lower tiles get partners elsewhere; the board may or may not be solvable, but nothing ever moves.
  GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, false);
  const int deals = GameUtils::ShuffleNow(map, p.controller);
  EXPECT_LE(deals, 500);
  for (const TileData& d : map.tiles) EXPECT_TRUE(d.gridL == 0 || d.gridX % 4 == 0);
  EXPECT_EQ(p.controller.GetTiles().Count(), 16);
}

TEST(Redeal, TotalColumns) {
  EXPECT_EQ(GameUtils::GetTotalColumn({T(0, 0, 0), T(0, 0, 1), T(2, 0, 0), T(0, 2, 0)}), 3);
  EXPECT_EQ(GameUtils::GetTotalColumn({}), 0);
}

}  // namespace
}  // namespace Mahjong::testing
