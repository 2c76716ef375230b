// A fixed number of smart plays or solvable deals of the benchmark board, for instruction counts under
// callgrind (`make profile`): unlike the timed benchmarks, every run does the same work.
//   solver_runs play N   N smart plays of one solvable deal, the board built again before each
//   solver_runs deal N   N solvable deals (tested deals until the smart player clears one)
//   solver_runs flatplay N, flatdeal N   the same on the flat board
//   solver_runs winrate N   the win-rate test of N games on one thread
// Prints the plays won or the deals made, so that two builds can be seen to do the same.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchBoards.h"
#include "board/Utils.h"
#include "generator/LevelCreator.h"

namespace Mahjong::bench {

using Runs = SolverBoard;

// Apart, so that callgrind can count each alone (--toggle-collect).
[[gnu::noinline]] void BuildBoard(Runs& r) {
  r.Build();
}
[[gnu::noinline]] bool SmartPlay(Runs& r) {
  return r.bot.PlaySmart(r.controller);
}
[[gnu::noinline]] int SolvableDeal(Runs& r) {
  return r.DealSolvable();
}

[[gnu::noinline]] void FlatBuildBoard(FlatSolverBoard& r) {
  r.Build();
}
[[gnu::noinline]] bool FlatSmartPlay(FlatSolverBoard& r) {
  return r.bot.PlaySmart(r.board);
}
[[gnu::noinline]] int FlatSolvableDeal(FlatSolverBoard& r) {
  return r.DealSolvable();
}

[[gnu::noinline]] int WinRateTest(Mahjong::LevelCreator& creator, const Mahjong::MapData& map, int games) {
  return creator.TestWinRate(map, int(map.tiles.size()), games).totalWin;
}

}  // namespace Mahjong::bench

int main(int argc, char** argv) {
  using namespace Mahjong::bench;
  const int n = argc == 3 ? std::atoi(argv[2]) : 0;
  const std::string mode = argc == 3 ? argv[1] : "";
  const bool play = mode == "play" || mode == "flatplay";
  if (n <= 0 || (!play && mode != "deal" && mode != "flatdeal" && mode != "winrate")) {
    std::fprintf(stderr, "usage: solver_runs play|deal|flatplay|flatdeal|winrate N\n");
    return 2;
  }
  Mahjong::Utils::Rand().Seed(1);
  if (mode == "winrate") {
    Mahjong::LevelCreator creator;
    creator.Jobs(1);
    Mahjong::MapData map;
    map.tiles = Board144(7);
    std::printf("%d\n", WinRateTest(creator, map, n));
    return 0;
  }
  if (mode.rfind("flat", 0) == 0) {
    FlatSolverBoard r;
    long total = 0;
    if (play) {
      r.DealSolvable();
      for (int i = 0; i < n; ++i) {
        FlatBuildBoard(r);
        total += FlatSmartPlay(r);
      }
    } else {
      for (int i = 0; i < n; ++i) total += FlatSolvableDeal(r);
    }
    std::printf("%ld\n", total);
    return 0;
  }
  Runs r;
  long total = 0;
  if (play) {
    r.DealSolvable();
    for (int i = 0; i < n; ++i) {
      BuildBoard(r);
      total += SmartPlay(r);
    }
  } else {
    for (int i = 0; i < n; ++i) total += SolvableDeal(r);
  }
  std::printf("%ld\n", total);
  return 0;
}
