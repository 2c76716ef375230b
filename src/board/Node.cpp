/*
 * Validates a cell's layer count at construction and raises the out-of-range error for the inline
 * accessors in the header.
 */
#include "board/Node.h"

#include <stdexcept>
#include <string>

namespace Mahjong {

Node::Node(int, int horizontal, int vertical, int totalLayer) : gridX(horizontal), gridY(vertical) {
  // Checked first because occupation has MaxLayers slots: 8 is accepted, 9 throws.
  if (totalLayer < 0 || totalLayer > MaxLayers)
    throw std::invalid_argument("a node holds 0 to " + std::to_string(MaxLayers) + " layers, not " +
                                std::to_string(totalLayer));
  layerCount = totalLayer;
}

void Node::ThrowLayer(int layer) const {
  throw std::out_of_range("layer " + std::to_string(layer) + " is outside the board at node (" +
                          std::to_string(gridX) + ", " + std::to_string(gridY) + ")");
}

}  // namespace Mahjong
