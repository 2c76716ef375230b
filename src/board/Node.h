#pragma once
// One cell of the grid: half a tile wide and high. It records, per layer, the tile covering it there.
#include <array>
#include <cstddef>

#include "board/Direction.h"

namespace Mahjong {

class Tile;

class Node {
 public:
  // Layers a node can hold; the board of play has 6, and a fence on the top layer reads one above it.
  static constexpr int MaxLayers = 8;

  // i, the node's index in its board, is not stored. Throws when totalLayer is outside 0 … MaxLayers.
  Node(int i, int horizontal, int vertical, int totalLayer);

  // Inline: a board is emptied node by node every time the dealer tests a group.
  void Clear() { occupation.fill(nullptr); }
  // None when layer is at or above the number of layers (or below 0).
  Tile* GetOccupied(int layer) const {
    return static_cast<unsigned>(layer) < static_cast<unsigned>(layerCount) ? occupation[size_t(layer)]
                                                                            : nullptr;
  }
  // Throws when layer is outside the node's layers: a tile that does not fit the board is the caller's fault.
  void SetOccupied(int layer, Tile* tile) {
    if (static_cast<unsigned>(layer) >= static_cast<unsigned>(layerCount)) ThrowLayer(layer);
    occupation[size_t(layer)] = tile;
  }
  bool IsOccupied(int layer) const { return GetOccupied(layer) != nullptr; }
  // None at the board's edge.
  Node* GetNeighbor(Direction direction) const { return neighbors[size_t(direction)]; }
  void SetNeighbours(const std::array<Node*, 4>& nodes) { neighbors = nodes; }
  int LayerCount() const { return layerCount; }

  int gridX;
  int gridY;
  std::array<Node*, 4> neighbors{};  // indexed by Direction
  std::array<Tile*, MaxLayers> occupation{};

 private:
  [[noreturn]] void ThrowLayer(int layer) const;
  int layerCount;
};

}  // namespace Mahjong
