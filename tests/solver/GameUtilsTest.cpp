/*
 * Builds boards through GameUtils, re-deals them in mid-play, and checks the map data, the
 * controller's tiles and the undo stack against what stood there before. A typical re-deal test
 * fills a MapData, lays it out with GenMapSync, may take a pair off with Remove, calls ShuffleNow
 * and then compares. The map and the controller describe the same board, so a test that removes
 * tiles and compares the map afterwards cuts the map down as well. Deals draw from the shared
 * generators, and tests that need a repeatable run seed them first. Wins are confirmed by a solver
 * or a replay, not just by the returned flag.
 */
#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <algorithm>
#include <map>
#include <memory>

#include "BoardFixture.h"
#include "PlayBoards.h"
#include "board/Extensions.h"
#include "board/Utils.h"
#include "data/DataUtils.h"
#include "engine/core/Random.h"
#include "solver/BotController.h"
#include "solver/FlatBoard.h"
#include "solver/GameUtils.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong::testing {
namespace {

// With the shuffle flag off, the core build reports 0 deals and hands the map back untouched. It
// also leaves no tiles in the controller, so filling the board for play is the job of GenMapSync.
TEST(Build, WithoutShufflingTheStoredFacesStay) {
  PlayBoard p;
  MapData map = Pyramid();
  const MapData before = map;
  EXPECT_EQ(GameUtils::GenMapCore(map, p.controller, &p.board, &p.pool, false), 0);
  EXPECT_EQ(map.tiles, before.tiles);
  EXPECT_EQ(p.controller.GetTiles().Count(), 0);
  EXPECT_TRUE(p.pool.withView);
}

// The return value is the number of deals tried. 501 stands for giving up, so the solvability
// check on the map is what tells a late success from a failure.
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

  // In a tower the upper tile covers its only partner, so no deal can win and the count runs to
  // its end. Both tiles still carry one face, because the map keeps the last deal and is not
  // rolled back here.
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

// Counts how many tiles show each type. Comparing two such counts shows that a re-deal only moved
// faces about, without adding or losing one.
std::map<int, int> Faces(const TileController& c) {
  std::map<int, int> faces;
  for (const Tile* t : c.GetTiles()) ++faces[t->type];
  return faces;
}

// A re-deal may change which face lies where and nothing else. The three altered tiles give the
// comparison something to lose: a free flip tile, a covered one and a wrapped one with its flag
// set.
TEST(Redeal, KeepsPlacesKindsAndShownSides) {
  Utils::Rand().Seed(9);
  PlayBoard p;
  MapData map = Pyramid();
  map.tiles[0].blockerType = B::Flip;  // free corner
  map.tiles[5].blockerType = B::Flip;  // blocked in the middle
  map.tiles[13].blockerType = B::NormalWrap;
  map.tiles[13].unblockFlag = 1;
  GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, false);
  // Switched off by hand, so that the check at the end would notice a re-deal that turns the
  // display on as a side effect.
  p.controller.CanSeeFreeTile(false);
  struct Seen {
    TileData data;
    bool up;
  };
  // Keyed by grid place, since that is what identifies a tile across the re-deal; pointers and
  // list order are not relied on. The shown side is stored apart because it is read from the live
  // tile.
  std::map<std::tuple<int, int, int>, Seen> before;
  for (const Tile* t : p.controller.GetTiles())
    before[{t->gridX, t->gridY, t->gridL}] = {TileData(*t), t->IsUp()};
  const auto facesBefore = Faces(p.controller);

  GameUtils::ShuffleNow(map, p.controller);
  ASSERT_EQ(p.controller.GetTiles().Count(), 16);
  // The type is left out of this comparison on purpose, as it may differ at each place. Only the
  // totals per face have to agree, and they are compared after the loop.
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

// Tiles with an objective sit out the deal: the two rabbits must still show 10 and 11 at their
// places while the faces around them are dealt anew.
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

// A chameleon moves to a neighbour drawn at random when it is matched: a re-deal is won for the draws play
// will make, from the generator as the re-deal found it (and left it), along a line the board of play plays.
TEST(Redeal, AChameleonBoardIsWonForTheDrawsPlayWillMake) {
  MapData level = DataUtils::LoadMap(std::string(MAHJONG_SOURCE_RESOURCES) + "/DailyData/61.bytes");
  // Guards the premise. If the level file lost its chameleons, the rest would pass without testing
  // any draw.
  ASSERT_TRUE(std::any_of(level.tiles.begin(), level.tiles.end(),
                          [](const TileData& d) { return d.objectiveType == O::CharmeleonTile; }));
  ExactSolver solver(FlatState::MaxSlots, 16);
  for (std::uint64_t seed = 0; seed < 12; ++seed) {
    SCOPED_TRACE(seed);
    PlayBoard p;
    MapData map = level;
    GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, false);
    // Both generators are seeded, one for the deal and one for the draws of play. The copy has to
    // be taken before ShuffleNow, because it records the state from which play will draw.
    Utils::Rand().Seed(seed);
    Extensions::rng().Seed(seed);
    const Random drawsAhead = Extensions::rng();
    ASSERT_TRUE(GameUtils::ShuffleNow(map, p.controller).winnable);
    // Copies again, so that reading a number for the comparison does not advance the generator of
    // play itself.
    Random after = Extensions::rng(), expected = drawsAhead;
    EXPECT_EQ(after.NextUInt64(), expected.NextUInt64()) << "the re-deal draws nothing of play's";
    // The solver and the replay below both start from the same const copy, so the chameleons move
    // alike in both. A proof found with other draws could name moves that the replayed board does
    // not offer.
    const Proof proof = solver.Solve(
        ProofBoard{map.tiles.data(), int(map.tiles.size()), map.fenceDir, map.playMode, 0, &drawsAhead});
    ASSERT_EQ(proof.verdict, ProofVerdict::Solvable);
    EXPECT_TRUE(Replay(map.tiles, proof, map.playMode, map.fenceDir, &drawsAhead));
  }
}

// A tile of 4 × 4 nodes, twice the normal tile in each direction.
TileData Big(int x, int y, int l, int type) {
  return TileData(x, y, 4, 4, l, type, O::None, B::None, P::None, true, 0);
}

// In each case tiles[1] is the top of the tower, and tiles[2] and [3] are the pair matched
// beforehand. The first tower fills rows 4 and 5, so the nearest spot upwards is y = 6. The big
// one fills rows 18 to 21. A normal tile would fit below it at y = 16, but one four rows high
// would reach row 19 and overlap, so it goes to y = 14.
TEST(Redeal, SmallStuckBoardMovesItsHighestTileAndUndoPutsItBack) {
  // A tower of two, and one pair already matched: the top tile covers its only partner whatever the deal.
  struct Case {
    const char* name;
    std::vector<TileData> tiles;  // the tower, then the matched pair
    Vector3Int spot;
  };
  const Case cases[] = {
      {"the nearest free spot on the ground, upwards",
       {T(4, 4, 0, 1), T(4, 4, 1, 1), T(16, 16, 0, 3), T(0, 16, 0, 3)},
       {4, 6, 0}},
      {"big tiles at the top edge: the spot a normal tile would take below is too small",
       {Big(16, 18, 0, 1), Big(16, 18, 1, 1), T(0, 0, 0, 3), T(4, 0, 0, 3)},
       {16, 14, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayBoard p;
    MapData map;
    map.tiles = c.tiles;
    const TileData top = c.tiles[1];
    GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, false);
    // Puts one entry on the undo stack, which the re-deal needs in order to record its move there.
    p.controller.Remove(p.controller.FindTileAt(c.tiles[2].gridX, c.tiles[2].gridY, 0),
                        p.controller.FindTileAt(c.tiles[3].gridX, c.tiles[3].gridY, 0), true);
    ASSERT_EQ(p.controller.RemoveTiles().Count(), 1);

    const GameUtils::Redeal redeal = GameUtils::ShuffleNow(map, p.controller);
    EXPECT_TRUE(redeal.winnable);
    EXPECT_LT(redeal.deals, 5) << "proven stuck whatever the deal: the move comes before any deal";
    ASSERT_EQ(p.controller.GetTiles().Count(), 2);
    EXPECT_EQ(p.controller.FindTileAt(top.gridX, top.gridY, top.gridL), nullptr) << "it left its place";
    EXPECT_NE(p.controller.FindTileAt(c.spot.x, c.spot.y, c.spot.z), nullptr);
    EXPECT_TRUE(SolvableAsDealt(map));
    for (const Tile* t : p.controller.GetTiles()) EXPECT_TRUE(t->HasView());
    // The move is attached to the top undo entry, so a single Undo must return two tiles and also
    // put the moved one back on its tower.
    ASSERT_TRUE(p.controller.RemoveTiles().Peek().replace.has_value());

    std::vector<Tile*> restored;
    ASSERT_TRUE(p.controller.Undo(restored));
    EXPECT_NE(p.controller.FindTileAt(top.gridX, top.gridY, top.gridL), nullptr) << "undo moves it back";
    EXPECT_EQ(p.controller.FindTileAt(c.spot.x, c.spot.y, c.spot.z), nullptr);
    EXPECT_EQ(restored.size(), 2u);
  }
}

TEST(Redeal, NoSpotOnTheGroundLeavesTheBoardAsItWas) {
  // A tower on a board one tile wide: stuck in every deal, and no tile can move to the ground.
  struct NarrowBoard {
    std::vector<std::string> log;
    BoardController board{2, 2, 6};
    PoolController pool{true, false};
    TileController controller{board, pool};
    // The members are declared in the order they depend on each other: the controller is built
    // from the board and the pool, and the views write to the log. The factory captures this, so
    // the object must stay where it was constructed.
    NarrowBoard() {
      pool.viewFactory = [this] { return std::make_unique<RecordingView>(&log); };
    }
  } p;
  MapData map;
  map.tiles = {T(0, 0, 0, 1), T(0, 0, 1, 1), T(0, 0, 2, 2), T(0, 0, 3, 2)};
  GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, false);
  p.controller.Remove(p.controller.FindTileAt(0, 0, 3), p.controller.FindTileAt(0, 0, 2), true);
  // Drops the matched pair from the map too, so that it lists just the two tiles still on the
  // board.
  map.tiles.resize(2);
  const MapData before = map;

  // The default logger is global, so it is swapped only around the call. The check in between is
  // an EXPECT because a failing ASSERT would return early and leave the ring buffer installed for
  // later tests.
  const auto logged = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  const auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("redeal", logged));
  EXPECT_FALSE(GameUtils::ShuffleNow(map, p.controller).winnable);
  spdlog::set_default_logger(previous);
  const std::vector<std::string> lines = logged->last_formatted();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("re-deal failed") != std::string::npos;
  }));
  EXPECT_EQ(map.tiles, before.tiles);
  ASSERT_EQ(p.controller.GetTiles().Count(), 2);
  for (const TileData& d : before.tiles) {
    const Tile* t = p.controller.FindTileAt(d.gridX, d.gridY, d.gridL);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TileData(*t), d);
    EXPECT_TRUE(t->HasView());
  }
  EXPECT_TRUE(p.controller.isSupportUndo);
  ASSERT_EQ(p.controller.RemoveTiles().Count(), 1) << "the undo stack is kept";
  EXPECT_FALSE(p.controller.RemoveTiles().Peek().replace.has_value());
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
  // Five towers count once each and the six single tiles add six, which makes 11 columns. The test
  // is about boards above nine, so any change to the tiles must keep it there.
  ASSERT_GT(GameUtils::GetTotalColumn(map.tiles), 9);
  // Stacks of two faces that only each other could match: every deal leaves some stack stuck unless the
  // lower tiles get partners elsewhere; the board may or may not be solvable, but nothing ever moves.
  GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, false);
  const GameUtils::Redeal redeal = GameUtils::ShuffleNow(map, p.controller);
  EXPECT_LE(redeal.deals, 500);
  EXPECT_TRUE(redeal.winnable);
  EXPECT_TRUE(SolvableAsDealt(map));
  for (const TileData& d : map.tiles) EXPECT_TRUE(d.gridL == 0 || d.gridX % 4 == 0);
  EXPECT_EQ(p.controller.GetTiles().Count(), 16);
}

// Two Flip pandas showing opposite sides never both show their faces, and a face without a partner: no deal
// wins, so the re-deal says so and leaves the board as it was, undo stack and all.
TEST(Redeal, NoArrangementWinsAndTheBoardStays) {
  PlayBoard p;
  MapData map;
  map.playMode = PlayMode::Collect;
  map.tiles = {T(0, 0, 0, 1, O::PandaTile, B::Flip),
               T(8, 0, 0, 1, O::PandaTile, B::Flip, P::None, false),
               T(0, 4, 0, 2),
               T(4, 4, 0, 3),
               T(8, 4, 0, 3),
               T(12, 8, 0, 4),
               T(16, 8, 0, 4)};
  GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, false);
  p.controller.Remove(p.controller.FindTileAt(12, 8, 0), p.controller.FindTileAt(16, 8, 0), true);
  // What remains is the two pandas, a lone 2 and a pair of 3s.
  map.tiles.resize(5);
  std::vector<TileData> before;
  for (const Tile* t : p.controller.GetTiles()) before.push_back(TileData(*t));
  EXPECT_EQ(GameUtils::AnyArrangementWins(p.controller, map), ProofVerdict::Unsolvable);
  const GameUtils::Redeal redeal = GameUtils::ShuffleNow(map, p.controller);
  EXPECT_FALSE(redeal.winnable);
  // Compared as lists, so the controller must keep its tiles in the same order as well as at the
  // same places.
  std::vector<TileData> after;
  for (const Tile* t : p.controller.GetTiles()) after.push_back(TileData(*t));
  EXPECT_EQ(after, before);
  EXPECT_EQ(p.controller.RemoveTiles().Count(), 1);
  for (const Tile* t : p.controller.GetTiles()) EXPECT_TRUE(t->HasView());

  // Pandas without the blocker, under two tiles whatever their faces: some deal frees them.
  MapData open;
  // The two covering tiles hold 2 and 3 and cannot pair as stored. Since the pandas keep their own
  // faces, a win needs a deal that gives both covers the same one.
  open.playMode = PlayMode::Collect;
  open.tiles = {T(0, 0, 0, 1, O::PandaTile), T(8, 0, 0, 1, O::PandaTile), T(0, 0, 1, 2), T(8, 0, 1, 3)};
  PlayBoard q;
  GameUtils::GenMapSync(open, q.controller, &q.board, &q.pool, false, false);
  EXPECT_EQ(GameUtils::AnyArrangementWins(q.controller, open), ProofVerdict::Solvable);
  const GameUtils::Redeal dealt = GameUtils::ShuffleNow(open, q.controller);
  EXPECT_TRUE(dealt.winnable);
  EXPECT_EQ(q.controller.FindTileAt(0, 0, 1)->type, q.controller.FindTileAt(8, 0, 1)->type);
}

// A lightning tile pairs with nothing: the dealer gives it no face, so every dealt face has its partner.
TEST(Redeal, TheLightningTileGetsNoFace) {
  // 77 and 78 are marks that must survive all twenty deals. Each occurs once, so the lightning
  // tiles are left out of the count below, where every face has to come up even.
  MapData map = Pyramid();
  map.tiles[3].powerupType = P::Lightning;
  map.tiles[3].type = 77;
  map.tiles[8].powerupType = P::Lightning;
  map.tiles[8].type = 78;
  for (int round = 0; round < 20; ++round) {
    Utils::Rand().Seed(std::uint64_t(round));
    ShuffleUtils::ShuffleTileType(map.tiles.data(), int(map.tiles.size()), Config::MaxTileType);
    EXPECT_EQ(map.tiles[3].type, 77);
    EXPECT_EQ(map.tiles[8].type, 78);
    std::map<int, int> faces;
    for (const TileData& d : map.tiles)
      if (d.powerupType == P::None) ++faces[d.type];
    for (const auto& [face, count] : faces) EXPECT_EQ(count % 2, 0) << "face " << face;
  }
}

// Tiles stacked on one place count once: (0, 0) on two layers, (2, 0) and (0, 2) give 3.
TEST(Redeal, TotalColumns) {
  EXPECT_EQ(GameUtils::GetTotalColumn({T(0, 0, 0), T(0, 0, 1), T(2, 0, 0), T(0, 2, 0)}), 3);
  EXPECT_EQ(GameUtils::GetTotalColumn({}), 0);
}

}  // namespace
}  // namespace Mahjong::testing
