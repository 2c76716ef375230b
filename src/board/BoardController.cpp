#include "board/BoardController.h"

#include "board/Utils.h"

namespace Mahjong {

BoardController::BoardController(int w, int h, int l) : width(w), height(h), layer(l) {
  CreateMap();
  FindNeighbors();
}

void BoardController::CreateMap() {
  nodes.clear();
  nodes.reserve(size_t(width > 0 && height > 0 ? width * height : 0));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) nodes.emplace_back(x + y * width, x, y, layer);
}

void BoardController::FindNeighbors() {
  for (Node& node : nodes) {
    const int x = node.gridX, y = node.gridY;
    std::array<Node*, 4> links{};
    links[size_t(Direction::Left)] = FindNodeAt(x - 1, y);
    links[size_t(Direction::Top)] = FindNodeAt(x, y + 1);
    links[size_t(Direction::Right)] = FindNodeAt(x + 1, y);
    links[size_t(Direction::Bottom)] = FindNodeAt(x, y - 1);
    node.SetNeighbours(links);
  }
}

void BoardController::Clear() {
  for (Node& node : nodes) node.Clear();
}

Node* BoardController::FindNodeAt(Vector3 worldPosition) {
  const Vector2Int grid = Utils::FindNodeGridCoord(worldPosition);
  return FindNodeAt(grid.x, grid.y);
}

bool BoardController::IsAvailableAt(int x, int y, int l, int w, int h) const {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const Node* node = FindNodeAt(x + i, y + j);
      if (!node || node->IsOccupied(l)) return false;
    }
  return true;
}

bool BoardController::HasBaseAt(int x, int y, int l, int w, int h) const {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const Node* node = FindNodeAt(x + i, y + j);
      if (!node || !node->IsOccupied(l)) return false;
    }
  return true;
}

}  // namespace Mahjong
