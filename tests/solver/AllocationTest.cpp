// The solver's hot loop allocates nothing: a whole smart play and random play of a dealt board, and every
// removal inside them, run on storage made when the board was built.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "BoardFixture.h"
#include "board/Utils.h"
#include "solver/BotController.h"
#include "solver/ExactSolver.h"
#include "solver/FlatDeal.h"
#include "solver/ShuffleUtils.h"

namespace {
std::atomic<long> allocations{0};
}

// The replacements below pair malloc with free; GCC cannot see that through operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace Mahjong::testing {
namespace {

TEST(SolverAllocations, NoneDuringAPlay) {
  // Two layers with hidden, wrapped, flip and frozen tiles, rabbits and a chameleon among plain ones.
  std::vector<TileData> tiles;
  const B blockers[] = {B::None, B::None, B::Hidden, B::NormalWrap, B::Flip, B::None, B::Frozen, B::None};
  int k = 0;
  for (int y = 0; y < 16; y += 2)
    for (int x = 0; x < 16; x += 2, ++k)
      tiles.push_back(T(x, y, 0, 0, k % 11 == 0 ? O::RabbitTile : O::None, blockers[k % 8]));
  for (int y = 1; y < 13; y += 4)
    for (int x = 1; x < 13; x += 4)
      tiles.push_back(T(x, y, 1, 0, x == 5 && y == 5 ? O::CharmeleonTile : O::None));
  if (tiles.size() % 2) tiles.pop_back();
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController controller(board, pool);
  BotController bot;
  Utils::Rand().Seed(4);
  ShuffleUtils::ShuffleTileType(bot, controller, tiles.data(), int(tiles.size()), Config::MaxTileType);

  for (int round = 0; round < 20; ++round) {
    controller.Clear(true);
    controller.Init(tiles.data(), int(tiles.size()));
    const long before = allocations.load();
    if (round % 2)
      bot.PlayDump(controller);
    else
      bot.PlaySmart(controller);
    EXPECT_EQ(allocations.load() - before, 0) << "round " << round;
  }
}

// The exact solver's search, from its first position to its last, on a plain deal (with a lost position or
// two on the way) and on a board with kinds.
TEST(SolverAllocations, NoneDuringAnExactSearch) {
  std::vector<TileData> plain;
  for (int l = 0; l < 3; ++l)
    for (int y = l; y < 12 - l; y += 2)
      for (int x = l; x < 16 - l; x += 2) plain.push_back(T(x, y, l, 0));
  if (plain.size() % 2) plain.pop_back();
  Utils::Rand().Seed(6);
  ShuffleUtils::ShuffleTileType(plain.data(), int(plain.size()), Config::MaxTileType);
  std::vector<TileData> kinds = plain;
  kinds[0].blockerType = B::Flip;
  kinds[1].blockerType = B::Frozen;
  kinds[2].blockerType = B::Frozen;
  kinds[5].objectiveType = O::PandaTile;

  ExactSolver solver(200, 14);
  long first = -1, last = -1;
  solver.onPosition = [&](int, int) {
    const long now = allocations.load();
    if (first < 0) first = now;
    last = now;
  };
  for (const auto* board : {&plain, &kinds, &plain}) {
    first = last = -1;
    const Proof proof = solver.Solve(ProofBoard{board->data(), int(board->size())});
    EXPECT_GT(proof.positions, 1);
    EXPECT_EQ(last - first, 0) << Describe(proof);
  }
}

TEST(SolverAllocations, NoneDuringAFlatPlayOrDeal) {
  // Every kind: a fence, animals that leave by themselves, rabbits, a chameleon, every blocker, power-ups.
  std::vector<TileData> tiles;
  const B blockers[] = {B::None, B::Hidden, B::NormalWrap, B::UpgradedWrap, B::Flip, B::Frozen, B::None};
  const O objectives[] = {O::None,       O::PandaTile, O::RabbitTile, O::None, O::OstrichTile, O::None,
                          O::RabbitTile, O::None,      O::MonkeyTile, O::None, O::None};
  tiles.push_back(Fence(16, 0, 0));
  int k = 0;
  for (int y = 0; y < 16; y += 2)
    for (int x = 0; x < 16; x += 2, ++k)
      tiles.push_back(
          T(x, y, 0, k % 9, objectives[k % 11], blockers[k % 7], k % 23 == 0 ? P::Time : P::None));
  for (int y = 1; y < 13; y += 4)
    for (int x = 1; x < 13; x += 4)
      tiles.push_back(T(x, y, 1, x % 5, x == 5 && y == 5 ? O::CharmeleonTile : O::None));
  FlatSolver solver;
  solver.Build(tiles.data(), int(tiles.size()), Direction::Top, PlayMode::Collect);
  Utils::Rand().Seed(4);
  solver.dealer.QuickDeal(tiles.data(), Config::MaxTileType);
  int moves = 0;
  solver.bot.onMove = nullptr;
  for (int round = 0; round < 20; ++round) {
    const long before = allocations.load();
    solver.board.Reset(tiles.data());
    if (round % 2)
      solver.bot.PlayDump(solver.board, moves);
    else
      solver.bot.PlaySmart(solver.board);
    if (round % 4 == 0) solver.dealer.QuickDeal(tiles.data(), Config::MaxTileType);
    if (round % 4 == 2) solver.dealer.TestedDeal(solver.bot, tiles.data(), Config::MaxTileType);
    EXPECT_EQ(allocations.load() - before, 0) << "round " << round;
  }
}

}  // namespace
}  // namespace Mahjong::testing
