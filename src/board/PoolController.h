#pragma once
// The tile pool shared by the tile controllers of one thread: tiles are made once and reused.
#include <functional>
#include <memory>
#include <vector>

#include "board/Tile.h"

namespace Mahjong {

class PoolController {
 public:
  // Makes the view of a new tile when the pool hands out tiles with views (set by the game).
  using ViewFactory = std::function<std::unique_ptr<TileView>()>;

  PoolController(bool withView, bool destructive);
  ~PoolController();
  PoolController(const PoolController&) = delete;
  PoolController& operator=(const PoolController&) = delete;

  // A tile made new with these values: a pooled one, or a new one (with a view when withView is set).
  Tile* GetTile(int gridX, int gridY, int layer, int width, int height, int type, ObjectiveType objective,
                BlockerType blocker, PowerupType powerup, bool useView, bool isUp, int unblockFlags);
  // Takes a tile back (once, however often it is released) and hides it; destructive pools destroy it.
  void Release(Tile* tile);
  // Destroys the pooled tiles that have no view object.
  void EmptyPool();
  // Clears the node references of every pooled tile.
  void Refresh();
  const std::vector<Tile*>& GetTiles() const { return availableTileStack; }
  // Every tile this pool made and has not destroyed, in play or pooled.
  int OwnedCount() const { return int(owned.size()); }

  bool withView;
  bool destructive;
  ViewFactory viewFactory;

 private:
  void DestroyTile(Tile* tile);

  std::vector<Tile*> availableTileStack;  // doubles are refused through each tile's pooled flag
  std::vector<std::unique_ptr<Tile>> owned;
};

}  // namespace Mahjong
