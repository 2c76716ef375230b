/*
 * Hands out tiles and takes them back so that they can be reused instead of allocated again. The
 * owned list keeps each tile alive, while the stack holds plain pointers to those waiting. GetTile
 * pops the stack or makes a tile; Release hides it and then pushes it or, in a destructive pool,
 * frees it.
 */
#include "board/PoolController.h"

#include <algorithm>
#include <stdexcept>

#include "board/Config.h"

namespace Mahjong {

PoolController::PoolController(bool view, bool destroy) : withView(view), destructive(destroy) {
  availableTileStack.reserve(Config::MaxTiles);
  owned.reserve(Config::MaxTiles);
}

PoolController::~PoolController() = default;

Tile* PoolController::GetTile(int gridX, int gridY, int layer, int width, int height, int type,
                              ObjectiveType objective, BlockerType blocker, PowerupType powerup, bool useView,
                              bool isUp, int unblockFlags) {
  Tile* tile;
  if (availableTileStack.empty()) {
    std::unique_ptr<TileView> view;
    if (withView) {
      if (!viewFactory) throw std::logic_error("PoolController: tiles with views need a view factory");
      view = viewFactory();
    }
    owned.push_back(std::make_unique<Tile>(std::move(view)));
    tile = owned.back().get();
  } else {
    tile = availableTileStack.back();
    availableTileStack.pop_back();
    // Cleared on leaving the stack, or the next Release would take the tile for one already pooled
    // and ignore it.
    tile->pooled = false;
  }
  tile->Refresh(gridX, gridY, layer, width, height, type, objective, blocker, powerup, useView, isUp,
                unblockFlags);
  return tile;
}

void PoolController::Release(Tile* tile) {
  if (!tile) return;
  tile->Hide();
  if (destructive) {
    DestroyTile(tile);
    return;
  }
  if (tile->pooled) return;
  tile->pooled = true;
  availableTileStack.push_back(tile);
}

void PoolController::EmptyPool() {
  std::vector<Tile*> kept;
  kept.reserve(availableTileStack.size());
  std::vector<Tile*> dropped;
  for (Tile* tile : availableTileStack) (tile->View() ? kept : dropped).push_back(tile);
  availableTileStack = std::move(kept);
  availableTileStack.reserve(Config::MaxTiles);
  for (Tile* tile : dropped) {
    // The tile left the stack in the split above, so clearing the flag spares DestroyTile a search
    // for it.
    tile->pooled = false;
    DestroyTile(tile);
  }
}

void PoolController::Refresh() {
  for (Tile* tile : availableTileStack) tile->Refresh();
}

void PoolController::DestroyTile(Tile* tile) {
  const auto it = std::find_if(owned.begin(), owned.end(), [tile](const auto& p) { return p.get() == tile; });
  if (it == owned.end()) return;
  if (tile->pooled) std::erase(availableTileStack, tile);
  tile->Destroy();
  // The order of owned carries no meaning, so the last entry fills the gap and nothing has to
  // shift.
  std::swap(*it, owned.back());
  owned.pop_back();
}

}  // namespace Mahjong
