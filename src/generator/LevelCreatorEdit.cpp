// Hand editing on LevelCreator's edit board: adding, picking and removing tiles, the hand-added history,
// the displayed layer, moving the whole level and rebuilding the board from the edits.
#include <algorithm>
#include <tuple>

#include "data/MapData.h"
#include "generator/LevelCreator.h"
#include "solver/GameUtils.h"

namespace Mahjong {

namespace {

// Both rectangles are half-open, so tiles that only share an edge do not overlap: a tile at x 4 of
// width 2 covers nodes 4 and 5, and another may start at 6.
bool Overlaps(const Tile& t, int x, int y, int w, int h) {
  return x < t.gridX + t.width && t.gridX < x + w && y < t.gridY + t.height && t.gridY < y + h;
}

using Place = std::tuple<int, int, int>;

}  // namespace

// The lists hold raw pointers to tiles of the board, so this must run again whenever the board is
// cleared or built anew.
void LevelCreator::RebuildLayerLists() {
  for (auto& list : layerTiles) list.clear();
  for (Tile* t : editTiles.GetTiles())
    if (t->gridL >= 0 && t->gridL < Config::MaxLayer) layerTiles[size_t(t->gridL)].push_back(t);
  HistoryAddedTilesList.clear();
  currentTile = nullptr;
}

bool LevelCreator::CanPlaceTile(int x, int y, int layer, int size) const {
  if (x < 0 || y < 0 || layer < 0 || layer >= Config::MaxLayer || size <= 0) return false;
  if (x + size > Config::MaxWidth || y + size > Config::MaxHeight) return false;
  // Every node of the new tile is checked, not only the one under the pointer.
  return std::none_of(editTiles.GetTiles().begin(), editTiles.GetTiles().end(), [&](const Tile* t) {
    // A tile can span several layers, counted up from gridL: with gridL 1 and layer 2 it blocks
    // layers 1 and 2, but not 3.
    return t->gridL <= layer && layer < t->gridL + t->layer && Overlaps(*t, x, y, size, size);
  });
}

Tile* LevelCreator::AddTileByHand(int x, int y, int layer, int size) {
  if (!CanPlaceTile(x, y, layer, size)) return nullptr;
  Tile* tile = editTiles.AddTile(x, y, layer, size, size, 0, ObjectiveType::None, BlockerType::None,
                                 PowerupType::None, true, 0);
  layerTiles[size_t(layer)].push_back(tile);
  // The size is tested before the push, so 100 entries grow to 101 and from then on each push
  // drops the oldest. A dropped tile stays on the board; only the undo forgets it.
  if (HistoryAddedTilesList.size() > MaxHistory) HistoryAddedTilesList.pop_front();
  HistoryAddedTilesList.push_back(tile);
  editTiles.CheckAllTiles();
  return tile;
}

void LevelCreator::RemoveTileByHand(Tile* tile) {
  if (!tile) return;
  // The pool hands the same object out again: no list may keep it once it is gone.
  for (auto& list : layerTiles) std::erase(list, tile);
  std::erase(HistoryAddedTilesList, tile);
  if (currentTile == tile) currentTile = nullptr;
  editTiles.RemoveTile(tile);
  editTiles.CheckAllTiles();
}

bool LevelCreator::RemoveLastAdded() {
  if (HistoryAddedTilesList.empty()) return false;
  // No pop here: RemoveTileByHand erases the tile from the history itself.
  RemoveTileByHand(HistoryAddedTilesList.back());
  return true;
}

Tile* LevelCreator::TileAtNode(int x, int y, int fromLayer) const {
  // Tiles are ranked by gridL, their lowest layer, even when they span more. Stays null when
  // nothing covers the node.
  Tile* best = nullptr;
  const int top = fromLayer < 0 ? Config::MaxLayer - 1 : fromLayer;
  for (Tile* t : editTiles.GetTiles())
    if (t->gridL <= top && Overlaps(*t, x, y, 1, 1) && (!best || t->gridL > best->gridL)) best = t;
  return best;
}

bool LevelCreator::MoveLevel(Direction direction) {
  const FixedList<Tile*>& tiles = editTiles.GetTiles();
  // The rules below hold trivially for an empty board, which would then report a move.
  if (tiles.Count() == 0) return false;
  int dx = 0, dy = 0;
  auto all = [&](auto rule) { return std::all_of(tiles.begin(), tiles.end(), rule); };
  switch (direction) {
    case Direction::Left:
      if (!all([](const Tile* t) { return t->gridX > 0; })) return false;
      dx = -1;
      break;
    case Direction::Right:
      if (!all([](const Tile* t) { return t->gridX + t->width < Config::MaxWidth; })) return false;
      dx = 1;
      break;
    case Direction::Top:
      if (!all([](const Tile* t) { return t->gridY + t->height < Config::MaxHeight; })) return false;
      // Top means a larger y: rows count upwards.
      dy = 1;
      break;
    case Direction::Bottom:
      if (!all([](const Tile* t) { return t->gridY > 0; })) return false;
      dy = -1;
      break;
  }
  RebuildShifted(dx, dy);
  return true;
}

int LevelCreator::ShowTestLayer(int layerNb) {
  currentDisplayedLayerNb = std::clamp(layerNb, -1, Config::MaxLayer - 1);
  return currentDisplayedLayerNb;
}

// With layer 3 displayed, layer 3 is Shown, layer 2 is Reference and layers 4 and 1 are Hidden.
LevelCreator::LayerLook LevelCreator::LookOf(const Tile& tile) const {
  if (currentDisplayedLayerNb < 0 || tile.gridL == currentDisplayedLayerNb) return LayerLook::Shown;
  if (tile.gridL == currentDisplayedLayerNb - 1) return LayerLook::Reference;
  return LayerLook::Hidden;
}

void LevelCreator::StepFace(Tile& tile, int step, int faceCount) {
  if (faceCount <= 0) return;
  // In C++ the remainder of a negative number is negative, hence the second wrap: face 0 stepped
  // by -1 among 36 faces gives -1, then 35.
  const int type = ((tile.type + step) % faceCount + faceCount) % faceCount;
  tile.Refresh(type, tile.objectiveType, tile.blockerType, tile.powerupType);
}

void LevelCreator::FlipDown() {
  for (Tile* t : editTiles.GetTiles())
    if (t->blockerType == BlockerType::Flip) t->FlipDown(false);
}

void LevelCreator::SetObjective(Tile& tile, ObjectiveType type) {
  tile.Refresh(tile.type, type, tile.blockerType, tile.powerupType);
}

void LevelCreator::SetBlocker(Tile& tile, BlockerType type) {
  tile.Refresh(tile.type, tile.objectiveType, type, tile.powerupType);
  // A tile that loses its Flip blocker is turned up again, or it would stay face down with nothing
  // to show why.
  if (type == BlockerType::Flip)
    tile.FlipDown(false);
  else if (!tile.IsUp())
    tile.Flip(false);
}

void LevelCreator::SetPowerup(Tile& tile, PowerupType type) {
  tile.Refresh(tile.type, tile.objectiveType, tile.blockerType, type);
}

MapData LevelCreator::EditedLevel() const {
  // Starting from editMap keeps what the level carries besides its tiles and header.
  MapData map = editMap;
  map.tiles.clear();
  for (const Tile* t : editTiles.GetTiles()) map.tiles.emplace_back(*t);
  map.Header() = Header();
  return map;
}

void LevelCreator::RebuildFromEdits() {
  RebuildShifted(0, 0);
}

// Clearing the board invalidates the tile pointers, so the history and the selection are carried
// across as positions, already shifted to where the tiles will be.
void LevelCreator::RebuildShifted(int dx, int dy) {
  auto shifted = [dx, dy](const Tile& t) { return Place{t.gridX + dx, t.gridY + dy, t.gridL}; };
  std::vector<Place> history;
  for (const Tile* t : HistoryAddedTilesList) history.push_back(shifted(*t));
  const std::optional<Place> selected =
      currentTile ? std::optional<Place>(shifted(*currentTile)) : std::nullopt;
  // Must come before the clear, since it reads the tiles from the board.
  editMap = EditedLevel();
  for (TileData& d : editMap.tiles) {
    d.gridX += dx;
    d.gridY += dy;
  }
  editTiles.Clear(true);
  editTiles.playMode = editMap.playMode;
  // No shuffle: the faces set by hand are kept.
  GameUtils::GenMapSync(editMap, editTiles, &editBoard, &editPool, false, true);
  // This also empties the history and the selection, so both are restored only afterwards.
  RebuildLayerLists();
  auto find = [this](const Place& p) {
    return editTiles.FindTileAt(std::get<0>(p), std::get<1>(p), std::get<2>(p));
  };
  // Walked oldest first, so undo keeps its order; a place without a tile drops out.
  for (const Place& p : history)
    if (Tile* t = find(p)) HistoryAddedTilesList.push_back(t);
  if (selected) currentTile = find(*selected);
}

}  // namespace Mahjong
