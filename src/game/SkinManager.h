#pragma once
// Puts the skin's glow behind the board.
#include "engine/Scene.h"

namespace Mahjong {

class SkinManager {
 public:
  explicit SkinManager(GameObject& glowRoot) : glowRoot(&glowRoot) {}
  // Replaces the glow with "Skins/Glow{id}"; a skin without one shows none.
  void SetSkin(int id);

  GameObject* glowRoot;
};

}  // namespace Mahjong
