#pragma once
// Board geometry in world units, and the shared generator of the dealer, the shuffle and the generator.
#include "engine/core/Random.h"
#include "engine/core/Vector.h"

namespace Mahjong {

class Tile;

struct Utils {
  // The world centre of a tile of width × height nodes with its origin at the grid position. The
  // half-size term is in world units, not node steps: a normal tile's centre is 0.5 right of its origin.
  static float GetTilePosX(int gridX, float width);
  static float GetTilePosY(int gridY, float height);
  // How far left and up a tile's art is drawn on layer gridL (the stacked look; hit tests use it too).
  static Vector3 GetLayerOffset(int gridL);
  // The nearest node; may lie outside the board.
  static Vector2Int FindNodeGridCoord(Vector3 position);
  // Widens a world bounding box by one tile; the layer term uses the board's highest layer for every tile.
  static void CheckLimit(float& leftMostX, float& rightMostX, float& topMostY, float& bottomMostY, int gridX,
                         int gridY, int tileWidth, int tileHeight, int totalLayer);
  // The off-screen offset of the shuffle's flight.
  static Vector3 GetHeightPosOffset(const Tile& tile, bool isRight);

  // This thread's shared generator.
  static Random& Rand();
};

}  // namespace Mahjong
