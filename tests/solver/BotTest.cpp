/*
 * Checks which moves the solver's bot makes on small hand-made boards and on seeded random ones,
 * and what each move does to the tiles left. PlaySmart reports every move through onMove, and
 * Trace turns those reports into text lines that can be compared. Tests that call FindMatchedTiles
 * or FindMove themselves must first fill availableTiles with the tiles that can be chosen,
 * normally from the last tile to the first, since that order decides between equal pairs. The two
 * random tests play a quick way of choosing moves against a slower one and demand identical
 * results.
 */
#include <gtest/gtest.h>
#include <set>

#include "BoardFixture.h"
#include "board/Extensions.h"
#include "solver/BotController.h"

namespace Mahjong::testing {
namespace {

// The expected moves in the tests are written in this exact format, x, y and layer without spaces,
// so a change here breaks their literals.
std::string Str(const BotMove::Place& p) {
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.l) + ")";
}

// The moves of one smart play, as "a b kind sd..." lines; incremental off: the candidates are collected
// from the whole board every move.
std::vector<std::string> Trace(TestBoard& b, bool& cleared, bool incremental = true) {
  BotController bot;
  bot.incrementalCandidates = incremental;
  std::vector<std::string> moves;
  bot.onMove = [&](const BotMove& m) {
    std::string line = Str(m.a) + " " + Str(m.b) + (m.thaw ? " thaw" : " match");
    // Tiles that leave by themselves are added to the line of the move that freed them, so a whole
    // chain still counts as one move.
    for (const auto& p : m.selfDestructed) line += " " + Str(p);
    moves.push_back(line);
  };
  // The play changes the caller's board in place, which lets a test inspect what is left
  // afterwards.
  cleared = bot.PlaySmart(b.controller);
  return moves;
}

TEST(Bot, WonAndStuckBoards) {
  BotController bot;
  // An empty board is already won. PlayDump reports one more than the moves it made, so zero moves
  // give 1, and a play that gets stuck gives -1.
  TestBoard won({});
  int move = 0;
  EXPECT_TRUE(bot.PlaySmart(won.controller));
  EXPECT_TRUE(bot.PlayDump(won.controller, move));
  EXPECT_EQ(move, 1);

  TestBoard stuck({T(0, 0, 0, 1), T(4, 0, 0, 2)});
  EXPECT_FALSE(bot.PlaySmart(stuck.controller));
  EXPECT_FALSE(bot.PlayDump(stuck.controller, move));
  EXPECT_EQ(move, -1);

  TestBoard two({T(0, 0, 0, 1), T(4, 0, 0, 1), T(8, 0, 0, 2), T(12, 0, 0, 2)});
  EXPECT_TRUE(bot.PlayDump(two.controller, move));
  EXPECT_EQ(move, 3) << "two moves, plus one";
}

TEST(Bot, PairPreferences) {
  struct Case {
    const char* name;
    std::vector<TileData> tiles;
    std::string first;
  };
  // Tiles lie in one row with gaps, so none blocks another and only the preference decides. The
  // rabbits have faces 2 and 3, and so do the frozen tiles, which shows that those pairs form
  // without equal faces. The later tile is named first because candidates are collected from the
  // end of the list.
  const Case cases[] = {
      {"rabbits before a plain pair",
       {T(0, 0, 0, 1), T(4, 0, 0, 1), T(8, 0, 0, 2, O::RabbitTile), T(12, 0, 0, 3, O::RabbitTile)},
       "(12,0,0) (8,0,0) match"},
      {"frozen before plain",
       {T(0, 0, 0, 1), T(4, 0, 0, 1), T(8, 0, 0, 2, O::None, B::Frozen), T(12, 0, 0, 3, O::None, B::Frozen)},
       "(12,0,0) (8,0,0) thaw"},
      {"hidden before plain",
       {T(0, 0, 0, 2, O::None, B::Hidden), T(4, 0, 0, 1), T(8, 0, 0, 1), T(12, 0, 0, 2)},
       "(12,0,0) (0,0,0) match"},
      // Candidates from the last tile: B2 A2 B1 A1; the pairs found are (B2,B1) then (A2,A1).
      {"of plain pairs the last found",
       {T(0, 0, 0, 1), T(4, 0, 0, 2), T(8, 0, 0, 1), T(12, 0, 0, 2)},
       "(8,0,0) (0,0,0) match"},
      {"of objective pairs the first found",
       {T(0, 0, 0, 1, O::RabbitTile), T(4, 0, 0, 1, O::ElephantTile), T(8, 0, 0, 1, O::RabbitTile),
        T(12, 0, 0, 1, O::ElephantTile)},
       "(12,0,0) (4,0,0) match"},
      {"a chameleon pair is an objective pair",
       {T(0, 0, 0, 1, O::None, B::Frozen), T(4, 0, 0, 1, O::None, B::Frozen),
        T(8, 0, 0, 5, O::CharmeleonTile), T(12, 0, 0, 5)},
       "(12,0,0) (8,0,0) match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard b(c.tiles);
    bool cleared;
    const auto moves = Trace(b, cleared);
    // Stops the case here when no move was made, since the next line reads the first one.
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0], c.first);
  }
}

TEST(Bot, ThawIsAMoveWithoutAFlip) {
  TestBoard b({T(0, 0, 0, 1), T(4, 0, 0, 1), T(8, 0, 0, 2, O::None, B::Frozen),
               T(12, 0, 0, 3, O::None, B::Frozen), T(16, 0, 0, 4, O::None, B::Flip, P::None, false)});
  ASSERT_TRUE(b.At(16, 0, 0)->IsUp()) << "the build turned it up";
  BotController bot;
  // FindMatchedTiles chooses from this list, so it is filled by hand, last tile first, in the
  // order the expected pairs assume.
  bot.availableTiles.Clear();
  for (int i = b.controller.GetTiles().Count() - 1; i >= 0; --i)
    if (Tile* t = b.controller.GetTiles()[i]; t->CanChoose()) bot.availableTiles.Add(t);
  // The plain pair of face 1 is open too, but the frozen pair is taken first; the checks below see
  // the board after that single thaw.
  ASSERT_TRUE(bot.FindMatchedTiles(b.controller, false));
  EXPECT_EQ(b.controller.GetTiles().Count(), 5) << "thawed tiles stay";
  EXPECT_EQ(b.At(8, 0, 0)->blockerType, B::None);
  EXPECT_TRUE(b.At(16, 0, 0)->IsUp()) << "no flip after a thaw";

  // Play goes on from the thawed board. The pair of face 1 can go, but faces 2, 3 and 4 are then
  // left with one tile each.
  int move = 0;
  EXPECT_FALSE(bot.PlayDump(b.controller, move)) << "the flip tile has no partner";
  // Here both frozen tiles have face 2, so once thawed they can also be matched. The thaw counts
  // as a move of its own, which makes two moves and a result of 3.
  TestBoard again({T(8, 0, 0, 2, O::None, B::Frozen), T(12, 0, 0, 2, O::None, B::Frozen)});
  EXPECT_TRUE(bot.PlayDump(again.controller, move));
  EXPECT_EQ(move, 3) << "thaw, then the match";
}

TEST(Bot, FlipBlockerGivenAfterBuildingTurnsAfterAMatch) {
  TestBoard b({T(0, 0, 0, 1), T(4, 0, 0, 1), T(8, 0, 0, 5)});
  Tile* flip = b.At(8, 0, 0);
  // Set after the build, so the tile starts face up and the first match is what turns it down.
  flip->blockerType = B::Flip;
  BotController bot;
  std::vector<bool> upAfterMove;
  bot.onMove = [&](const BotMove&) { upAfterMove.push_back(flip->IsUp()); };
  EXPECT_FALSE(bot.PlaySmart(b.controller)) << "the flip tile has no partner";
  // One entry, because only one match is possible. It is false because onMove runs after the flip,
  // so a listener sees the board as the move left it.
  EXPECT_EQ(upAfterMove, std::vector<bool>{false});
}

TEST(Bot, SelfDestructionChainsInsideOneMove) {
  // X covers panda P1; P1 blocks panda P2 (whose left side is held by L); X's partner lies apart.
  TestBoard b({T(0, 4, 0, 7), T(2, 4, 0, 0, O::PandaTile), T(4, 4, 0, 0, O::PandaTile), T(4, 4, 1, 3),
               T(12, 0, 0, 3), T(16, 0, 0, 7)},
              PlayMode::Classic);
  bool cleared;
  const auto moves = Trace(b, cleared);
  ASSERT_GE(moves.size(), 1u);
  // Matching the 3s uncovers the panda at (4,4,0), and its leaving frees the one at (2,4,0), all
  // in one line. The two 7s remain, and a later match clears them.
  EXPECT_EQ(moves[0], "(12,0,0) (4,4,1) match (4,4,0) (2,4,0)");
  EXPECT_TRUE(cleared);
}

TEST(Bot, ChameleonPassesAndCarriesTheObjective) {
  // The chameleon (face 5) pairs with a 5; its plain neighbour (face 6) becomes the chameleon.
  TestBoard b({T(2, 4, 0, 6), T(4, 4, 0, 5, O::CharmeleonTile), T(14, 0, 0, 5), T(18, 10, 0, 6)},
              PlayMode::Collect);
  Tile* neighbour = b.At(2, 4, 0);
  BotController bot;
  Tile *t1, *t2;
  // Only confirms that a move exists; the board is played by FindMatchedTiles further down.
  ASSERT_TRUE(bot.FindSmart(b.controller, t1, t2));
  bot.availableTiles.Clear();
  for (int i = b.controller.GetTiles().Count() - 1; i >= 0; --i)
    if (Tile* t = b.controller.GetTiles()[i]; t->CanChoose()) bot.availableTiles.Add(t);
  ASSERT_TRUE(bot.FindMatchedTiles(b.controller, false));
  EXPECT_EQ(neighbour->objectiveType, O::CharmeleonTile);
  // The neighbour takes over the objective but keeps its own face, so it can still pair with the 6
  // at (18,10,0).
  EXPECT_EQ(neighbour->type, 6);
  // The objective moved to another tile rather than being finished, so the count stays at 1.
  EXPECT_EQ(b.controller.objectiveTileNb, 1);
  EXPECT_TRUE(bot.PlaySmart(b.controller)) << "the new chameleon pairs by its face";
}

// Elsewhere a frozen pair is preferred to a plain one. Here the plain pair beside the fence must
// go first and no thaw line may appear, because these frozen tiles are ostriches.
TEST(Bot, OstrichesNeverPairBehindAFence) {
  TestBoard b({Fence(8, 8, 0), T(6, 8, 0, 1), T(12, 8, 0, 1), T(0, 0, 0, 2, O::OstrichTile, B::Frozen),
               T(4, 0, 0, 3, O::OstrichTile, B::Frozen)},
              PlayMode::Collect, Direction::Top);
  bool cleared;
  const auto moves = Trace(b, cleared);
  // Not thawed as a pair: they leave by themselves when the fence opens, in list order.
  EXPECT_EQ(moves, std::vector<std::string>{"(12,8,0) (6,8,0) match (0,0,0) (4,0,0)"});
  EXPECT_TRUE(cleared);
}

TEST(Bot, FindSmartLeavesTheBoardAlone) {
  TestBoard b({T(0, 0, 0, 1), T(4, 0, 0, 1)});
  BotController bot;
  Tile *t1, *t2;
  // FindSmart gathers its own candidates, so nothing is filled in beforehand. The first tile it
  // returns is the later one in the list.
  ASSERT_TRUE(bot.FindSmart(b.controller, t1, t2));
  EXPECT_EQ(t1, b.At(4, 0, 0));
  EXPECT_EQ(t2, b.At(0, 0, 0));
  EXPECT_EQ(b.controller.GetTiles().Count(), 2);
  TestBoard none({T(0, 0, 0, 1), T(4, 0, 0, 2)});
  // Both pointers still refer to tiles of the first board at this point; a failed search must set
  // them to null rather than leave them.
  EXPECT_FALSE(bot.FindSmart(none.controller, t1, t2));
  EXPECT_EQ(t1, nullptr);
  EXPECT_EQ(t2, nullptr);
}

TEST(Bot, FindSmartMoveIsTheMovePlaySmartMakes) {
  // The first pair found is the plain one; the solver takes the objective pair first. A player that
  // follows the solver's plan must get its move, or it can walk into a board no deal mends.
  TestBoard b({T(0, 0, 0, 9, O::RabbitTile), T(4, 0, 0, 9, O::RabbitTile), T(8, 0, 0, 1), T(12, 0, 0, 1)});
  BotController bot;
  Tile *t1, *t2;
  ASSERT_TRUE(bot.FindSmart(b.controller, t1, t2));
  // FindSmart stops at the plain pair of face 1, while FindSmartMove below must return the
  // rabbits.
  EXPECT_EQ(t1->objectiveType, O::None);
  ASSERT_TRUE(bot.FindSmartMove(b.controller, t1, t2));
  EXPECT_EQ(b.controller.GetTiles().Count(), 4);  // nothing played
  std::vector<BotMove> played;
  bot.onMove = [&played](const BotMove& m) { played.push_back(m); };
  ASSERT_TRUE(bot.PlaySmart(b.controller));
  ASSERT_FALSE(played.empty());
  // Sets ignore which tile of the pair is named first. The x position is enough to identify a
  // tile, as all four lie in one row.
  const std::set<int> chosen{t1->gridX, t2->gridX}, first{played[0].a.x, played[0].b.x};
  EXPECT_EQ(chosen, first);
  EXPECT_EQ(chosen, (std::set<int>{0, 4}));
  TestBoard none({T(0, 0, 0, 1), T(4, 0, 0, 2)});
  EXPECT_FALSE(bot.FindSmartMove(none.controller, t1, t2));
  EXPECT_EQ(t1, nullptr);
  EXPECT_EQ(t2, nullptr);
}

}  // namespace
}  // namespace Mahjong::testing

namespace Mahjong::testing {
namespace {

TEST(Bot, FastMoveChoiceEqualsTheFullPairScan) {
  // A fixed seed gives the same boards on every run, so a failing round number can be reproduced.
  Random random(77);
  const O objectives[] = {O::None,       O::None,       O::None,           O::None,      O::None,
                          O::RabbitTile, O::BeaverTile, O::CharmeleonTile, O::PandaTile, O::OstrichTile};
  const B blockers[] = {B::None, B::None, B::None, B::None, B::Frozen, B::Hidden, B::NormalWrap, B::Flip};
  int compared = 0;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::vector<TileData> tiles;
    if (round % 4 == 0) tiles.push_back(Fence(16, 16, 0));
    // Two to seven faces: few faces give many competing pairs, more faces give boards that get
    // stuck sooner.
    const int faces = 2 + round % 6;
    for (int y = 0; y < 16; y += 2)
      for (int x = 0; x < 16; x += 4)
        if (random.Next(3) > 0)
          tiles.push_back(T(x, y, 0, random.Next(faces), objectives[random.Next(10)],
                            blockers[random.Next(8)], random.Next(12) == 0 ? P::Lightning : P::None));
    TestBoard b(tiles);
    BotController bot;
    for (int move = 0; move < 30; ++move) {
      // Refilled before every move, because the move played at the end of the loop changes which
      // tiles can be chosen.
      bot.availableTiles.Clear();
      const auto& list = b.controller.GetTiles();
      for (int i = list.Count() - 1; i >= 0; --i)
        if (Tile* t = list[i]; t->CanChoose()) bot.availableTiles.Add(t);
      // In odd rounds the order is mixed, so both searches must agree for any order of candidates
      // and not just the usual last to first.
      if (round % 2) bot.availableTiles.Shuffle();
      // Runs once before both searches, so they work from the same prepared state.
      bot.Prepare(b.controller);
      int a1 = -1, b1 = -1, a2 = -1, b2 = -1;
      const bool fast = bot.FindMove(a1, b1);
      ASSERT_EQ(fast, bot.FindMoveByScan(a2, b2));
      // With no move there is no pair to compare, and the round ends once both searches have
      // agreed on that.
      if (!fast) break;
      ASSERT_EQ(a1, a2);
      ASSERT_EQ(b1, b2);
      ++compared;
      // Plays a move so that the next comparison sees a changed board.
      if (!bot.FindMatchedTiles(b.controller, false)) break;
    }
  }
  // Keeps the test from passing on boards that offer hardly any moves to compare.
  EXPECT_GT(compared, 1000);
}

// The smart play keeps its candidates from move to move: on random boards of three layers with every kind
// of objective, blocker and power-up, a fence on some, it makes the moves of the play that collects the
// candidates from the whole board before every move, and leaves the same board.
TEST(Bot, KeptCandidatesPlayAsCollectingEveryMove) {
  Random random(2024);
  const O objectives[] = {O::None,       O::None,       O::None,           O::None,      O::None,
                          O::RabbitTile, O::BeaverTile, O::CharmeleonTile, O::PandaTile, O::OstrichTile,
                          O::MonkeyTile, O::LionTile,   O::PenguinTile};
  const B blockers[] = {B::None,   B::None,   B::None,       B::None,         B::None,
                        B::Frozen, B::Hidden, B::NormalWrap, B::UpgradedWrap, B::Flip};
  const P powerups[] = {P::Lightning, P::Guide};
  int moves = 0, cleared = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<TileData> tiles;
    // Faces go in pairs and most tiles are plain, so that many plays run long and some clear the board.
    const int faces = 2 + round % 7;
    // Even rounds have no special tiles at all; in odd rounds about one tile in three may get an
    // objective, blocker or power-up.
    const bool plain = round % 2 == 0;
    // Each layer is inset by one unit, half a tile, so an upper tile can rest on up to four below
    // it.
    for (int l = 0; l < 3; ++l)
      for (int y = l; y + 2 <= 16 - l; y += 2)
        for (int x = l; x + 2 <= 16 - l; x += 2)
          if (random.Next(4) > 0) {
            const bool special = !plain && random.Next(3) == 0;
            tiles.push_back(T(x, y, l, int(tiles.size() / 2) % faces,
                              special ? objectives[random.Next(13)] : O::None,
                              special ? blockers[random.Next(10)] : B::None,
                              special && random.Next(5) == 0 ? powerups[random.Next(2)] : P::None,
                              !special || random.Next(8) != 0));
          }
    // Faces were dealt two at a time, so dropping an unpaired last tile leaves an even number of
    // every face.
    if (tiles.size() % 2) tiles.pop_back();
    // A Fisher-Yates shuffle of the faces alone: objectives and blockers stay in place, and every
    // face keeps its even count. The fence is added afterwards so that it takes no part in this.
    for (size_t i = tiles.size(); i > 1; --i)
      std::swap(tiles[i - 1].type, tiles[size_t(random.Next(int(i)))].type);
    if (round % 3 == 0) tiles.push_back(Fence(16, 18, 0));
    TestBoard kept(tiles), collected(tiles);
    bool keptCleared = false, collectedCleared = false;
    // Both plays draw from the same shared generator, so it is seeded again before each one.
    // Otherwise the second play could pick another chameleon and differ for no fault of the
    // candidates.
    Extensions::rng().Seed(std::uint64_t(round));  // the chameleon's pick
    const auto keptMoves = Trace(kept, keptCleared);
    Extensions::rng().Seed(std::uint64_t(round));
    const auto collectedMoves = Trace(collected, collectedCleared, false);
    ASSERT_EQ(keptMoves, collectedMoves);
    ASSERT_EQ(keptCleared, collectedCleared);
    const auto& a = kept.controller.GetTiles();
    const auto& b = collected.controller.GetTiles();
    ASSERT_EQ(a.Count(), b.Count());
    // Compares the tiles left position by position, so the order of the list has to match too, not
    // just its contents.
    for (int i = 0; i < a.Count(); ++i) {
      auto state = [](const Tile* t) { return t->Log().substr(t->Log().find('|')); };  // not the id
      EXPECT_EQ(state(a[i]), state(b[i]));
      EXPECT_EQ(a[i]->IsUp(), b[i]->IsUp());
    }
    moves += int(keptMoves.size());
    cleared += keptCleared;
  }
  // Long plays, and both ends.
  EXPECT_GT(moves, 3000);
  // Of the 300 boards, 6 to 294 must be cleared, so both winning plays and stuck ones are sure to
  // be compared.
  EXPECT_GT(cleared, 5);
  EXPECT_LT(cleared, 295);
}

}  // namespace
}  // namespace Mahjong::testing
