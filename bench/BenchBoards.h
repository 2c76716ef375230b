#pragma once
// Fixed boards for the benchmarks: a 144-tile level on four layers, faces dealt from a seed.
#include <vector>

#include "board/TileController.h"
#include "board/TileData.h"
#include "solver/BotController.h"

namespace Mahjong::bench {

// 80 + 40 + 18 + 6 tiles; the top layer lies half over the tiles below. With rabbits, some tiles are
// rabbits (the suggestion search then counts objective neighbours).
std::vector<TileData> Board144(unsigned seed, bool rabbits = false);

// That board on an invisible tile controller, built again by Build.
struct BenchBoard {
  explicit BenchBoard(bool rabbits = false) : tiles(Board144(7, rabbits)) {}
  void Build() {
    controller.Clear(true);
    controller.Init(tiles.data(), int(tiles.size()));
  }
  std::vector<TileData> tiles;
  BoardController board{20, 22, 6};
  PoolController pool{false, false};
  TileController controller{board, pool};
};

// With the solver: deals until the smart play clears the board; the board is then built again, ready
// to play. Returns the deals made.
struct SolverBoard : BenchBoard {
  int DealSolvable();
  BotController bot;
};

}  // namespace Mahjong::bench
