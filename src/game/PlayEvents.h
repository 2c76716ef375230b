#pragma once
// Events a tile view raises when it is selected or deselected; the game controller parents its
// selection marker to the selected tile's art.
#include "engine/core/Event.h"

namespace Mahjong {

class GameObject;

struct PlayEvents {
  static inline Event<GameObject*> SelectTile;
  static inline Event<> DeSelectTile;
};

}  // namespace Mahjong
