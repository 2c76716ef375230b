// The flat board against the object board, move for move: random boards with every kind, played the smart
// and the dump way from the same seeds, must give the same moves, the same board after every move, the same
// outcome and leave the generators in the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <tuple>

#include "BoardFixture.h"
#include "FlatCompare.h"
#include "board/Extensions.h"
#include "board/Utils.h"
#include "solver/FlatBot.h"
#include "solver/FlatDeal.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong::testing {
namespace {

// A random level: up to six layers of normal and big tiles at random places (no two on one node and layer),
// a fence now and then, and every objective, blocker and power-up kind.
struct RandomLevel {
  std::vector<TileData> tiles;
  Direction fenceDir = Direction::Left;
  PlayMode mode = PlayMode::Classic;
};

RandomLevel MakeLevel(Random& r) {
  RandomLevel level;
  std::set<std::tuple<int, int, int>> used;
  auto free = [&](int x, int y, int l, int size, int layers) {
    for (int k = l; k < l + layers; ++k)
      for (int j = y; j < y + size; ++j)
        for (int i = x; i < x + size; ++i)
          if (used.count({i, j, k})) return false;
    return true;
  };
  auto take = [&](int x, int y, int l, int size, int layers) {
    for (int k = l; k < l + layers; ++k)
      for (int j = y; j < y + size; ++j)
        for (int i = x; i < x + size; ++i) used.insert({i, j, k});
  };
  const int layers = 1 + r.Next(6);
  const int width = 6 + r.Next(15), height = 6 + r.Next(17);
  const int faces = r.Next(4) == 0 ? 120 : 2 + r.Next(12);  // now and then faces past the move tables
  const int kinds = r.Next(3);                              // 0: plain boards, 1: a few kinds, 2: many
  const bool fence = r.Next(4) == 0;
  level.fenceDir = Direction(r.Next(4));
  level.mode = r.Next(2) ? PlayMode::Collect : PlayMode::Classic;
  std::vector<TileData> tiles;
  int fenceLayer = fence ? r.Next(std::max(1, layers - 1)) : -1;
  for (int l = 0; l < layers; ++l) {
    if (l == fenceLayer) {
      for (int attempt = 0; attempt < 20; ++attempt) {
        const int x = r.Next(std::max(1, width - 3)), y = r.Next(std::max(1, height - 3));
        if (x + 4 > 20 || y + 4 > 22 || !free(x, y, l, 4, 2)) continue;
        take(x, y, l, 4, 2);
        tiles.push_back(Fence(x, y, l));
        break;
      }
    }
    const int count = 4 + r.Next(40);
    for (int k = 0; k < count; ++k) {
      const int size = r.Next(12) == 0 ? 4 : 2;
      const int x = r.Next(std::max(1, width - size + 1)), y = r.Next(std::max(1, height - size + 1));
      if (x + size > 20 || y + size > 22 || !free(x, y, l, size, 1)) continue;
      take(x, y, l, size, 1);
      TileData d(x, y, size, size, l, r.Next(faces), O::None, B::None, P::None, r.Next(8) != 0, 0);
      const int chance = kinds == 0 ? 0 : kinds == 1 ? 8 : 3;
      if (chance && r.Next(chance) == 0) d.objectiveType = ObjectiveType(r.Next(9));  // Panda … Beaver
      if (chance && r.Next(chance) == 0) d.blockerType = BlockerType(r.Next(5));
      if (chance && r.Next(chance * 3) == 0) d.powerupType = PowerupType(r.Next(4));
      if (kinds == 0) d.isUp = true;
      tiles.push_back(d);
    }
  }
  level.tiles = tiles;
  return level;
}

struct Outcome {
  bool won = false;
  int move = 0;
  std::vector<std::string> moves;
  std::vector<BoardSnapshot> after;
  std::uint64_t deal = 0, shuffle = 0;  // the generators' next draws
};

Outcome PlayObject(const RandomLevel& level, std::uint64_t seed, bool dump) {
  TestBoard b(level.tiles, level.mode, level.fenceDir);
  Extensions::rng().Seed(seed);
  Utils::Rand().Seed(seed + 1);
  Outcome out;
  BotController bot;
  bot.onMove = [&](const BotMove& m) {
    out.moves.push_back(MoveText(m));
    out.after.push_back(Snapshot(b.controller));
  };
  out.won = dump ? bot.PlayDump(b.controller, out.move) : bot.PlaySmart(b.controller);
  out.after.push_back(Snapshot(b.controller));
  out.deal = Utils::Rand().NextUInt64();
  out.shuffle = Extensions::rng().NextUInt64();
  return out;
}

Outcome PlayFlat(const RandomLevel& level, std::uint64_t seed, bool dump) {
  FlatLayout layout;
  layout.Build(level.tiles.data(), int(level.tiles.size()), level.fenceDir, level.mode);
  FlatBoard board(layout);
  Extensions::rng().Seed(seed);
  Utils::Rand().Seed(seed + 1);
  Outcome out;
  FlatBot bot;
  bot.onMove = [&](const BotMove& m) {
    out.moves.push_back(MoveText(m));
    out.after.push_back(Snapshot(board));
  };
  out.won = dump ? bot.PlayDump(board, out.move) : bot.PlaySmart(board);
  out.after.push_back(Snapshot(board));
  out.deal = Utils::Rand().NextUInt64();
  out.shuffle = Extensions::rng().NextUInt64();
  return out;
}

void ExpectSame(const Outcome& object, const Outcome& flat, const std::string& what) {
  ASSERT_EQ(object.moves.size(), flat.moves.size()) << what;
  for (size_t i = 0; i < object.moves.size(); ++i) {
    ASSERT_EQ(object.moves[i], flat.moves[i]) << what << " move " << i;
    ASSERT_EQ(object.after[i], flat.after[i]) << what << " after move " << i;
  }
  EXPECT_EQ(object.after.back(), flat.after.back()) << what;
  EXPECT_EQ(object.won, flat.won) << what;
  EXPECT_EQ(object.move, flat.move) << what;
  EXPECT_EQ(object.deal, flat.deal) << what;
  EXPECT_EQ(object.shuffle, flat.shuffle) << what;
}

TEST(FlatBoard, SameMovesAsTheObjectBoardOnRandomBoards) {
  Random r(20261225);
  int boards = 0, kinds = 0, fences = 0, wins = 0, moves = 0, thaws = 0, chains = 0;
  for (; boards < 10000; ++boards) {
    const RandomLevel level = MakeLevel(r);
    for (const TileData& d : level.tiles) {
      kinds += d.objectiveType != O::None || d.blockerType != B::None || d.powerupType != P::None;
      fences += d.objectiveType == O::FenceTile;
    }
    const std::uint64_t seed = r.NextUInt64();
    for (const bool dump : {false, true}) {
      const Outcome object = PlayObject(level, seed, dump);
      const Outcome flat = PlayFlat(level, seed, dump);
      wins += object.won;
      moves += int(object.moves.size());
      for (const std::string& m : object.moves) {
        thaws += m.find("thaw") != std::string::npos;
        chains += std::count(m.begin(), m.end(), '(') > 2;
      }
      ExpectSame(object, flat, "board " + std::to_string(boards) + (dump ? " dump" : " smart"));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  EXPECT_GT(moves, 100000);
  EXPECT_GT(thaws, 1000);
  EXPECT_GT(chains, 1000) << "moves that set off self-destructions";
  EXPECT_GT(kinds, 10000);
  EXPECT_GT(fences, 1000);
  EXPECT_GT(wins, 1000);
}

// Untraced, the smart player takes the plain boards' own play (per-face lists, the scan when a face has
// too many choosable tiles for its list): the same outcome and the same board at the end as the object
// board's bot. Few faces make long lists; more than 64 faces leave the plain play out.
TEST(FlatBot, PlainPlayEndsAsTheObjectBoard) {
  Random r(777);
  int plain = 0, crowded = 0, wins = 0;
  for (int boards = 0; plain < 1500 && boards < 20000; ++boards) {
    RandomLevel level = MakeLevel(r);
    const bool kinds = std::any_of(level.tiles.begin(), level.tiles.end(), [](const TileData& d) {
      return d.objectiveType != O::None || d.blockerType != B::None || d.powerupType != P::None;
    });
    if (kinds) continue;
    level.mode = PlayMode::Classic;
    const std::uint64_t seed = r.NextUInt64();
    const Outcome object = PlayObject(level, seed, false);
    FlatLayout layout;
    layout.Build(level.tiles.data(), int(level.tiles.size()), level.fenceDir, level.mode);
    FlatBoard board(layout);
    FlatBot bot;
    const bool won = bot.PlaySmart(board);
    ASSERT_EQ(object.won, won) << "board " << boards;
    ASSERT_EQ(object.after.back(), Snapshot(board)) << "board " << boards;
    plain += board.Plain();
    std::array<int, 64> perFace{};
    for (const TileData& d : level.tiles) crowded += d.type < 64 && ++perFace[size_t(d.type)] == 20;
    wins += won;
  }
  EXPECT_GE(plain, 1500);
  EXPECT_GT(crowded, 100) << "faces with enough tiles to fill a list";
  EXPECT_GT(wins, 10);
}

// The largest board a flat board holds, every node of every layer under a tile: its plain play has no room
// past the last slot and plays without it, as the object board's bot does.
TEST(FlatBot, PlainPlayOnTheFullestBoard) {
  Random r(9);
  for (const int faces : {2, 12, 40}) {
    RandomLevel level;
    for (int l = 0; l < Config::MaxLayer; ++l)
      for (int y = 0; y + 2 <= Config::MaxHeight; y += 2)
        for (int x = 0; x + 2 <= Config::MaxWidth; x += 2)
          level.tiles.emplace_back(x, y, 2, 2, l, r.Next(faces), O::None, B::None, P::None, true, 0);
    ASSERT_EQ(int(level.tiles.size()), FlatState::MaxSlots);
    const Outcome object = PlayObject(level, 1, false);
    FlatLayout layout;
    layout.Build(level.tiles.data(), int(level.tiles.size()));
    FlatBoard board(layout);
    FlatBot bot;
    ASSERT_TRUE(board.Plain());
    EXPECT_EQ(object.won, bot.PlaySmart(board)) << faces << " faces";
    EXPECT_EQ(object.after.back(), Snapshot(board)) << faces << " faces";
  }
}

// The play for the answer only (the dealer's group tests, the solvability checks) keeps no flags and no
// choosable bits, and starts again as the whole play where a face has more choosable tiles than its list
// holds: on plain boards, crowded ones (few faces) and the fullest one among them, it answers as the whole
// play does; on a board already played into it is the whole play.
TEST(FlatBot, AnswerOnlyPlayAnswersAsTheWholePlay) {
  Random r(4242);
  FlatBot bot;
  int plain = 0, wins = 0;
  auto expectSameAnswer = [&](const std::vector<TileData>& tiles, const std::string& what) {
    FlatLayout layout;
    layout.Build(tiles.data(), int(tiles.size()));
    FlatBoard whole(layout), answer(layout);
    if (!whole.Plain()) return;
    ++plain;
    const bool won = bot.PlaySmart(whole);
    wins += won;
    ASSERT_EQ(won, bot.Clears(answer)) << what;
    // Played into: the whole play from there.
    FlatBoard into(layout);
    int a, b;
    if (!bot.FindSmartMove(into, a, b)) return;
    into.Move(a, b);
    EXPECT_EQ(won, bot.Clears(into)) << what << " after a move";
    EXPECT_EQ(Snapshot(whole), Snapshot(into)) << what << " after a move";
  };
  for (int boards = 0; plain < 1500 && boards < 20000; ++boards) {
    const RandomLevel level = MakeLevel(r);
    expectSameAnswer(level.tiles, "board " + std::to_string(boards));
    if (::testing::Test::HasFatalFailure()) return;
  }
  const int perLayer = (Config::MaxWidth / 2) * (Config::MaxHeight / 2);
  for (const int faces : {2, 40}) {
    std::vector<TileData> fullest;
    for (int i = 0; i < perLayer * Config::MaxLayer; ++i)
      fullest.emplace_back(i % perLayer % (Config::MaxWidth / 2) * 2,
                           i % perLayer / (Config::MaxWidth / 2) * 2, 2, 2, i / perLayer, r.Next(faces),
                           O::None, B::None, P::None, true, 0);
    expectSameAnswer(fullest, "the fullest board, " + std::to_string(faces) + " faces");
  }
  EXPECT_GE(plain, 1500);
  EXPECT_GT(wins, 10);
}

// The dealer's three forms on random levels with an even number of tiles to deal: the same faces written and
// the same draws as ShuffleUtils.
// The three deals of tiles from seed, by ShuffleUtils and by a flat dealer (counting bits with the
// processor's instructions where it has them, or portably): the same faces, the same draws and the same
// resets. The tested deal's palette is all of the faces, some of them or a draw of more, by level.
// Returns whether a group test failed.
bool ExpectSameDeals(const std::vector<TileData>& tiles, std::uint64_t seed, int level, bool fastBits) {
  const int faces = std::array{Config::MaxTileType, 20, Config::MaxTileType + 4}[size_t(level % 3)];
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController scratch(board, pool);
  BotController bot;
  FlatBot flatBot;
  FlatDealer dealer;
  dealer.AllowFastBits(fastBits);
  dealer.Build(tiles.data(), int(tiles.size()));
  bool failed = false;
  for (int form = 0; form < 3; ++form) {
    std::vector<TileData> object = tiles, flat = tiles;
    int objectResets = 0, flatResets = 0, objectNext = 0, flatNext = 0;
    Utils::Rand().Seed(seed);
    Extensions::rng().Seed(seed + 1);
    if (form == 0) {
      ShuffleUtils::ShuffleTileType(object.data(), int(object.size()), Config::MaxTileType);
    } else if (form == 1) {
      ShuffleUtils::ShuffleTileType(bot, scratch, object.data(), int(object.size()), faces);
    } else {
      ShuffleUtils::ShuffleTileType(
          bot, scratch, object.data(), int(object.size()), [&] { return objectNext++ % 5; },
          [&](ShuffleUtils::Groups&, int g) { objectResets += g + 1; });
    }
    const std::uint64_t objectDraws = Utils::Rand().NextUInt64() ^ Extensions::rng().NextUInt64();
    Utils::Rand().Seed(seed);
    Extensions::rng().Seed(seed + 1);
    if (form == 0) {
      dealer.QuickDeal(flat.data(), Config::MaxTileType);
    } else if (form == 1) {
      dealer.TestedDeal(flatBot, flat.data(), faces);
    } else {
      dealer.TestedDeal(
          flatBot, flat.data(), [&] { return flatNext++ % 5; }, [&](int g) { flatResets += g + 1; });
    }
    const std::uint64_t flatDraws = Utils::Rand().NextUInt64() ^ Extensions::rng().NextUInt64();
    if (form == 0) {
      // The deal kept by the dealer: the same faces, the tiles not dealt keeping theirs.
      Utils::Rand().Seed(seed);
      dealer.QuickDeal(Config::MaxTileType);
      for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(object[i].type, dealer.Faces()[i]) << "level " << level << " kept deal, tile " << i;
    }
    for (size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(object[i].type, flat[i].type) << "level " << level << " form " << form << " tile " << i;
      if (object[i].type != flat[i].type) return failed;
    }
    EXPECT_EQ(objectDraws, flatDraws) << "level " << level << " form " << form;
    EXPECT_EQ(objectResets, flatResets) << "level " << level;
    failed = failed || objectResets > 0;
  }
  return failed;
}

TEST(FlatDealer, SameDealsAsShuffleUtils) {
  Random r(77);
  int tested = 0;
  for (int level = 0; level < 3000 && !::testing::Test::HasFailure(); ++level) {
    RandomLevel l = MakeLevel(r);
    std::vector<TileData>& tiles = l.tiles;
    const auto dealt = [](const TileData& d) {
      return d.objectiveType == O::None || d.objectiveType == O::CharmeleonTile;
    };
    if (std::count_if(tiles.begin(), tiles.end(), dealt) % 2) {
      const auto last = std::find_if(tiles.rbegin(), tiles.rend(), dealt);
      tiles.erase(std::next(last).base());
    }
    const std::uint64_t seed = r.NextUInt64();
    tested += ExpectSameDeals(tiles, seed, level, true);
    if (level % 4 == 0) ExpectSameDeals(tiles, seed, level, false);
  }
  EXPECT_GT(tested, 50) << "deals whose group tests failed";
}

TEST(FlatDealer, GroupsOfMoreThan64TilesDealtAsShuffleUtils) {
  // The benchmark board's bottom layer is a group of 80 tiles: partners drawn from two words of places.
  const std::vector<TileData> tiles = Board144();
  for (int seed = 0; seed < 20 && !::testing::Test::HasFailure(); ++seed)
    ExpectSameDeals(tiles, 700 + seed, seed, seed % 2 == 0);
}

TEST(FlatDealer, GroupsOfMoreThan256TilesDealtAsShuffleUtils) {
  // Tiles high up first make the dealer's last group early: it takes the three full layers after them.
  std::vector<TileData> tiles;
  for (int c = 0; c < 8; ++c) tiles.emplace_back(2 * c, 0, 2, 2, 5, 0, O::None, B::None, P::None, true, 0);
  for (int l = 0; l < 3; ++l)
    for (int r = 0; r < 11; ++r)
      for (int c = 0; c < 10; ++c)
        tiles.emplace_back(2 * c, 2 * r, 2, 2, l, 0, O::None, B::None, P::None, true, 0);
  FlatDealer dealer;
  dealer.Build(tiles.data(), int(tiles.size()));
  int largest = 0;
  for (int g = 0; g < FlatDealer::GroupCount; ++g) largest = std::max(largest, int(dealer.GroupOf(g).size()));
  ASSERT_GT(largest, 256);
  for (int seed = 0; seed < 20 && !::testing::Test::HasFailure(); ++seed)
    ExpectSameDeals(tiles, 900 + seed, seed, seed % 2 == 0);
}

TEST(FlatBoard, StartsAsABuiltBoard) {
  // A free Flip tile is turned over by the build, a covered one is not; a wrapped tile with clear sides keeps
  // its wrap; the fence is shut.
  const std::vector<TileData> tiles = {T(0, 0, 0, 1, O::None, B::Flip), T(4, 0, 0, 1, O::None, B::Flip),
                                       T(4, 0, 1, 2), T(10, 0, 0, 3, O::None, B::NormalWrap),
                                       Fence(14, 0, 0)};
  FlatLayout layout;
  layout.Build(tiles.data(), int(tiles.size()), Direction::Right, PlayMode::Collect);
  FlatBoard board(layout);
  TestBoard b(tiles, PlayMode::Collect, Direction::Right);
  EXPECT_EQ(Snapshot(board), Snapshot(b.controller));
  EXPECT_FALSE(board.Slot(0).Has(FlatSlot::Up));
  EXPECT_TRUE(board.Slot(1).Has(FlatSlot::Up));
  EXPECT_EQ(board.Slot(3).Blocker(), B::NormalWrap);
  EXPECT_FALSE(board.State().fenceOpen);
}

TEST(FlatBoard, RefusesWhatTheObjectBoardRefuses) {
  FlatLayout layout;
  const std::vector<TileData> overlap = {T(0, 0, 0), T(1, 1, 0)};
  EXPECT_THROW(layout.Build(overlap.data(), 2), std::invalid_argument);
  const std::vector<TileData> outside = {T(19, 0, 0)};
  EXPECT_THROW(layout.Build(outside.data(), 1), std::invalid_argument);
  const std::vector<TileData> high = {Fence(0, 0, 5)};
  EXPECT_THROW(layout.Build(high.data(), 1), std::invalid_argument);
}

TEST(FlatBoard, StateCopiesPutAPositionBack) {
  Random r(5);
  RandomLevel level;
  do level = MakeLevel(r);
  while (level.tiles.size() < 40);
  FlatLayout layout;
  layout.Build(level.tiles.data(), int(level.tiles.size()), level.fenceDir, level.mode);
  FlatBoard board(layout);
  FlatBot bot;
  int a, b;
  ASSERT_TRUE(bot.FindSmartMove(board, a, b) || true);
  FlatState saved;
  board.Save(saved);
  const BoardSnapshot before = Snapshot(board);
  Extensions::rng().Seed(9);
  bot.PlaySmart(board);
  const BoardSnapshot played = Snapshot(board);
  board.Load(saved);
  EXPECT_EQ(Snapshot(board), before);
  Extensions::rng().Seed(9);
  bot.PlaySmart(board);
  EXPECT_EQ(Snapshot(board), played);
}

}  // namespace
}  // namespace Mahjong::testing
