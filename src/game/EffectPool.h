#pragma once
// Named pools of reusable effect objects: "AddedPointText" (the floating gain text), "Tile_match" (the
// burst where a pair meets), "Tile_trail" (behind a flying pair), "tile_bomb" (a lightning match).
// An effect object plays its frames once (the trail loops) and then stays out of sight until reused.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Scene.h"

namespace Mahjong {

class Assets;

class EffectPool {
 public:
  // The effects' art comes from `assets`, which outlives the pool.
  EffectPool(Scene& scene, GameObject& parent, Assets& assets);

  bool HasPool(std::string_view name) const;
  // The atlases of the effects' art, to read ahead of the first match.
  static std::vector<std::string_view> Atlases();
  // A free object of that pool (made when none is free), active, its animation restarted.
  GameObject& Spawn(std::string_view pool);
  // Back to its pool and out of sight.
  void Despawn(GameObject& object);
  // Objects of a pool in use; for tests.
  int InUse(std::string_view pool) const;

 private:
  struct Pool {
    std::vector<GameObject*> free;
    std::vector<GameObject*> all;
  };
  GameObject& Make(const std::string& pool);
  Scene& scene;
  GameObject& parent;
  Assets& assets;
  std::map<std::string, Pool, std::less<>> pools;
};

}  // namespace Mahjong
