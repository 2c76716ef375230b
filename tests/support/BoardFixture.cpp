#include "BoardFixture.h"

#include <gtest/gtest.h>

#include "board/Utils.h"

namespace Mahjong::testing {

TileData T(int x, int y, int l, int type, O o, B b, P p, bool up) {
  return TileData(x, y, 2, 2, l, type, o, b, p, up, 0);
}

TileData Fence(int x, int y, int l) {
  return TileData(x, y, 4, 4, l, 0, O::FenceTile, B::None, P::None, true, 0);
}

std::vector<TileData> Board144() {
  struct Layer {
    int x0, y0, columns, rows;
  };
  const Layer layers[] = {{0, 0, 10, 8}, {2, 2, 8, 5}, {4, 4, 6, 3}, {7, 5, 3, 2}};
  std::vector<TileData> tiles;
  for (int l = 0; l < 4; ++l)
    for (int r = 0; r < layers[l].rows; ++r)
      for (int c = 0; c < layers[l].columns; ++c)
        tiles.push_back(T(layers[l].x0 + 2 * c, layers[l].y0 + 2 * r, l));
  return tiles;
}

void RecordingView::RefreshTransform(const Tile& tile) {
  position = {Utils::GetTilePosX(tile.gridX, float(tile.width)),
              Utils::GetTilePosY(tile.gridY, float(tile.height)), -float(tile.gridL)};
  artOffset = Utils::GetLayerOffset(tile.gridL);
}

void RecordingView::Unwrap(BlockerType, BlockDirection side, bool) {
  const char* name = side == BlockDirection::Left    ? "Left"
                     : side == BlockDirection::Right ? "Right"
                     : side == BlockDirection::Top   ? "Top"
                                                     : "Bottom";
  log->push_back(std::string("Unwrap ") + name);
}

TestBoard::TestBoard(const std::vector<TileData>& tiles, PlayMode mode, Direction fenceDir, bool undo,
                     bool views)
    : pool(views, false) {
  if (views) pool.viewFactory = [this] { return std::make_unique<RecordingView>(&viewLog); };
  controller.Init(tiles.data(), int(tiles.size()), fenceDir, mode, views, undo);
  viewLog.clear();
}

Tile* TestBoard::At(int x, int y, int l) const {
  Tile* t = controller.FindTileAt(x, y, l);
  EXPECT_NE(t, nullptr) << "no tile at (" << x << ", " << y << ", " << l << ")";
  return t;
}

}  // namespace Mahjong::testing
