#pragma once
// Owns the tiles of one board: builds it from tile descriptions, keeps every tile's freedom up to date,
// decides which pairs may be matched, removes tiles and reports what a removal set off, suggests pairs,
// keeps the undo stack and tells when the level is won. The board in play and the invisible boards of the
// solver, the dealer and the tools all run on it.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "board/AffectedTilesInfo.h"
#include "board/BoardController.h"
#include "board/Config.h"
#include "board/Direction.h"
#include "board/FixedList.h"
#include "board/PoolController.h"
#include "board/PowerupMatchingInfo.h"
#include "board/Tile.h"
#include "board/TileData.h"
#include "board/UndoData.h"

namespace Mahjong {

class TileController {
 public:
  TileController(BoardController& boardController, PoolController& poolController);
  TileController(const TileController&) = delete;
  TileController& operator=(const TileController&) = delete;

  // Building
  // The board of play and the level tools: views and undo as asked, the level's fence side and mode.
  // (InitTiles in data/MapData.h builds from a whole level.)
  void Init(const TileData* tileDatas, int length, Direction fenceSide, PlayMode mode, bool canUseViewTile,
            bool usingUndo);
  // An invisible test board (the dealer): no views, Classic mode.
  void Init(const TileData* tileDatas, int length);
  // Expects an empty board. Every description must fit the board (sizes, nodes and layers); otherwise
  // nothing is built and an error names the first tile that does not fit.
  void CreateTiles(const TileData* tileDatas, int length);
  Tile* AddTile(int gridX, int gridY, int layer, int tileWidth, int tileHeight, int type,
                ObjectiveType specialType, BlockerType blockerType, PowerupType powerupType, bool isUp,
                int unblockFlag);
  // A fence for the generator's layout pass: it does not become the board's fence.
  Tile* AddFence(int gridX, int gridY, int layer, int tileWidth, int tileHeight);
  void HandleNodesAndTile(Tile* tile, bool isConnecting);
  // Empties tiles, undo stack and board; with destroy the tiles go back to the pool.
  void Clear(bool destroy);

  // Queries
  const FixedList<Tile*>& GetTiles() const { return tiles; }
  // The pair rule, and on a board with a fence no ostrich pairs.
  bool CanMatch(const Tile& tile1, const Tile& tile2) const;
  bool IsWin() const;
  // The tile whose origin is exactly there, latest in the list first; none if none.
  Tile* FindTileAt(int gridX, int gridY, int gridL) const;
  bool HasTileAt(int gridX, int gridY, int gridL) const { return FindTileAt(gridX, gridY, gridL) != nullptr; }
  // The touched tile: the highest layer up to fromToplayer whose art contains the point.
  Tile* FindTileAt(Vector3 point, int fromToplayer) const;
  // The occupant of node at the highest layer from fromToplayer down.
  Tile* FindTileAt(const Node* node, int fromToplayer) const;
  Tile* GetHighestTile() const;
  // A free spot for a normal tile on layer 0 near a column; (0, 0, 0) when there is none.
  Vector3Int GetEmptyPosNear(int gridX, int gridY) const;
  // The same search for a tile of w × h nodes; none when no spot of that size is free.
  std::optional<Vector3Int> FindEmptySpotNear(int gridX, int gridY, int w, int h) const;
  // The world box of the board (inverted when there are no tiles).
  void GetLimit(float& leftMostX, float& rightMostX, float& topMostY, float& bottomMostY) const;

  // Play
  // Removes one tile (tile2 null) or a pair and reports what the removal set off.
  // With destroyImmediately the tiles go back to the pool and an undo entry is recorded.
  AffectedTilesInfo Remove(Tile* tile1, Tile* tile2, bool destroyImmediately);
  // Thaws a frozen pair; a report only when one of them is a kind that may now destroy itself.
  std::optional<AffectedTilesInfo> RemoveFrozen(Tile* tile1, Tile* tile2);
  void CheckSelfDestruciveTile(Tile* t, AffectedTilesInfo& affectedInfo);
  void CheckFenceOpen();
  void CheckAllTiles();
  // Every free Flip tile turns over.
  void Flip(bool hasAnim);
  void ShowFreeTile();
  void HideFreeTile();
  bool ToggleFreeTile();
  void UpdateSkin(int id);
  void Release(Tile* tile) { pool.Release(tile); }
  void DebugLog();

  // Help: suggestions and undo
  // Pairs that can be matched now, best first (suggestionCount entries; point 0 ends them).
  Suggestions FindSuggestTilesForPowerup();
  void AddUndoData(Tile* t1, Tile* t2);
  // Puts the last removed tiles back; false with an empty stack.
  bool Undo(std::vector<Tile*>& undoTiles);
  // The first tile of the top undo entry (the panel shows its plain face), or none.
  const TileData* LastRemovedTile() const;
  void SetupData(bool canSeeFreeTile, std::shared_ptr<UndoDataStack> removeTiles);
  // The level editor's deletion: no report, no undo entry, no change of the objective count.
  void RemoveTile(Tile* tile);

  bool CanSeeFreeTile() const { return canSeeFreeTile; }
  void CanSeeFreeTile(bool value) { canSeeFreeTile = value; }
  UndoDataStack& RemoveTiles() { return *removeTiles; }
  const std::shared_ptr<UndoDataStack>& RemoveTilesShared() const { return removeTiles; }

  PoolController& pool;
  BoardController& board;
  FixedList<Tile*> tiles;
  std::vector<PowerupMatchingInfo> availablePowerupMatching;  // the search's scratch records, made once
  bool useViewTile = false;
  int objectiveTileNb = 0;
  PlayMode playMode = PlayMode::Classic;
  Tile* fence = nullptr;
  Direction fenceDir = Direction::Left;
  bool isFenceOpen = true;
  bool isSupportUndo = false;
  // Entries of a suggestion search; the board of play is given the config asset's count.
  int suggestionCount = Config::SuggestionCount;
  int maxLayer = 0;
  // The tiles whose freedom or pairing a removal, a thaw or a flip may have changed since the solver last
  // took them (TakeChanges), possibly twice; changesLost once more were changed than the list holds.
  const FixedList<Tile*>& Changed() const { return changed; }
  bool ChangesLost() const { return changesLost; }
  void TakeChanges() {
    changed.Clear();
    changesLost = false;
  }
  void NoteChanged(Tile* t) {
    if (changed.Count() < changed.MaxLength())
      changed.Add(t);
    else
      changesLost = true;
  }

  // Removals made so far: each marks the tiles it collects with its number. 64 bits never come round
  // to the mark of a fresh tile, however long a worker keeps its controller.
  std::uint64_t removalCount = 0;

 private:
  void CheckFits(const TileData& d, int index) const;
  // Puts a new tile on its nodes and at the end of the list.
  void Place(Tile* tile);
  void GetAffectTilesFrom(Tile* t, AffectedTilesInfo& report);
  void AddAffected(Tile* t);

  bool canSeeFreeTile = false;
  std::shared_ptr<UndoDataStack> removeTiles;
  FixedList<Tile*> affected;  // tiles touched by the current removal
  FixedList<Tile*> changed;
  bool changesLost = true;
};

}  // namespace Mahjong
