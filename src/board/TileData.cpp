#include "board/TileData.h"

#include "board/Tile.h"

namespace Mahjong {

TileData::TileData(const Tile& tile)
    : width(tile.width),
      height(tile.height),
      gridX(tile.gridX),
      gridY(tile.gridY),
      gridL(tile.gridL),
      type(tile.type),
      unblockFlag(tile.unblockFlag),
      objectiveType(tile.objectiveType),
      blockerType(tile.blockerType),
      powerupType(tile.powerupType),
      isUp(tile.IsUp()) {}

TileData::TileData(int x, int y, int w, int h, int l, int t, ObjectiveType sT, BlockerType bT, PowerupType pT,
                   bool up, int block) {
  Refresh(x, y, w, h, l, t, sT, bT, pT, up, block);
}

void TileData::Refresh(int x, int y, int w, int h, int l, int t, ObjectiveType sT, BlockerType bT,
                       PowerupType pT, bool up, int block) {
  gridX = x;
  gridY = y;
  width = w;
  height = h;
  gridL = l;
  type = t;
  objectiveType = sT;
  blockerType = bT;
  powerupType = pT;
  isUp = up;
  unblockFlag = block;
}

bool TileData::IsEqual(const TileData& o) const {
  return width == o.width && height == o.height && gridX == o.gridX && gridY == o.gridY && gridL == o.gridL &&
         objectiveType == o.objectiveType && blockerType == o.blockerType && powerupType == o.powerupType;
}

std::string TileData::Log() const {
  return std::to_string(gridX) + "-" + std::to_string(gridY) + "-" + std::to_string(gridL) + "|" +
         std::to_string(width) + "-" + std::to_string(height) + "|" + std::to_string(type) + "|" +
         ToString(objectiveType) + "-" + ToString(blockerType) + "-" + ToString(powerupType);
}

}  // namespace Mahjong
