#pragma once
// Puts the skin's glow behind the board.
#include "engine/Scene.h"

namespace Mahjong {

class Assets;

class SkinManager {
 public:
  // The glow's art comes from `assets`, which outlives the manager.
  SkinManager(GameObject& glowRoot, Assets& art) : glowRoot(&glowRoot), assets(art) {}
  // Replaces the glow with "Skins/Glow{id}"; a skin without one shows none.
  void SetSkin(int id);

  GameObject* glowRoot;

 private:
  Assets& assets;
};

}  // namespace Mahjong
