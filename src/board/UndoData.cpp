#include "board/UndoData.h"

#include "board/Tile.h"

namespace Mahjong {

UndoData::UndoData(const Tile& t1, const Tile* t2) {
  data.reserve(t2 ? 2 : 1);
  data.emplace_back(t1);
  if (t2) data.emplace_back(*t2);
}

void UndoData::AddReplace(const Tile& t, Vector3Int newPos) {
  TileData moved(t);
  moved.gridX = newPos.x;
  moved.gridY = newPos.y;
  moved.gridL = newPos.z;
  replace = std::array<TileData, 2>{TileData(t), moved};
}

}  // namespace Mahjong
