#include "PlayBoards.h"

#include <memory>

#include "solver/BotController.h"

namespace Mahjong::testing {

MapData Pyramid() {
  MapData map;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) map.tiles.push_back(T(4 + 2 * x, 4 + 2 * y, 0, (x + 4 * y) / 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) map.tiles.push_back(T(6 + 2 * x, 5 + 2 * y, 1, 10 + y));
  return map;
}

MapData Tower() {
  MapData map;
  map.tiles = {T(4, 4, 0, 1), T(4, 4, 1, 1)};
  return map;
}

bool SolvableAsDealt(const MapData& map) {
  BoardController board(20, 22, 6);
  PoolController pool(false, false);
  TileController controller(board, pool);
  InitTiles(controller, map, int(map.tiles.size()), false, false);
  BotController bot;
  return bot.PlaySmart(controller);
}

PlayBoard::PlayBoard() {
  pool.viewFactory = [this] { return std::make_unique<RecordingView>(&log); };
}

}  // namespace Mahjong::testing
