#pragma once
// The grid of one board: width × height nodes, row-major from the bottom-left, each with its layers.
#include <cstddef>
#include <vector>

#include "board/Node.h"
#include "engine/core/Vector.h"

namespace Mahjong {

class BoardController {
 public:
  BoardController(int w, int h, int l);
  // Nodes link to each other by address: a board is never copied or moved.
  BoardController(const BoardController&) = delete;
  BoardController& operator=(const BoardController&) = delete;

  void CreateMap();
  void FindNeighbors();
  // Every node empty; the neighbour links stay.
  void Clear();

  // None outside the board.
  Node* FindNodeAt(int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
                   static_cast<unsigned>(y) < static_cast<unsigned>(height)
               ? &nodes[size_t(x + y * width)]
               : nullptr;
  }
  const Node* FindNodeAt(int x, int y) const { return const_cast<BoardController*>(this)->FindNodeAt(x, y); }
  Node* FindNodeAt(Vector3 worldPosition);

  // Every node of [x, x + w) × [y, y + h) exists and is empty at layer.
  bool IsAvailableAt(int x, int y, int layer, int w, int h) const;
  // Every node of the rectangle exists and is occupied at layer: a full base to stand on.
  bool HasBaseAt(int x, int y, int layer, int w, int h) const;

  int width;
  int height;
  int layer;
  std::vector<Node> nodes;  // the node (x, y) at x + y × width
};

}  // namespace Mahjong
