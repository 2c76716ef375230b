// Every shipped level on the flat board against the object board: the smart and the random player make the
// same moves from the same seeds, and a board build (tested deals until the smart player clears one) and a
// win-rate game deal the same faces.
#include <gtest/gtest.h>

#include <filesystem>

#include "BoardFixture.h"
#include "FlatCompare.h"
#include "board/Extensions.h"
#include "board/Utils.h"
#include "data/DataUtils.h"
#include "solver/FlatDeal.h"
#include "solver/GameUtils.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> ShippedLevels() {
  std::vector<fs::path> out;
  const fs::path root = fs::path(MAHJONG_SOURCE_DIR) / "resources";
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".bytes" &&
        (e.path().parent_path().parent_path().filename() == "Packs" ||
         e.path().parent_path().filename() == "DailyData"))
      out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

void Seed(std::uint64_t seed) {
  Utils::Rand().Seed(seed);
  Extensions::rng().Seed(~seed);
}

struct Play {
  bool won = false;
  int move = 0;
  std::vector<std::string> moves;
  BoardSnapshot end;
  std::uint64_t draws = 0;
};

// The build as it was on the tile controller: tested deals and smart plays until one clears.
int ReferenceBuild(MapData& map) {
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController tiles(board, pool);
  BotController bot;
  const int n = int(map.tiles.size());
  for (int i = 0;; ++i) {
    ShuffleUtils::ShuffleTileType(bot, tiles, map.tiles.data(), n, Config::MaxTileType);
    InitTiles(tiles, map, n, false, false);
    if (i >= GameUtils::MaxSafeCheck || bot.PlaySmart(tiles)) return i + 1;
    tiles.Clear(true);
  }
}

TEST(FlatLevels, EveryShippedLevelPlaysAndBuildsTheSame) {
  const std::vector<fs::path> levels = ShippedLevels();
  ASSERT_GT(levels.size(), 300u);
  FlatBot flatBot;
  long moves = 0, builds = 0;
  for (const fs::path& file : levels) {
    SCOPED_TRACE(file.string());
    const MapData map = DataUtils::LoadMap(file);
    const int n = int(map.tiles.size());
    FlatLayout layout;
    layout.Build(map.tiles.data(), n, map.fenceDir, map.playMode);
    FlatBoard flat(layout);
    for (const std::uint64_t seed : {1u, 2u}) {
      for (const bool dump : {false, true}) {
        Play object, mine;
        {
          TestBoard b(map.tiles, map.playMode, map.fenceDir);
          BotController bot;
          bot.onMove = [&](const BotMove& m) { object.moves.push_back(MoveText(m)); };
          Seed(seed);
          object.won = dump ? bot.PlayDump(b.controller, object.move) : bot.PlaySmart(b.controller);
          object.end = Snapshot(b.controller);
          object.draws = Utils::Rand().NextUInt64() ^ Extensions::rng().NextUInt64();
        }
        flat.Reset(map.tiles.data());
        flatBot.onMove = [&](const BotMove& m) { mine.moves.push_back(MoveText(m)); };
        Seed(seed);
        mine.won = dump ? flatBot.PlayDump(flat, mine.move) : flatBot.PlaySmart(flat);
        mine.end = Snapshot(flat);
        mine.draws = Utils::Rand().NextUInt64() ^ Extensions::rng().NextUInt64();
        ASSERT_EQ(object.moves, mine.moves) << (dump ? "dump" : "smart") << " seed " << seed;
        moves += long(mine.moves.size());
        ASSERT_EQ(object.end, mine.end);
        ASSERT_EQ(object.won, mine.won);
        ASSERT_EQ(object.move, mine.move);
        ASSERT_EQ(object.draws, mine.draws);
      }
    }
    flatBot.onMove = nullptr;

    // A board build, as play's level set-up makes it with faces dealt anew.
    MapData reference = map, built = map;
    Seed(3);
    const int referenceDeals = ReferenceBuild(reference);
    const std::uint64_t referenceDraws = Utils::Rand().NextUInt64();
    BoardController board(20, 22, 6);
    PoolController pool(false, false);
    TileController tiles(board, pool);
    Seed(3);
    EXPECT_EQ(GameUtils::GenMapCore(built, tiles, nullptr, &pool, true), referenceDeals);
    builds += referenceDeals;
    EXPECT_EQ(Utils::Rand().NextUInt64(), referenceDraws);
    for (int i = 0; i < n; ++i) ASSERT_EQ(built.tiles[size_t(i)].type, reference.tiles[size_t(i)].type) << i;

    // Win-rate games: quick deals until the smart player clears one, then the random player.
    FlatSolver solver;
    solver.Build(map.tiles.data(), n, map.fenceDir, map.playMode);
    for (int game = 0; game < 3; ++game) {
      MapData a = map, b = map;
      TestBoard object({});
      BotController bot;
      Seed(100 + game);
      bool solvedA = false, solvedB = false;
      for (int deal = 0; deal < 50 && !solvedA; ++deal) {
        ShuffleUtils::ShuffleTileType(a.tiles.data(), n, Config::MaxTileType);
        object.controller.Clear(true);
        InitTiles(object.controller, a, n, false, false);
        solvedA = bot.PlaySmart(object.controller);
      }
      int movesA = 0, movesB = 0;
      object.controller.Clear(true);
      InitTiles(object.controller, a, n, false, false);
      const bool wonA = bot.PlayDump(object.controller, movesA);
      Seed(100 + game);
      for (int deal = 0; deal < 50 && !solvedB; ++deal) {
        solver.dealer.QuickDeal(b.tiles.data(), Config::MaxTileType);
        solvedB = solver.Solvable(b.tiles.data());
      }
      solver.board.Reset(b.tiles.data());
      const bool wonB = solver.bot.PlayDump(solver.board, movesB);
      ASSERT_EQ(solvedA, solvedB) << "game " << game;
      ASSERT_EQ(wonA, wonB) << "game " << game;
      ASSERT_EQ(movesA, movesB) << "game " << game;
      for (int i = 0; i < n; ++i) ASSERT_EQ(a.tiles[size_t(i)].type, b.tiles[size_t(i)].type);
    }
  }
  EXPECT_GT(moves, 50000);
  EXPECT_GE(builds, long(levels.size()));
}

}  // namespace
}  // namespace Mahjong::testing
