#pragma once
// Events a tile view raises when it is selected or deselected; the game controller parents its
// selection marker to the selected tile's art. The owner of the board holds one and hands it to the
// factory that makes the views and to the controller; it outlives both.
#include "engine/core/Event.h"

namespace Mahjong {

class GameObject;

struct PlayEvents {
  Event<GameObject*> SelectTile;
  Event<> DeSelectTile;
};

}  // namespace Mahjong
