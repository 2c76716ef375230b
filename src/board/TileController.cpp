/*
 * Runs one board: it builds the tiles from level data, keeps the tile list, the nodes' occupation
 * and the objective count in step, and carries out removals. Creation goes through the pool, Place
 * and HandleNodesAndTile. A removal first lifts the pair off the nodes, then rechecks the tiles it
 * touched and fills a report with chameleons, hidden tiles and tiles that leave by themselves. The
 * affected list and removalCount are working state of one removal at a time, shared by its helper
 * methods.
 */
#include "board/TileController.h"

#include <spdlog/spdlog.h>
#include <climits>
#include <stdexcept>
#include <string>

#include "board/Config.h"
#include "board/Extensions.h"
#include "board/TileFit.h"
#include "board/TileUtils.h"
#include "board/Utils.h"

namespace Mahjong {

namespace {

// A pair of tiles touches at most 2 × (16 side nodes + 16 nodes beneath).
constexpr int MaxAffected = 64;
// Changes noted between two looks of the solver: a pair, what it touched, and a few chains and flips.
constexpr int MaxChanged = 256;

bool IsWrapped(BlockerType b) {
  return b == BlockerType::NormalWrap || b == BlockerType::UpgradedWrap;
}

bool IsPlain(const Tile& t) {
  return t.objectiveType == ObjectiveType::None && t.blockerType == BlockerType::None &&
         t.powerupType == PowerupType::None;
}

}  // namespace

TileController::TileController(BoardController& boardController, PoolController& poolController)
    : pool(poolController),
      board(boardController),
      tiles(Config::MaxTiles),
      availablePowerupMatching(Config::MaxLayerNodes),
      removeTiles(std::make_shared<UndoDataStack>()),
      affected(MaxAffected),
      changed(MaxChanged) {}

// Building

void TileController::Init(const TileData* tileDatas, int length, Direction fenceSide, PlayMode mode,
                          bool canUseViewTile, bool usingUndo) {
  useViewTile = canUseViewTile;
  isSupportUndo = usingUndo;
  canSeeFreeTile = false;
  fenceDir = fenceSide;
  CreateTiles(tileDatas, length);
  // Waits until all tiles are placed, since a tile's neighbours may come later in the data. Flip
  // then relies on the stored result to turn only unblocked tiles.
  CheckAllTiles();
  Flip(false);
  playMode = mode;
}

void TileController::Init(const TileData* tileDatas, int length) {
  canSeeFreeTile = false;
  useViewTile = false;
  CreateTiles(tileDatas, length);
  CheckAllTiles();
  Flip(false);
  playMode = PlayMode::Classic;
}

void TileController::CheckFits(const TileData& d, int index) const {
  CheckTileFitsBoard(d, index, board.width, board.height, board.layer);
}

void TileController::CreateTiles(const TileData* tileDatas, int length) {
  if (length > tiles.MaxLength())
    throw std::invalid_argument("a board holds at most " + std::to_string(tiles.MaxLength()) +
                                " tiles, not " + std::to_string(length));
  // The check inline, the error message out of line: the dealer builds boards all the time.
  for (int i = 0; i < length; ++i) {
    const TileData& d = tileDatas[i];
    if (CheckTileFits(d.gridX, d.gridY, d.gridL, d.width, d.height, LayersOf(d.objectiveType), board.width,
                      board.height, board.layer) != TileMisfit::None)
      CheckFits(d, i);
  }

  // Count and fit of all entries have been tested by now, before the fence, the counters or the
  // tiles change. An overlap shows up only while placing, and then the whole board is cleared.
  fence = nullptr;
  isFenceOpen = true;
  objectiveTileNb = 0;
  // Lets the first tile set the maximum whatever its layer; a board built from no entries keeps
  // INT_MIN.
  maxLayer = INT_MIN;
  // Slots beyond the count are already empty: Clear and Remove wipe what they free.
  for (int i = 0; i < length; ++i) {
    const TileData& d = tileDatas[i];
    Tile* tile;
    try {
      tile = AddTile(d.gridX, d.gridY, d.gridL, d.width, d.height, d.type, d.objectiveType, d.blockerType,
                     d.powerupType, d.isUp, d.unblockFlag);
    } catch (const std::invalid_argument&) {
      // Returns the tiles placed so far; the refused one was already released by Place.
      Clear(true);
      throw std::invalid_argument("tile " + std::to_string(i) + " (" + d.Log() + ") lies on another tile");
    }
    // The fence is kept out of the objective count: a level with 3 objectives and a fence starts
    // at 3.
    if (tile->objectiveType == ObjectiveType::FenceTile) {
      fence = tile;
      isFenceOpen = false;
    } else if (tile->objectiveType != ObjectiveType::None) {
      ++objectiveTileNb;
    }
    if (tile->gridL > maxLayer) maxLayer = tile->gridL;
    tile->Show();
  }
}

Tile* TileController::AddTile(int gridX, int gridY, int layer, int tileWidth, int tileHeight, int type,
                              ObjectiveType specialType, BlockerType blockerType, PowerupType powerupType,
                              bool isUp, int unblockFlag) {
  Tile* tile = pool.GetTile(gridX, gridY, layer, tileWidth, tileHeight, type, specialType, blockerType,
                            powerupType, useViewTile, isUp, unblockFlag);
  Place(tile);
  return tile;
}

Tile* TileController::AddFence(int gridX, int gridY, int layer, int tileWidth, int tileHeight) {
  Tile* tile = pool.GetTile(gridX, gridY, layer, tileWidth, tileHeight, 0, ObjectiveType::FenceTile,
                            BlockerType::None, PowerupType::None, false, true, 0);
  Place(tile);
  return tile;
}

void TileController::Place(Tile* tile) {
  try {
    HandleNodesAndTile(tile, true);
  } catch (...) {
    pool.Release(tile);  // a refused tile goes back to the pool, and the board is as it was
    throw;
  }
  // Joins the list only once the nodes have accepted it.
  tiles.Add(tile);
}

// Writes the tile into each node it covers on each layer it spans, or wipes those entries. A
// node's index is y × board width + x: on a board 20 wide, a normal tile at (3, 2) covers nodes
// 43, 44, 63 and 64. Disconnecting leaves the tile's own node slots filled, because Remove still
// finds the neighbours through them.
void TileController::HandleNodesAndTile(Tile* tile, bool isConnecting) {
  const int x0 = tile->gridX, y0 = tile->gridY, w = tile->width, h = tile->height;
  // The code below indexes nodes and layers directly, past the range checks of Node, so the fit
  // has to be certain first.
  if (CheckTileFits(x0, y0, tile->gridL, w, h, tile->layer, board.width, board.height, board.layer) !=
      TileMisfit::None)
    throw std::out_of_range("tile " + tile->Log() + " does not fit the board");
  Node* const base = board.nodes.data();
  const int l0 = tile->gridL, l1 = tile->gridL + tile->layer;
  if (w == 2 && h == 2 && tile->layer == 1) {
    // The common normal tile, unrolled: the solver and the dealer place and lift these all the time.
    Node* n[4] = {base + y0 * board.width + x0, nullptr, nullptr, nullptr};
    n[1] = n[0] + 1;
    n[2] = n[0] + board.width;
    n[3] = n[2] + 1;
    const size_t l = size_t(l0);
    if (isConnecting) {
      // All four nodes are tested before the first is written, so a refusal leaves the board
      // unchanged. Finding the tile itself there is accepted, so connecting it twice changes
      // nothing.
      for (Node* node : n)
        if (node->occupation[l] && node->occupation[l] != tile)
          throw std::invalid_argument("tile " + tile->Log() + " lies on another tile");
      for (int i = 0; i < 4; ++i) {
        n[i]->occupation[l] = tile;
        tile->nodes[size_t(i)] = n[i];
      }
    } else {
      for (Node* node : n) node->occupation[l] = nullptr;
    }
    return;
  }
  if (isConnecting) {
    // A node holds one tile per layer: a tile placed over another is refused before anything changes.
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        const Node& node = base[(y0 + r) * board.width + x0 + c];
        for (int l = l0; l < l1; ++l)
          if (node.occupation[size_t(l)] && node.occupation[size_t(l)] != tile)
            throw std::invalid_argument("tile " + tile->Log() + " lies on another tile");
      }
  }
  Tile* const occupant = isConnecting ? tile : nullptr;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      Node* node = base + (y0 + r) * board.width + x0 + c;
      for (int l = l0; l < l1; ++l) node->occupation[size_t(l)] = occupant;
      if (isConnecting) tile->nodes[size_t(r * w + c)] = node;
    }
  }
}

void TileController::Clear(bool destroy) {
  for (Tile* tile : tiles) {
    tile->unblockFlag = 0;
    // Without destroy the tiles still drop out of the list and the nodes, but they are not handed
    // back to the pool.
    if (destroy) pool.Release(tile);
  }
  removeTiles->Clear();
  tiles.Clear();
  board.Clear();
}

// Queries

bool TileController::CanMatch(const Tile& tile1, const Tile& tile2) const {
  // Tests for the presence of a fence and not for isFenceOpen, so ostriches pair with nothing even
  // after it has opened.
  const bool fenced = fence != nullptr;
  return tile1.IsUp() && tile1.Pairing(fenced).Pairs(tile2.Pairing(fenced));
}

bool TileController::IsWin() const {
  switch (playMode) {
    case PlayMode::Collect:
      return objectiveTileNb == 0;
    case PlayMode::Classic:
      // The fence itself stays on the board, so a level with one is won when a single tile is
      // left.
      return tiles.Count() == (fence ? 1 : 0);
  }
  return false;
}

Tile* TileController::FindTileAt(int gridX, int gridY, int gridL) const {
  // Compares origins only: a normal tile at (4, 6) is not found by asking for (5, 6), although it
  // covers that cell.
  for (int i = tiles.Count() - 1; i >= 0; --i) {
    Tile* t = tiles.Data()[i];
    if (t->gridX == gridX && t->gridY == gridY && t->gridL == gridL) return t;
  }
  return nullptr;
}

Tile* TileController::FindTileAt(Vector3 point, int fromToplayer) const {
  Tile* found = nullptr;
  for (int i = tiles.Count() - 1; i >= 0; --i) {
    Tile* t = tiles.Data()[i];
    if (t->gridL > fromToplayer || !t->Contains(point)) continue;
    // Strictly higher wins. The scan runs from the end, so among hits on one layer the tile latest
    // in the list is kept.
    if (!found || t->gridL > found->gridL) found = t;
  }
  return found;
}

Tile* TileController::FindTileAt(const Node* node, int fromToplayer) const {
  if (!node) return nullptr;
  // Goes down from the given layer and returns the first tile met; layers beyond the node's count
  // read as empty.
  for (int l = fromToplayer; l >= 0; --l)
    if (Tile* t = node->GetOccupied(l)) return t;
  return nullptr;
}

Tile* TileController::GetHighestTile() const {
  // Among tiles on the same top layer the latest in the list is returned; an empty list gives
  // nullptr.
  Tile* highest = nullptr;
  for (Tile* t : tiles)
    if (!highest || t->gridL >= highest->gridL) highest = t;
  return highest;
}

std::optional<Vector3Int> TileController::FindEmptySpotNear(int gridX, int gridY, int w, int h) const {
  // Tries one column on layer 0, from gridY up to the limit and then from the cell below gridY
  // down to 0.
  auto column = [&](int x) -> std::optional<Vector3Int> {
    for (int y = gridY; y < Config::MaxHeight; ++y)
      if (board.IsAvailableAt(x, y, 0, w, h)) return Vector3Int{x, y, 0};
    for (int y = gridY - 1; y >= 0; --y)
      if (board.IsAvailableAt(x, y, 0, w, h)) return Vector3Int{x, y, 0};
    return std::nullopt;
  };
  // Columns from gridX rightwards come before those to its left, so the result is the first fit in
  // this order and not the closest. Starting at 5, column 6 and all beyond it are tried before
  // column 4.
  for (int x = gridX; x < Config::MaxWidth; ++x)
    if (const auto spot = column(x)) return spot;
  for (int x = gridX - 1; x >= 0; --x)
    if (const auto spot = column(x)) return spot;
  return std::nullopt;
}

// A board with no room also gives (0, 0, 0); FindEmptySpotNear tells the two cases apart.
Vector3Int TileController::GetEmptyPosNear(int gridX, int gridY) const {
  return FindEmptySpotNear(gridX, gridY, Config::NormalSize, Config::NormalSize)
      .value_or(Vector3Int{0, 0, 0});
}

void TileController::GetLimit(float& leftMostX, float& rightMostX, float& topMostY,
                              float& bottomMostY) const {
  // The limits start inverted so that the first tile can replace them. With no tiles they come
  // back as set here.
  leftMostX = bottomMostY = 2147483648.0f;
  rightMostX = topMostY = -2147483648.0f;
  for (const Tile* t : tiles)
    Utils::CheckLimit(leftMostX, rightMostX, topMostY, bottomMostY, t->gridX, t->gridY, t->width, t->height,
                      maxLayer);
}

// Play

void TileController::AddAffected(Tile* t) {
  // The mark holds the number of the removal that last collected the tile, so one reached through
  // several nodes enters the list once, with no search and no reset between removals.
  if (t && !t->isMarkedForDestroy && t->affectedMark != removalCount) {
    t->affectedMark = removalCount;
    affected.Add(t);
  }
}

void TileController::GetAffectTilesFrom(Tile* t, AffectedTilesInfo& report) {
  // The number of entries before this tile adds its own: 0 for the first tile, and for the second
  // whatever the first brought in. The chameleon's scan starts there.
  const int start = affected.Count();
  if (t->width == 2 && t->height == 2) {
    // The neighbours of a normal tile in the order of Tile::GetRelatedNodes, without building the list.
    const int l = t->gridL;
    auto look = [this, l](const Node* node, Direction side) {
      if (const Node* n = node->GetNeighbor(side)) AddAffected(n->GetOccupied(l));
    };
    Node* const* n = t->nodes.data();
    look(n[0], Direction::Left);
    look(n[0], Direction::Bottom);
    look(n[1], Direction::Bottom);
    look(n[1], Direction::Right);
    look(n[2], Direction::Left);
    look(n[2], Direction::Top);
    look(n[3], Direction::Top);
    look(n[3], Direction::Right);
  } else {
    NodeList related;
    t->GetRelatedNodes(related, false);
    for (Node* node : related) AddAffected(node->GetOccupied(t->gridL));
  }

  if (t->objectiveType == ObjectiveType::CharmeleonTile) {
    // The shuffle covers the tiles of the pair's other tile too, which reorders how they are reported.
    Extensions::Shuffle(affected.array, affected.Count());
    // When two chameleons leave together, the tile the first passes to is no longer the second's to take:
    // both would count on one tile, and a Collect level could never reach its last objective.
    const auto taken = [&report](const Tile* a) {
      for (const CharmeleonInfo& c : report.charmeleonTiles)
        if (c.next == a) return true;
      return false;
    };
    Tile* candidate = nullptr;
    for (int i = start; i < affected.Count(); ++i) {
      Tile* a = affected.Data()[i];
      // The successor must be plain and have nothing on top; blocked sides do not matter. The loop
      // runs to the end, so the last match in shuffled order is taken, and with no match candidate
      // stays null.
      if (IsPlain(*a) && !a->IsBlockAbove() && !taken(a)) candidate = a;
    }
    report.AddChameleon(t, candidate);
    // Remove has already subtracted the leaving chameleon, and its successor takes over the
    // objective: a count of 4 drops to 3 and returns to 4. Without a successor it stays at 3.
    if (candidate) ++objectiveTileNb;
  }

  // Looks one layer down for tiles this one may have covered. It follows the chameleon's choice,
  // for which this call has added side neighbours only.
  if (t->gridL > 0) {
    for (int i = 0; i < t->nodeLength; ++i)
      if (const Node* node = t->nodes[size_t(i)]) AddAffected(node->GetOccupied(t->gridL - 1));
  }
}

// tile2 may be null for a tile that leaves alone, but tile1 is required. With destroyImmediately
// the undo entry is written and the tiles return to the pool; otherwise they only leave the list
// and the nodes.
AffectedTilesInfo TileController::Remove(Tile* tile1, Tile* tile2, bool destroyImmediately) {
  // Both tiles leave the nodes before any neighbour is looked up, so two tiles lying side by side
  // neither report nor block each other.
  for (Tile* t : {tile1, tile2}) {
    if (!t) continue;
    t->isMarkedForDestroy = true;
    NoteChanged(t);
    HandleNodesAndTile(t, false);
    if (t->objectiveType != ObjectiveType::None) --objectiveTileNb;
  }

  affected.Clear();
  // A new number makes the marks of earlier removals stale at once.
  ++removalCount;
  AffectedTilesInfo report;
  GetAffectTilesFrom(tile1, report);
  if (tile2) GetAffectTilesFrom(tile2, report);

  bool fenceOpened = false;
  for (Tile* t : affected) {
    NoteChanged(t);
    if (IsWrapped(t->blockerType))
      t->CheckBlockAndUnwrap();
    else
      t->CheckBlock();
    if (canSeeFreeTile) t->ToggleBlockView();
    if (fence && !isFenceOpen && t == fence) {
      CheckFenceOpen();
      fenceOpened = fenceOpened || isFenceOpen;
    }
  }

  // A second pass, because it needs the final blocking and the fence's final state: an ostrich
  // visited before the fence opened in the loop above would otherwise be judged against a shut
  // fence.
  for (Tile* t : affected) {
    CheckSelfDestruciveTile(t, report);
    if (!t->IsBlock() && t->IsUp() && !t->isMarkedForDestroy && t->blockerType == BlockerType::Hidden)
      report.AddHiddenType(t);
  }

  // An opened fence concerns ostriches anywhere on the board, not just the affected ones. Those
  // the pass above reported are already marked and are skipped.
  if (fenceOpened) {
    for (Tile* t : tiles) {
      if (!t->IsBlock() && !t->isMarkedForDestroy && t->objectiveType == ObjectiveType::OstrichTile) {
        t->isMarkedForDestroy = true;
        NoteChanged(t);
        report.AddSelfDestructive(t);
      }
    }
  }

  // A destructive pool frees what it takes back: what the report and the undo entry need of the removed
  // tiles is taken before they go.
  auto suggests = [](const Tile* t) {
    return t && (t->powerupType == PowerupType::Lightning || t->powerupType == PowerupType::Guide);
  };
  const bool suggest = suggests(tile1) || suggests(tile2);
  if (destroyImmediately) AddUndoData(tile1, tile2);
  for (Tile* t : {tile1, tile2}) {
    if (!t) continue;
    tiles.Remove(t);
    // The node slots are emptied only now, since the neighbour lookup needed them after the tile
    // had left the board.
    t->Refresh();
    if (destroyImmediately) pool.Release(t);
  }
  if (suggest) report.powerUpSuggestedTiles = FindSuggestTilesForPowerup();

  affected.Clear();
  return report;
}

std::optional<AffectedTilesInfo> TileController::RemoveFrozen(Tile* tile1, Tile* tile2) {
  tile1->RemoveFrozen();
  tile2->RemoveFrozen();
  NoteChanged(tile1);
  NoteChanged(tile2);
  auto mayLeave = [](const Tile* t) {
    return TileUtils::IsSelfDestructiveType(t->objectiveType) ||
           t->objectiveType == ObjectiveType::OstrichTile;
  };
  // Thawing moves nothing, so only these two tiles are examined. nullopt means neither is of a
  // kind that leaves by itself; an empty report is still possible, as for an ostrich behind a shut
  // fence.
  if (!mayLeave(tile1) && !mayLeave(tile2)) return std::nullopt;
  AffectedTilesInfo report;
  CheckSelfDestruciveTile(tile1, report);
  CheckSelfDestruciveTile(tile2, report);
  return report;
}

void TileController::CheckSelfDestruciveTile(Tile* t, AffectedTilesInfo& affectedInfo) {
  if (t->IsBlock() || !t->IsUp() || t->isMarkedForDestroy) return;
  if (t->blockerType != BlockerType::None) return;
  if (TileUtils::IsSelfDestructiveType(t->objectiveType) ||
      (t->objectiveType == ObjectiveType::OstrichTile && isFenceOpen)) {
    // Reports and marks the tile but leaves it on the nodes and in the list. The mark keeps a
    // later pass from reporting it again.
    affectedInfo.AddSelfDestructive(t);
    t->isMarkedForDestroy = true;
  }
}

void TileController::CheckFenceOpen() {
  if (!fence) return;
  // Only the door's side and the space above count; the other sides may stay taken. Nothing here
  // shuts the fence again.
  if (!fence->IsBlockOn(fenceDir) && !fence->IsBlockAbove()) isFenceOpen = true;
}

void TileController::CheckAllTiles() {
  for (Tile* t : tiles) {
    t->CheckBlock();
    if (canSeeFreeTile) t->ToggleBlockView();
  }
}

void TileController::Flip(bool hasAnim) {
  // Asked of the tiles each time: blockers may be handed out after the board was built.
  for (Tile* t : tiles)
    if (!t->IsBlock() && t->blockerType == BlockerType::Flip) {
      // This toggles, so a second call with the blocking unchanged turns the same tiles back.
      t->Flip(hasAnim);
      NoteChanged(t);
    }
}

void TileController::ShowFreeTile() {
  for (Tile* t : tiles) t->ToggleBlockView();
}

void TileController::HideFreeTile() {
  for (Tile* t : tiles) t->HideBlockView();
}

bool TileController::ToggleFreeTile() {
  canSeeFreeTile = !canSeeFreeTile;
  if (canSeeFreeTile)
    ShowFreeTile();
  else
    HideFreeTile();
  return true;
}

void TileController::UpdateSkin(int) {
  for (Tile* t : tiles) {
    t->RefreshView();
    // The block view is applied again after the redraw, for blocked tiles only.
    if (t->IsBlock()) t->ToggleBlockView();
  }
}

void TileController::DebugLog() {
  for (Tile* t : tiles) {
    // Recomputes and stores the blocking before printing, so this call can change a tile's state.
    t->CheckBlock();
    spdlog::debug("{}", t->DebugLog());
  }
}

}  // namespace Mahjong
