/*
 * Builds board tiles and, where asked, gives each a view over its own instance of one shared
 * template.
 */
#include "game/Factory.h"

#include "game/TileAssetHolder.h"

namespace Mahjong {

Factory::Factory(Scene& s, GameObject& p, TileLook& l)
    : tileTemplate(TileAssetHolder::BuildTemplate), scene(s), parent(p), look(l) {}

Factory::~Factory() = default;

std::unique_ptr<TileView> Factory::CreateView() {
  GameObject& object = tileTemplate.Instantiate(scene, &parent);
  // A new view starts switched off and is not drawn until something activates it.
  object.SetActive(false);
  return std::make_unique<TileAssetHolder>(object, look);
}

std::unique_ptr<Tile> Factory::CreateTile(int gridX, int gridY, int layer, int width, int height, int type,
                                          ObjectiveType objective, BlockerType blocker, PowerupType powerup,
                                          bool hasView, bool useView, bool isUp, int unblockFlag) {
  auto tile = std::make_unique<Tile>(hasView ? CreateView() : nullptr);
  tile->Refresh(gridX, gridY, layer, width, height, type, objective, blocker, powerup, useView, isUp,
                unblockFlag);
  return tile;
}

void Factory::Attach(PoolController& pool) {
  // The pool keeps a callback into this factory, so the factory must be alive whenever the pool
  // makes a view.
  pool.viewFactory = [this] { return CreateView(); };
}

}  // namespace Mahjong
