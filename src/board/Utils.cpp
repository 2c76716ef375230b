#include "board/Utils.h"

#include <cmath>

#include "board/Config.h"
#include "board/Extensions.h"
#include "board/Tile.h"

namespace Mahjong {

float Utils::GetTilePosX(int gridX, float width) {
  return (width - 1) * 0.5f + gridX * Config::NodeWidth;
}

float Utils::GetTilePosY(int gridY, float height) {
  return (height - 1) * 0.5f + gridY * Config::NodeHeight;
}

Vector3 Utils::GetLayerOffset(int gridL) {
  return {Config::TileLayerOffsetX * gridL, Config::TileLayerOffsetY * gridL, 0};
}

Vector2Int Utils::FindNodeGridCoord(Vector3 p) {
  return {int(std::floor(p.x / Config::NodeWidth + 0.5f)), int(std::floor(p.y / Config::NodeHeight + 0.5f))};
}

void Utils::CheckLimit(float& leftMostX, float& rightMostX, float& topMostY, float& bottomMostY, int gridX,
                       int gridY, int tileWidth, int tileHeight, int totalLayer) {
  const float cx = (tileWidth - 1) * 0.5f + gridX * Config::NodeWidth;
  const float hw = tileWidth * Config::NodeWidth * 0.5f;
  const float left = cx + tileWidth * totalLayer * Config::TileLayerOffsetX - hw;
  const float right = cx + hw;
  const float cy = (tileHeight - 1) * 0.5f + gridY * Config::NodeHeight;
  const float hh = tileHeight * Config::NodeHeight * 0.5f;
  const float top = cy + tileHeight * totalLayer * Config::TileLayerOffsetY + hh;
  const float bottom = cy - hh;
  if (left < leftMostX) leftMostX = left;
  if (right > rightMostX) rightMostX = right;
  if (top > topMostY) topMostY = top;
  if (bottom < bottomMostY) bottomMostY = bottom;
}

Vector3 Utils::GetHeightPosOffset(const Tile& tile, bool isRight) {
  return {isRight ? 25.0f : -25.0f, 0, -0.5f * tile.layer};
}

Random& Utils::Rand() {
  static thread_local Random random;
  return random;
}

Random& Extensions::rng() {
  static thread_local Random random;
  return random;
}

}  // namespace Mahjong
