#pragma once
// What the tile views of one board share: the skin they draw with, the selection they raise, and the
// board's drawing settings. The board's owner (the game manager, the level tool) holds one; it outlives
// the views and the controller it is handed to.
#include "board/Direction.h"
#include "game/PlayEvents.h"
#include "game/TileSkin.h"

namespace Mahjong {

struct TileLook {
  // The skin's art comes from `assets`, which outlives the look.
  explicit TileLook(Assets& assets) : skin(assets) {}

  TileSkin skin;
  PlayEvents events;
  // Whether the free-tile highlighting is on (the player's setting); the game sets it.
  bool showFreeTiles = true;
  // The fence's door side of the level in play, for its face.
  Direction fenceDir = Direction::Left;
  // The camera's pixels per unit at the chameleon badges' last fitting; 0: not yet known.
  float badgePixelsPerUnit = 0;
};

}  // namespace Mahjong
