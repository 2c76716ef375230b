// The board core on a full 144-tile, 4-layer board: building it, a block check of every tile, the
// suggestion search, and the removal of a pair with its report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "BenchBoards.h"
#include "board/TileController.h"

namespace Mahjong::bench {
namespace {

struct Fixture : BenchBoard {
  explicit Fixture(bool rabbits = false) : BenchBoard(rabbits) { Build(); }
};

void BM_Init(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    f.Build();
    benchmark::DoNotOptimize(f.controller.GetTiles().Count());
  }
}
BENCHMARK(BM_Init);

void BM_CheckAllTiles(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    f.controller.CheckAllTiles();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CheckAllTiles);

void BM_FindSuggestTilesForPowerup(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  for (auto _ : state) {
    Suggestions s = f.controller.FindSuggestTilesForPowerup();
    benchmark::DoNotOptimize(s);
  }
  state.SetLabel(state.range(0) ? "with rabbits" : "plain");
}
BENCHMARK(BM_FindSuggestTilesForPowerup)->Arg(0)->Arg(1);

// Each iteration builds the full board (not timed) and times 10 pair removals with their reports; the
// pairs are the suggestion search's best (not timed). The figure is per removal.
void BM_RemovePair(benchmark::State& state) {
  Fixture f;
  constexpr int Moves = 10;
  for (auto _ : state) {
    f.Build();
    std::chrono::nanoseconds spent{0};
    int done = 0;
    for (int m = 0; m < Moves; ++m) {
      const Suggestions s = f.controller.FindSuggestTilesForPowerup();
      if (s[0].point <= 0) break;
      const auto start = std::chrono::steady_clock::now();
      AffectedTilesInfo report = f.controller.Remove(s[0].tile1, s[0].tile2, true);
      benchmark::DoNotOptimize(report);
      spent += std::chrono::steady_clock::now() - start;
      ++done;
    }
    state.SetIterationTime(std::chrono::duration<double>(spent).count() / std::max(done, 1));
  }
}
BENCHMARK(BM_RemovePair)->UseManualTime();

}  // namespace
}  // namespace Mahjong::bench

BENCHMARK_MAIN();
