// Every shipped level played to its end by random players and by a spoiler that keeps stacks standing: each
// stuck board is re-dealt as the game does, and no state of play is left without a way forward. A re-deal
// either hands back a board the exact solver does not find lost, with a move on it, or says that no
// arrangement wins and leaves the board as it was (the level then ends with its popup).
#include <gtest/gtest.h>

#include <spdlog/spdlog.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "PlayBoards.h"
#include "board/BoardController.h"
#include "board/Extensions.h"
#include "board/PoolController.h"
#include "board/TileController.h"
#include "board/Utils.h"
#include "data/DataUtils.h"
#include "engine/core/Random.h"
#include "solver/BotController.h"
#include "solver/ExactSolver.h"
#include "solver/FlatBoard.h"
#include "solver/GameUtils.h"

namespace Mahjong::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> ShippedLevels() {
  const fs::path root = fs::path(MAHJONG_SOURCE_RESOURCES);
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root / "Packs"))
    if (e.path().extension() == ".bytes") files.push_back(e.path());
  for (const auto& e : fs::directory_iterator(root / "DailyData"))
    if (e.path().extension() == ".bytes") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// What a player may do on the board: a matching pair, or a free lightning tile (pair b = nullptr).
struct Move {
  Tile* a;
  Tile* b;
};

std::vector<Move> Moves(const TileController& c) {
  std::vector<Tile*> free;
  for (Tile* t : c.GetTiles())
    if (t->CanChoose()) free.push_back(t);
  std::vector<Move> moves;
  for (size_t i = 0; i < free.size(); ++i) {
    if (free[i]->powerupType == PowerupType::Lightning) moves.push_back({free[i], nullptr});
    for (size_t j = i + 1; j < free.size(); ++j)
      if (c.CanMatch(*free[i], *free[j])) moves.push_back({free[i], free[j]});
  }
  return moves;
}

// The move as the game plays it: the pair (a thaw for two frozen tiles) with what it sets off, the free
// Flip tiles turning; a lightning tile with the pairs it takes.
void Play(TileController& c, const Move& m) {
  if (!m.b) {
    BotController::HandleAfftected(c, c.Remove(m.a, nullptr, true), nullptr, nullptr);
    const Suggestions pairs = c.FindSuggestTilesForPowerup();
    for (int i = 0; i < pairs.Count() && i < 2 && pairs[i].point > 0; ++i) {
      const auto& tiles = c.GetTiles();
      const auto on = [&tiles](Tile* t) { return std::find(tiles.begin(), tiles.end(), t) != tiles.end(); };
      if (!on(pairs[i].tile1) || !on(pairs[i].tile2)) continue;
      BotController::HandleAfftected(c, c.Remove(pairs[i].tile1, pairs[i].tile2, true), pairs[i].tile1,
                                     pairs[i].tile2);
    }
    return;
  }
  if (m.a->blockerType == BlockerType::Frozen) {
    if (auto report = c.RemoveFrozen(m.a, m.b)) BotController::HandleAfftected(c, *report, nullptr, nullptr);
  } else {
    BotController::HandleAfftected(c, c.Remove(m.a, m.b, true), m.a, m.b);
  }
  c.Flip(true);
}

// How many tiles lie on the move's tiles' stacks below them: the spoiler takes the move that uncovers least.
int Uncovers(const Move& m) {
  return m.a->gridL + (m.b ? m.b->gridL : 0);
}

struct Outcome {
  int games = 0, won = 0, redeals = 0, ended = 0;
};

void PlayLevel(const fs::path& file, bool spoiler, std::uint64_t seed, std::uint64_t salt, Outcome& outcome) {
  MapData map = DataUtils::LoadMap(file);
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController c(board, pool);
  InitTiles(c, map, int(map.tiles.size()), false, true);
  Random random(seed);
  // The re-deal and the chameleon draw from the thread's generators: seeded, so that a failure names a game
  // that plays again.
  Utils::Rand().Seed(seed * 7919 + salt);
  Extensions::rng().Seed(seed * 104729 + salt);
  ++outcome.games;
  int redeals = 0;
  for (int step = 0; step < 2000; ++step) {
    const int objectives = int(std::count_if(c.GetTiles().begin(), c.GetTiles().end(), [](const Tile* t) {
      return t->objectiveType != ObjectiveType::None && t->objectiveType != ObjectiveType::FenceTile;
    }));
    ASSERT_EQ(c.objectiveTileNb, objectives) << file << ": the count of objectives left is wrong";
    if (c.IsWin()) {
      ++outcome.won;
      return;
    }
    std::vector<Move> moves = Moves(c);
    if (moves.empty()) {
      // Stuck: the game re-deals at once.
      ++outcome.redeals;
      ASSERT_LT(++redeals, 60) << file << ": re-dealt again and again";
      std::vector<TileData> before;
      for (const Tile* t : c.GetTiles()) before.push_back(TileData(*t));
      const GameUtils::Redeal redeal = GameUtils::ShuffleNow(map, c);
      if (!redeal.winnable) {
        // The level ends here with its popup; the board is the one the player had.
        std::vector<TileData> after;
        for (const Tile* t : c.GetTiles()) after.push_back(TileData(*t));
        EXPECT_EQ(after, before) << file;
        EXPECT_NE(GameUtils::AnyArrangementWins(c, map), ProofVerdict::Solvable) << file;
        ++outcome.ended;
        if (std::getenv("MAHJONG_WAYOUT_LIST")) std::printf("ended: %s\n", file.c_str());
        return;
      }
      ASSERT_FALSE(Moves(c).empty()) << file << ": a re-deal without a move";
      static ExactSolver solver(FlatState::MaxSlots, 16);
      std::vector<TileData> now;
      for (const Tile* t : c.GetTiles()) {
        TileData d(*t);
        // As the game stores a board: a free Flip tile turns once more when it is built again.
        if (t->blockerType == BlockerType::Flip && !t->IsBlock()) d.isUp = !d.isUp;
        now.push_back(d);
      }
      // Won or lost for the chameleon's draws to come, which are the thread's from here on.
      const Random drawsAhead = Extensions::rng();
      const Proof proof = solver.Solve(
          ProofBoard{now.data(), int(now.size()), map.fenceDir, map.playMode, 0, &drawsAhead}, 20000);
      EXPECT_NE(proof.verdict, ProofVerdict::Unsolvable) << file << ": a re-deal handed back a lost board";
      if (proof.verdict == ProofVerdict::Solvable) {
        EXPECT_TRUE(Replay(now, proof, map.playMode, map.fenceDir, &drawsAhead))
            << file << ": the winning line does not win the board of play";
      }
      continue;
    }
    const Move m =
        spoiler ? *std::min_element(moves.begin(), moves.end(),
                                    [](const Move& x, const Move& y) { return Uncovers(x) < Uncovers(y); })
                : moves[size_t(random.Next(int(moves.size())))];
    Play(c, m);
  }
  ADD_FAILURE() << file << ": no end after 2000 moves";
}

// Salts of the generators: each one a different run of games. MAHJONG_WAYOUT_SALTS=A-B runs those instead (a
// wider sweep by hand).
std::vector<std::uint64_t> Salts() {
  if (const char* range = std::getenv("MAHJONG_WAYOUT_SALTS")) {
    char* end = nullptr;
    const std::uint64_t first = std::strtoull(range, &end, 10);
    const std::uint64_t last = *end == '-' ? std::strtoull(end + 1, nullptr, 10) : first;
    std::vector<std::uint64_t> salts;
    for (std::uint64_t s = first; s <= last && salts.size() < 100000; ++s) salts.push_back(s);
    return salts;
  }
  // 57, 119 and 170 got lost boards back when a re-deal was checked for other chameleon draws than those of
  // play; 0 and 10 when two chameleons could pass to one tile.
  return {0, 1, 10, 57, 119, 170};
}

class WayOut : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(WayOut, EveryShippedLevelPlayedAtRandomAndBySpoilersEndsOrGoesOn) {
  const auto level = spdlog::get_level();
  spdlog::set_level(spdlog::level::warn);
  const std::vector<fs::path> files = ShippedLevels();
  ASSERT_GT(files.size(), 300u);
  Outcome random, spoiler;
  for (size_t i = 0; i < files.size(); ++i) {
    PlayLevel(files[i], false, 1000 + i, GetParam(), random);
    PlayLevel(files[i], true, 2000 + i, GetParam(), spoiler);
  }
  spdlog::set_level(level);
  std::printf("random: %d games, %d won, %d re-deals, %d ended with no more moves\n", random.games,
              random.won, random.redeals, random.ended);
  std::printf("spoiler: %d games, %d won, %d re-deals, %d ended with no more moves\n", spoiler.games,
              spoiler.won, spoiler.redeals, spoiler.ended);
  EXPECT_GT(random.redeals + spoiler.redeals, 20) << "the games got stuck now and then";
}

INSTANTIATE_TEST_SUITE_P(Salts, WayOut, ::testing::ValuesIn(Salts()));

}  // namespace
}  // namespace Mahjong::testing
