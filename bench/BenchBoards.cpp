#include "BenchBoards.h"

#include "board/Extensions.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong::bench {

std::vector<TileData> Board144(unsigned seed, bool rabbits) {
  struct Layer {
    int x0, y0, columns, rows;
  };
  const Layer layers[] = {{0, 0, 10, 8}, {2, 2, 8, 5}, {4, 4, 6, 3}, {7, 5, 3, 2}};
  std::vector<TileData> tiles;
  for (int l = 0; l < 4; ++l)
    for (int r = 0; r < layers[l].rows; ++r)
      for (int c = 0; c < layers[l].columns; ++c)
        tiles.emplace_back(layers[l].x0 + 2 * c, layers[l].y0 + 2 * r, 2, 2, l, 0, ObjectiveType::None,
                           BlockerType::None, PowerupType::None, true, 0);
  std::vector<int> faces;
  for (int i = 0; i < int(tiles.size()); ++i) faces.push_back(i / 4);
  Random random(seed);
  for (int n = int(faces.size()); n > 1; --n) std::swap(faces[size_t(random.Next(n))], faces[size_t(n - 1)]);
  for (size_t i = 0; i < tiles.size(); ++i) {
    tiles[i].type = faces[i];
    if (rabbits && faces[i] == 0) tiles[i].objectiveType = ObjectiveType::RabbitTile;
  }
  return tiles;
}

int SolverBoard::DealSolvable() {
  for (int deals = 1;; ++deals) {
    ShuffleUtils::ShuffleTileType(bot, controller, tiles.data(), int(tiles.size()), Config::MaxTileType);
    controller.Init(tiles.data(), int(tiles.size()));
    const bool cleared = bot.PlaySmart(controller);
    controller.Clear(true);
    if (cleared) return deals;
  }
}

FlatSolverBoard::FlatSolverBoard() : tiles(Board144(7)) {
  layout.Build(tiles.data(), int(tiles.size()));
  board.Bind(layout);
  dealer.Build(tiles.data(), int(tiles.size()));
}

int FlatSolverBoard::DealSolvable() {
  for (int deals = 1;; ++deals) {
    dealer.TestedDeal(bot, tiles.data(), Config::MaxTileType);
    board.Reset(tiles.data());
    if (bot.Clears(board)) return deals;
  }
}

}  // namespace Mahjong::bench
