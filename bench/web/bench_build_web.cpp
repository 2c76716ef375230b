// The board build that the browser runs on its main thread (no worker there): a 144-tile, 4-layer level
// dealt until the smart bot clears it, then laid out for play, as a level's start does. Built by the
// browser build for node (make bench-web), so the figures are WebAssembly's in the browser's engine.
// Prints the median and the slowest of the runs, in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchBoards.h"
#include "board/Utils.h"
#include "data/MapData.h"
#include "solver/GameUtils.h"

using namespace Mahjong;

int main() {
  constexpr int Runs = 40;
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController tiles(board, pool);
  std::vector<double> ms;
  int deals = 0;
  for (int run = 0; run < Runs; ++run) {
    MapData map;
    map.tiles = bench::Board144(unsigned(run + 1));
    Utils::Rand().Seed(run + 1);
    const auto start = std::chrono::steady_clock::now();
    deals += GameUtils::GenMapCore(map, tiles, nullptr, &pool, true);
    InitTiles(tiles, map, int(map.tiles.size()), true, true);
    tiles.SetupData(true, tiles.RemoveTilesShared());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    tiles.Clear(true);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("board build, 144 tiles, %d runs: median %.1f ms, slowest %.1f ms, %.1f deals a build\n", Runs,
              ms[ms.size() / 2], ms.back(), double(deals) / Runs);
  return 0;
}
