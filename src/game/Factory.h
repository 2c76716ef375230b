#pragma once
// Makes tiles with views for the tile pool: one per scene, owned by the game manager.
#include <memory>

#include "board/PoolController.h"
#include "board/Tile.h"
#include "engine/Scene.h"
#include "game/TileLook.h"

namespace Mahjong {

class Factory {
 public:
  // Tile objects are created under parent (the board's root); their views draw and raise with `look`
  // (which outlives them).
  Factory(Scene& scene, GameObject& parent, TileLook& look);
  ~Factory();
  Factory(const Factory&) = delete;
  Factory& operator=(const Factory&) = delete;

  std::unique_ptr<Tile> CreateTile(int gridX, int gridY, int layer, int width, int height, int type,
                                   ObjectiveType objective, BlockerType blocker, PowerupType powerup,
                                   bool hasView, bool useView, bool isUp, int unblockFlag);
  // A new view over a fresh instance of the tile template.
  std::unique_ptr<TileView> CreateView();
  // Lets the pool make its tiles with views through this factory.
  void Attach(PoolController& pool);

  ObjectTemplate tileTemplate;

 private:
  Scene& scene;
  GameObject& parent;
  TileLook& look;
};

}  // namespace Mahjong
