// The exact solver over random plain deals of the 144-tile bench board: the time and the positions of each
// proof, their median and slowest, the share decided within the budget and the share found unsolvable. Two
// deals: the dealer's quick deal (each pair a face drawn from the 38) and four tiles to each of 36 faces.
// Then Google Benchmark times one proof of a fixed deal of each.
//   bench_exact [deals (1000)] [budget (1000000)] [first seed (1000)] [each: a line per deal]
// The deals of four tiles a face are a fifth as many unless the deals are given: their slowest proofs take a
// minute each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "BenchBoards.h"
#include "PeakMemory.h"
#include "board/Config.h"
#include "board/Utils.h"
#include "engine/core/Random.h"
#include "solver/ExactSolver.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong::bench {
namespace {

enum class Deal { Quick, FourEach };

void DealFaces(std::vector<TileData>& tiles, Deal deal, std::uint64_t seed) {
  if (deal == Deal::Quick) {
    Utils::Rand().Seed(seed);
    ShuffleUtils::ShuffleTileType(tiles.data(), int(tiles.size()), Config::MaxTileType);
    return;
  }
  Random random(seed);
  std::vector<int> faces;
  for (size_t i = 0; i < tiles.size(); ++i) faces.push_back(int(i / 4));
  for (size_t i = faces.size(); i > 1; --i) std::swap(faces[i - 1], faces[size_t(random.Next(int(i)))]);
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i].type = faces[i];
}

double ThreadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Run {
  double ms;
  std::int64_t positions;
  ProofVerdict verdict;
  std::uint64_t seed;
};

void Survey(const char* name, Deal deal, int deals, std::int64_t budget, std::uint64_t firstSeed, bool each) {
  std::vector<TileData> tiles = Board144(7);
  ExactSolver solver(int(tiles.size()));
  std::vector<Run> runs;
  for (int i = 0; i < deals; ++i) {
    const std::uint64_t seed = firstSeed + std::uint64_t(i);
    DealFaces(tiles, deal, seed);
    // The thread's own processor time: on a busy machine the wall clock also counts the waits for a core.
    const double start = ThreadMilliseconds();
    const Proof proof = solver.Solve(ProofBoard{tiles.data(), int(tiles.size())}, budget);
    const double ms = ThreadMilliseconds() - start;
    runs.push_back({ms, proof.positions, proof.verdict, seed});
    if (each)
      std::printf("  deal %llu: %s, %.1f ms\n", (unsigned long long)seed, Describe(proof).c_str(), ms);
  }
  auto count = [&](ProofVerdict v) {
    return std::count_if(runs.begin(), runs.end(), [v](const Run& r) { return r.verdict == v; });
  };
  std::vector<Run> byTime = runs;
  std::sort(byTime.begin(), byTime.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
  std::vector<std::int64_t> positions;
  for (const Run& r : runs) positions.push_back(r.positions);
  std::sort(positions.begin(), positions.end());
  const Run& slowest = byTime.back();
  const auto at = [&](double q) {
    return byTime[std::min(byTime.size() - 1, size_t(q * double(byTime.size())))];
  };
  std::printf(
      "%s: %d deals, budget %lld positions\n"
      "  decided %.1f %% (solvable %lld, unsolvable %lld = %.1f %%, undecided %lld)\n"
      "  processor time per proof: median %.3f ms, 90th %.3f ms, 99th %.3f ms, slowest %.1f ms (deal seed "
      "%llu, %lld "
      "positions, %s)\n"
      "  positions: median %lld, 99th %lld\n",
      name, deals, (long long)budget,
      100.0 * double(count(ProofVerdict::Solvable) + count(ProofVerdict::Unsolvable)) / double(deals),
      (long long)count(ProofVerdict::Solvable), (long long)count(ProofVerdict::Unsolvable),
      100.0 * double(count(ProofVerdict::Unsolvable)) / double(deals),
      (long long)count(ProofVerdict::Undecided), at(0.5).ms, at(0.9).ms, at(0.99).ms, slowest.ms,
      (unsigned long long)slowest.seed, (long long)slowest.positions, ProofVerdictName(slowest.verdict),
      (long long)positions[positions.size() / 2],
      (long long)positions[std::min(positions.size() - 1, positions.size() * 99 / 100)]);
}

void BM_ProveQuickDeal(benchmark::State& state) {
  std::vector<TileData> tiles = Board144(7);
  DealFaces(tiles, Deal::Quick, 1000);
  ExactSolver solver(int(tiles.size()));
  for (auto _ : state) benchmark::DoNotOptimize(solver.Solve(ProofBoard{tiles.data(), int(tiles.size())}));
}
BENCHMARK(BM_ProveQuickDeal)->Unit(benchmark::kMillisecond);

void BM_ProveFourEach(benchmark::State& state) {
  std::vector<TileData> tiles = Board144(7);
  DealFaces(tiles, Deal::FourEach, 1000);
  ExactSolver solver(int(tiles.size()));
  for (auto _ : state) benchmark::DoNotOptimize(solver.Solve(ProofBoard{tiles.data(), int(tiles.size())}));
}
BENCHMARK(BM_ProveFourEach)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Mahjong::bench

int main(int argc, char** argv) {
  int deals = 1000;
  long long budget = Mahjong::ExactSolver::DefaultBudget;
  unsigned long long firstSeed = 1000;
  bool each = false;
  std::vector<char*> rest = {argv[0]};
  std::vector<std::string> plain;
  for (int i = 1; i < argc; ++i) (argv[i][0] == '-' ? rest.push_back(argv[i]) : plain.push_back(argv[i]));
  int fourEach = deals / 5;
  if (plain.size() > 0) deals = fourEach = std::atoi(plain[0].c_str());
  if (plain.size() > 1) budget = std::atoll(plain[1].c_str());
  if (plain.size() > 2) firstSeed = std::strtoull(plain[2].c_str(), nullptr, 10);
  each = plain.size() > 3 && plain[3] == "each";
  Mahjong::bench::Survey("quick deal (38 faces, pairs drawn)", Mahjong::bench::Deal::Quick, deals, budget,
                         firstSeed, each);
  Mahjong::bench::Survey("four tiles to each of 36 faces", Mahjong::bench::Deal::FourEach, fourEach, budget,
                         firstSeed, each);
  std::printf("peak memory of the process: %.1f MB (one solver for 144 tiles at a time)\n", PeakMegabytes());
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
