#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "BoardFixture.h"
#include "PlayBoards.h"
#include "board/Extensions.h"
#include "board/Utils.h"
#include "engine/core/Random.h"
#include "solver/BotController.h"
#include "solver/ExactSolver.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong::testing {
namespace {

Proof Prove(const std::vector<TileData>& tiles, std::int64_t budget = ExactSolver::DefaultBudget,
            PlayMode mode = PlayMode::Classic, Direction fence = Direction::Left, std::uint64_t seed = 0) {
  static ExactSolver solver(Config::MaxTiles, 16);
  return solver.Solve(ProofBoard{tiles.data(), int(tiles.size()), fence, mode, seed}, budget);
}

// Every order of removals, tried on the rules' own board rebuilt for each set of tiles left: the answer the
// solver's shortcuts must agree with. Plain boards only (the tiles left say everything).
bool Exhaustive(const std::vector<TileData>& tiles, std::map<std::vector<bool>, bool>& seen,
                std::vector<bool> present) {
  if (auto it = seen.find(present); it != seen.end()) return it->second;
  std::vector<TileData> left;
  std::vector<int> index;
  for (size_t i = 0; i < tiles.size(); ++i)
    if (present[i]) left.push_back(tiles[i]), index.push_back(int(i));
  bool won = left.empty();
  if (!won) {
    TestBoard b(left);
    const auto& live = b.controller.GetTiles();
    for (int i = 0; i < live.Count() && !won; ++i)
      for (int j = i + 1; j < live.Count() && !won; ++j) {
        if (!live[i]->CanChoose() || !live[j]->CanChoose() || !b.controller.CanMatch(*live[i], *live[j]))
          continue;
        std::vector<bool> next = present;
        next[size_t(index[size_t(i)])] = next[size_t(index[size_t(j)])] = false;
        won = Exhaustive(tiles, seen, next);
      }
  }
  seen[present] = won;
  return won;
}

TEST(ExactSolver, SmallBoards) {
  struct Case {
    const char* name;
    std::vector<TileData> tiles;
    ProofVerdict verdict;
  };
  const Case cases[] = {
      {"empty", {}, ProofVerdict::Solvable},
      {"a free pair", {T(0, 0, 0, 1), T(4, 0, 0, 1)}, ProofVerdict::Solvable},
      {"the pair stacked", {T(0, 0, 0, 1), T(0, 0, 1, 1)}, ProofVerdict::Unsolvable},
      {"two faces that do not pair", {T(0, 0, 0, 1), T(4, 0, 0, 2)}, ProofVerdict::Unsolvable},
      {"a pair over its twin (AB beside BA)",
       {T(0, 0, 0, 1), T(0, 0, 1, 2), T(4, 0, 0, 2), T(4, 0, 1, 1)},
       ProofVerdict::Unsolvable},
      {"the same pair twice over (AB beside AB)",
       {T(0, 0, 0, 1), T(0, 0, 1, 2), T(4, 0, 0, 1), T(4, 0, 1, 2)},
       ProofVerdict::Solvable},
      {"four of a face, one over all three others",
       {T(0, 0, 0, 1), T(0, 0, 1, 1), T(0, 0, 2, 1), T(0, 0, 3, 1)},
       ProofVerdict::Unsolvable},
      // A row of three: the middle one is held on both sides until an end tile goes.
      {"a row whose ends pair",
       {T(0, 0, 0, 1), T(2, 0, 0, 2), T(4, 0, 0, 1), T(8, 0, 0, 2)},
       ProofVerdict::Solvable},
      {"a row of the same face pair held in the middle",
       {T(0, 0, 0, 1), T(2, 0, 0, 2), T(4, 0, 0, 2), T(6, 0, 0, 1)},
       ProofVerdict::Solvable},
      {"a wrapped tile held by its neighbour",
       {T(0, 0, 0, 1, O::None, B::NormalWrap), T(2, 0, 0, 1)},
       ProofVerdict::Unsolvable},
      {"a wrapped tile freed first",
       {T(0, 0, 0, 1, O::None, B::NormalWrap), T(2, 0, 0, 2), T(6, 0, 0, 2), T(10, 0, 0, 1)},
       ProofVerdict::Solvable},
      {"an upgraded wrap held from below",
       {T(0, 2, 0, 1, O::None, B::UpgradedWrap), T(0, 0, 0, 1)},
       ProofVerdict::Unsolvable},
      {"a hidden tile pairs by its face",
       {T(0, 0, 0, 1, O::None, B::Hidden), T(4, 0, 0, 1)},
       ProofVerdict::Solvable},
      {"a tile face down for good",
       {T(0, 0, 0, 1, O::None, B::None, P::None, false), T(4, 0, 0, 1)},
       ProofVerdict::Unsolvable},
  };
  for (const Case& c : cases) {
    const Proof proof = Prove(c.tiles);
    EXPECT_EQ(proof.verdict, c.verdict) << c.name << ": " << Describe(proof);
    if (proof.verdict == ProofVerdict::Solvable) {
      EXPECT_TRUE(Replay(c.tiles, proof)) << c.name;
    }
  }
}

TEST(ExactSolver, EveryKind) {
  struct Case {
    const char* name;
    std::vector<TileData> tiles;
    PlayMode mode;
    ProofVerdict verdict;
  };
  const PlayMode C = PlayMode::Classic, K = PlayMode::Collect;
  const Case cases[] = {
      {"two frozen tiles thaw, then pair by face",
       {T(0, 0, 0, 1, O::None, B::Frozen), T(4, 0, 0, 2, O::None, B::Frozen), T(8, 0, 0, 1), T(12, 0, 0, 2)},
       C,
       ProofVerdict::Solvable},
      {"a lone frozen tile", {T(0, 0, 0, 1, O::None, B::Frozen), T(4, 0, 0, 1)}, C, ProofVerdict::Unsolvable},
      {"rabbits pair whatever their faces",
       {T(0, 0, 0, 1, O::RabbitTile), T(4, 0, 0, 2, O::RabbitTile)},
       C,
       ProofVerdict::Solvable},
      {"a rabbit and a plain tile of its face",
       {T(0, 0, 0, 1, O::RabbitTile), T(4, 0, 0, 1)},
       C,
       ProofVerdict::Unsolvable},
      {"a panda leaves once the pair over it has gone",
       {T(0, 0, 0, 1, O::PandaTile), T(0, 0, 1, 2), T(4, 0, 0, 2)},
       K,
       ProofVerdict::Solvable},
      {"a panda under its own kind",
       {T(0, 0, 0, 1, O::PandaTile), T(0, 0, 1, 2, O::PandaTile)},
       K,
       ProofVerdict::Unsolvable},
      // Built, a free Flip tile turns over: the first shows its face, and must go before any other match
      // turns it down again.
      {"a Flip tile matched while it shows its face",
       {T(0, 0, 0, 1, O::None, B::Flip, P::None, false), T(4, 0, 0, 1), T(8, 0, 0, 2), T(12, 0, 0, 2)},
       C,
       ProofVerdict::Solvable},
      {"two Flip tiles showing opposite sides",
       {T(0, 0, 0, 1, O::None, B::Flip, P::None, false), T(4, 0, 0, 1, O::None, B::Flip), T(8, 0, 0, 2),
        T(12, 0, 0, 2)},
       C,
       ProofVerdict::Unsolvable},
      {"the chameleon passes to its neighbour and leaves with it",
       {T(0, 0, 0, 1, O::CharmeleonTile), T(2, 0, 0, 2), T(6, 0, 0, 1), T(10, 0, 0, 2)},
       K,
       ProofVerdict::Solvable},
      {"an ostrich leaves by itself without a fence",
       {T(0, 0, 0, 1, O::OstrichTile), T(0, 0, 1, 2), T(4, 0, 0, 2)},
       K,
       ProofVerdict::Solvable},
      {"an ostrich behind a fence whose door stays shut",
       {Fence(4, 0, 0), T(0, 0, 0, 1, O::OstrichTile), T(2, 0, 0, 3), T(0, 0, 1, 2), T(10, 0, 0, 2)},
       K,
       ProofVerdict::Unsolvable},
      {"an ostrich leaves when the fence opens",
       {Fence(4, 0, 0), T(0, 0, 0, 1, O::OstrichTile), T(0, 0, 1, 2), T(4, 0, 2, 2)},
       K,
       ProofVerdict::Solvable},
      {"a wrapped tile and a frozen pair",
       {T(0, 0, 0, 1, O::None, B::NormalWrap), T(2, 0, 0, 2, O::None, B::Frozen),
        T(6, 0, 0, 3, O::None, B::Frozen), T(10, 0, 0, 1), T(14, 0, 0, 2), T(16, 0, 0, 3)},
       C,
       ProofVerdict::Solvable},
  };
  for (const Case& c : cases) {
    const Proof proof = Prove(c.tiles, ExactSolver::DefaultBudget, c.mode);
    EXPECT_EQ(proof.verdict, c.verdict) << c.name << ": " << Describe(proof);
    if (proof.verdict == ProofVerdict::Solvable) {
      EXPECT_TRUE(Replay(c.tiles, proof, c.mode)) << c.name;
    }
  }
  // The chameleon's move is drawn at random: the proof says so, and holds for its seed.
  const std::vector<TileData> chameleon = cases[8].tiles;
  const Proof drawn = Prove(chameleon, ExactSolver::DefaultBudget, K, Direction::Left, 99);
  EXPECT_TRUE(drawn.randomDraws);
  EXPECT_EQ(drawn.seed, 99u);
  EXPECT_NE(Describe(drawn).find("draws of seed 99"), std::string::npos);
  EXPECT_FALSE(Prove(cases[0].tiles).randomDraws);
}

// A lightning tile is a move of the player's whose follow-up the search does not play: a board lost
// without it is not called unsolvable.
TEST(ExactSolver, LightningLeavesALossUndecided) {
  const std::vector<TileData> tiles = {T(0, 0, 0, 1, O::PandaTile),
                                       T(0, 0, 1, 0, O::None, B::None, P::Lightning)};
  const Proof proof = Prove(tiles, ExactSolver::DefaultBudget, PlayMode::Collect);
  EXPECT_EQ(proof.verdict, ProofVerdict::Undecided);
  EXPECT_TRUE(proof.lightningUntried);
}

// Four tiles of one face: matching the two free ones at once buries the others under each other's pairs.
TEST(ExactSolver, FindsTheOnePairingThatWins) {
  const std::vector<TileData> tiles = {
      T(0, 0, 0, 1),  T(4, 0, 0, 1),   // two free
      T(8, 0, 0, 1),  T(8, 0, 1, 2),   // one under a B
      T(12, 0, 0, 2), T(12, 0, 1, 1),  // one over the other B
  };
  const Proof proof = Prove(tiles);
  ASSERT_EQ(proof.verdict, ProofVerdict::Solvable) << Describe(proof);
  EXPECT_TRUE(Replay(tiles, proof));
  EXPECT_EQ(proof.line.front().a.l + proof.line.front().b.l, 1) << "the A on top goes first";
}

TEST(ExactSolver, AgreesWithEveryOrderOnSmallRandomBoards) {
  Random random(11);
  int solvable = 0, unsolvable = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<TileData> tiles;
    // Up to three layers of normal tiles on a 10 × 6 node patch, half-steps included, and some wraps.
    for (int tries = 0; tries < 40 && tiles.size() < 12; ++tries) {
      const int x = random.Next(9), y = random.Next(5), l = random.Next(3);
      bool clash = false;
      for (const TileData& d : tiles)
        clash = clash || (d.gridL == l && std::abs(d.gridX - x) < 2 && std::abs(d.gridY - y) < 2);
      if (clash) continue;
      const B blocker = random.Next(8) == 0    ? B::NormalWrap
                        : random.Next(12) == 0 ? B::UpgradedWrap
                                               : B::None;
      tiles.push_back(T(x, y, l, 0, O::None, blocker));
    }
    if (tiles.size() % 2) tiles.pop_back();
    std::vector<int> faces;
    for (size_t i = 0; i < tiles.size(); i += 2) faces.insert(faces.end(), 2, random.Next(3));
    for (size_t i = faces.size(); i > 1; --i) std::swap(faces[i - 1], faces[size_t(random.Next(int(i)))]);
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i].type = faces[i];
    std::stable_sort(tiles.begin(), tiles.end(),
                     [](const TileData& a, const TileData& b) { return a.gridL < b.gridL; });

    std::map<std::vector<bool>, bool> seen;
    const bool expected = Exhaustive(tiles, seen, std::vector<bool>(tiles.size(), true));
    const Proof proof = Prove(tiles);
    ASSERT_EQ(proof.verdict, expected ? ProofVerdict::Solvable : ProofVerdict::Unsolvable)
        << "round " << round;
    if (expected) {
      EXPECT_TRUE(Replay(tiles, proof)) << "round " << round;
    }
    (expected ? solvable : unsolvable)++;
  }
  EXPECT_GT(solvable, 50);
  EXPECT_GT(unsolvable, 50);
}

TEST(ExactSolver, RandomDealsOfALargeBoardReplayAndWin) {
  std::vector<TileData> tiles = Board144();
  Utils::Rand().Seed(3);
  int solvable = 0, decided = 0;
  for (int deal = 0; deal < 40; ++deal) {
    ShuffleUtils::ShuffleTileType(tiles.data(), int(tiles.size()), Config::MaxTileType);
    const Proof proof = Prove(tiles);
    if (proof.verdict != ProofVerdict::Undecided) ++decided;
    if (proof.verdict != ProofVerdict::Solvable) continue;
    ++solvable;
    EXPECT_EQ(proof.line.size(), tiles.size() / 2);
    EXPECT_TRUE(Replay(tiles, proof)) << "deal " << deal;
  }
  EXPECT_EQ(decided, 40);
  EXPECT_GT(solvable, 20);
}

TEST(ExactSolver, BudgetLeavesItUndecided) {
  std::vector<TileData> tiles = Board144();
  Utils::Rand().Seed(5);
  ShuffleUtils::ShuffleTileType(tiles.data(), int(tiles.size()), Config::MaxTileType);
  const Proof proof = Prove(tiles, 1);
  EXPECT_EQ(proof.verdict, ProofVerdict::Undecided);
  EXPECT_EQ(proof.positions, 1);
}

}  // namespace
}  // namespace Mahjong::testing
