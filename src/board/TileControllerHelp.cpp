// The tile controller's help for the player: pair suggestions and undo.
#include <algorithm>
#include <array>

#include "board/Config.h"
#include "board/TileController.h"
#include "board/TileUtils.h"

namespace Mahjong {

namespace {

bool IsCandidate(const Tile& t) {
  if (t.IsBlock() || !t.IsUp() || t.isMarkedForDestroy) return false;
  if (t.powerupType != PowerupType::None || t.blockerType != BlockerType::None) return false;
  return t.objectiveType == ObjectiveType::None || TileUtils::IsSpecifiedType(t.objectiveType);
}

bool CountsForPoint(const Tile* t) {
  return t && !t->isMarkedForDestroy && t->objectiveType != ObjectiveType::None;
}

// Objective tiles on the nodes around t on its layer, counted per node: the nodes of
// Tile::GetRelatedNodes, which are exactly the outside neighbours of the tile's edge slots.
int ObjectiveNeighbours(const Tile& t) {
  const int l = t.gridL, w = t.width, h = t.height;
  int count = 0;
  auto look = [&](int slot, Direction side) {
    const Node* node = t.nodes[size_t(slot)];
    const Node* n = node ? node->GetNeighbor(side) : nullptr;
    if (n && CountsForPoint(n->GetOccupied(l))) ++count;
  };
  for (int r = 0; r < h; ++r) {
    look(r * w, Direction::Left);
    look(r * w + w - 1, Direction::Right);
  }
  for (int c = 0; c < w; ++c) {
    look(c, Direction::Bottom);
    look((h - 1) * w + c, Direction::Top);
  }
  return count;
}

// Candidates are face up, carry no blocker and no power-up and are plain or of a kind that pairs with its
// own kind, so for them the pair rule is equality of the dense pairing key. Faces beyond the table use the
// full rule.
int MatchKey(const Tile& t) {
  return t.Pairing().Dense();
}

// Puts the pair at the first entry worth less, pushing the rest down; a pair worth no more than every
// entry is dropped.
void Insert(Suggestions& result, Tile* a, Tile* b, int value) {
  for (int i = 0; i < result.Count(); ++i) {
    if (result[i].point < value) {
      for (int j = result.Count() - 1; j > i; --j) result[j] = result[j - 1];
      result[i] = PowerupMatchingInfo(a, b, value);
      return;
    }
  }
}

}  // namespace

Suggestions TileController::FindSuggestTilesForPowerup() {
  // 1. Candidates, scanning from the last tile, with their points.
  int count = 0;
  const int capacity = int(availablePowerupMatching.size());
  bool keyed = true;
  for (int i = tiles.Count() - 1; i >= 0 && count < capacity; --i) {
    Tile* t = tiles.Data()[i];
    if (!IsCandidate(*t)) continue;
    int point = 1;
    if (objectiveTileNb > 0) {
      point += ObjectiveNeighbours(*t);
      if (t->gridL > 0)
        for (int s = 0; s < t->nodeLength; ++s)
          if (const Node* node = t->nodes[size_t(s)]; node && CountsForPoint(node->GetOccupied(t->gridL - 1)))
            ++point;
    }
    availablePowerupMatching[size_t(count++)].Refresh(t, point);
    keyed = keyed && MatchKey(*t) >= 0;
  }

  // 2. The result: wanted empty entries.
  int wanted = suggestionCount;
  Suggestions result;
  for (int i = 0; i < wanted; ++i) result.Add({});

  // 3. Pairing: each unmarked candidate takes the first later unmarked candidate it pairs with.
  PowerupMatchingInfo* c = availablePowerupMatching.data();
  auto pair = [&](int p, int q) {
    c[p].isMark = c[q].isMark = true;
    Insert(result, c[p].tile1, c[q].tile1, c[p].point + c[q].point);
    return --wanted == 0;
  };
  if (keyed) {
    // Within one key the pairs are (1st, 2nd), (3rd, 4th), ...: a candidate's partner is the next
    // candidate with its key, found in one backward pass. Same pairs in the same order as the full scan.
    std::array<int, PairKey::DenseKeys> last;
    last.fill(-1);
    std::array<int, Config::MaxLayerNodes> next;
    for (int i = count - 1; i >= 0; --i) {
      const int key = MatchKey(*c[i].tile1);
      next[size_t(i)] = last[size_t(key)];
      last[size_t(key)] = i;
    }
    for (int p = 0; p < count; ++p) {
      if (c[p].isMark) continue;
      const int q = next[size_t(p)];
      if (q >= 0 && pair(p, q)) return result;
    }
  } else {
    for (int p = 0; p < count; ++p) {
      for (int q = p + 1; q < count && !c[p].isMark; ++q) {
        if (c[q].isMark || !CanMatch(*c[p].tile1, *c[q].tile1)) continue;
        if (pair(p, q)) return result;
      }
    }
  }
  return result;
}

void TileController::AddUndoData(Tile* t1, Tile* t2) {
  if (isSupportUndo && t1) removeTiles->Push(UndoData(*t1, t2));
}

bool TileController::Undo(std::vector<Tile*>& undoTiles) {
  undoTiles.clear();
  if (removeTiles->Empty()) return false;
  const UndoData entry = removeTiles->Pop();

  if (entry.replace) {
    const TileData& from = (*entry.replace)[0];
    const TileData& to = (*entry.replace)[1];
    if (Tile* moved = FindTileAt(to.gridX, to.gridY, to.gridL)) {
      HandleNodesAndTile(moved, false);
      moved->Refresh();
      moved->UpdateGrid(from.gridX, from.gridY, from.gridL);
      moved->RefreshTransform();
      HandleNodesAndTile(moved, true);
    }
  }

  for (const TileData& d : entry.data) {
    Tile* tile = AddTile(d.gridX, d.gridY, d.gridL, d.width, d.height, d.type, d.objectiveType, d.blockerType,
                         d.powerupType, d.isUp, d.unblockFlag);
    undoTiles.push_back(tile);
    if (d.objectiveType != ObjectiveType::None && d.objectiveType != ObjectiveType::FenceTile)
      ++objectiveTileNb;
  }
  CheckAllTiles();
  return true;
}

const TileData* TileController::LastRemovedTile() const {
  if (removeTiles->Empty() || removeTiles->data.back().data.empty()) return nullptr;
  return &removeTiles->data.back().data.front();
}

void TileController::SetupData(bool canSee, std::shared_ptr<UndoDataStack> stack) {
  canSeeFreeTile = canSee;
  removeTiles = stack ? std::move(stack) : std::make_shared<UndoDataStack>();
}

void TileController::RemoveTile(Tile* tile) {
  HandleNodesAndTile(tile, false);
  tiles.Remove(tile);
  tile->Refresh();
  pool.Release(tile);
}

}  // namespace Mahjong
