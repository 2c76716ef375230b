// The generator: the 1000-game win-rate test on the fixed 144-tile, 4-layer board on one thread and on
// every core, and whole-process runs of `mahjong-gen batch`: the example table at 1, 2, 4 and 8 jobs (the
// scaling figures, 20 attempts a row), and one row alone (40 attempts) at 1 job and on every core.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchBoards.h"
#include "board/Utils.h"
#include "generator/LevelCreator.h"

namespace Mahjong::bench {
namespace {

namespace fs = std::filesystem;

void BM_TestWinRate1000(benchmark::State& state) {
  LevelCreator creator;
  creator.Jobs(int(state.range(0)));
  MapData map;
  map.tiles = Board144(7);
  Utils::Rand().Seed(3);
  int wins = 0;
  for (auto _ : state) {
    const TestInfo info = creator.TestWinRate(map, int(map.tiles.size()), 1000);
    wins = info.totalWin;
    benchmark::DoNotOptimize(wins);
  }
  state.counters["winRate"] = wins / 1000.0;
}
BENCHMARK(BM_TestWinRate1000)->Arg(1)->Arg(GameTeam::Cores())->Unit(benchmark::kMillisecond)->UseRealTime();

// The example table four times over (48 rows, distinct level ids), so that 8 jobs have work to share; or
// its first row alone.
fs::path MakeTable(const fs::path& dir, bool oneRow) {
  std::ifstream in(fs::path(MAHJONG_SOURCE_DIR) / "examples" / "params.csv");
  std::string header, line;
  std::getline(in, header);
  std::vector<std::string> rows;
  while (std::getline(in, line))
    if (!line.empty()) rows.push_back(line.substr(line.find(',')));
  const fs::path table = dir / "table.csv";
  std::ofstream out(table);
  out << header << "\n";
  if (oneRow) rows.resize(1);
  for (int copy = 0; copy < (oneRow ? 1 : 4); ++copy)
    for (size_t i = 0; i < rows.size(); ++i) out << copy * 100 + int(i) + 1 << rows[i] << "\n";
  return table;
}

void RunBatch(benchmark::State& state, bool oneRow, int attempts) {
  const int jobs = int(state.range(0));
  const fs::path dir =
      fs::temp_directory_path() / ("mahjong-bench-batch-" + std::to_string(jobs) + (oneRow ? "-row" : ""));
  fs::create_directories(dir);
  const fs::path table = MakeTable(dir, oneRow);
  const std::string command = std::string(MAHJONG_GEN) + " batch " + table.string() + " --out " +
                              (dir / "out").string() + " --attempts " + std::to_string(attempts) +
                              " --games 1000 --seed 1 --no-thumbnails --jobs " + std::to_string(jobs) +
                              " >/dev/null 2>&1";
  // The children's CPU time beside the wall time: on a loaded machine the share of cores the run got
  // (cores) tells a serial stretch from threads that waited for a core.
  const auto cpuSeconds = [] {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  const double cpuBefore = cpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  for (auto _ : state) {
    fs::remove_all(dir / "out");
    if (std::system(command.c_str()) != 0) state.SkipWithError("mahjong-gen batch failed");
  }
  const double cpu = cpuSeconds() - cpuBefore;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  state.counters["cpuSeconds"] = cpu / double(state.iterations());
  state.counters["cores"] = wall > 0 ? cpu / wall : 0;
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  state.counters["peakRssMB"] = double(usage.ru_maxrss) / 1024.0;  // the largest child so far
  fs::remove_all(dir);
}

void BM_BatchProcess(benchmark::State& state) {
  RunBatch(state, false, 20);
}
BENCHMARK(BM_BatchProcess)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_OneRowBatch(benchmark::State& state) {
  RunBatch(state, true, 40);
}
BENCHMARK(BM_OneRowBatch)
    ->Arg(1)
    ->Arg(GameTeam::Cores())
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace Mahjong::bench

BENCHMARK_MAIN();
