#pragma once
// Undo entries: the one or two tiles removed together, and the tile an in-game shuffle moved.
#include <array>
#include <optional>
#include <vector>

#include "board/TileData.h"
#include "engine/core/Vector.h"

namespace Mahjong {

class Tile;

struct UndoData {
  std::vector<TileData> data;                      // in the order given
  std::optional<std::array<TileData, 2>> replace;  // [former place, new place] of a shuffled tile

  UndoData() = default;
  UndoData(const Tile& t1, const Tile* t2);
  // Records that t moved to newPos; a former record is overwritten.
  void AddReplace(const Tile& t, Vector3Int newPos);
};

struct UndoDataStack {
  std::vector<UndoData> data;  // the most recent entry last

  bool Empty() const { return data.empty(); }
  int Count() const { return int(data.size()); }
  void Push(UndoData entry) { data.push_back(std::move(entry)); }
  UndoData& Peek() { return data.back(); }
  UndoData Pop() {
    UndoData top = std::move(data.back());
    data.pop_back();
    return top;
  }
  void Clear() { data.clear(); }
};

}  // namespace Mahjong
