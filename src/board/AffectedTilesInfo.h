#pragma once
// The report of one removal: what it revealed, freed to destroy itself, where the chameleon went, and the
// pair suggestions after a power-up. Each list is empty until something is put in it.
#include "board/PowerupMatchingInfo.h"
#include "board/SmallList.h"

namespace Mahjong {

class Tile;

struct CharmeleonInfo {
  Tile* current = nullptr;  // the chameleon that was removed
  Tile* next = nullptr;     // the tile it passes to, or none
  CharmeleonInfo() = default;
  CharmeleonInfo(Tile* c, Tile* n) : current(c), next(n) {}
};

// Ranked pair suggestions, best first; an entry with point 0 ends them.
using Suggestions = SmallList<PowerupMatchingInfo, 4>;

struct AffectedTilesInfo {
  SmallList<Tile*, 8> selfDestructiveTiles;  // already marked for removal, in the order found
  SmallList<CharmeleonInfo, 2> charmeleonTiles;
  Suggestions powerUpSuggestedTiles;
  SmallList<Tile*, 8> hiddenTiles;  // free, face up, still Hidden: the caller reveals them

  bool HasHidden() const { return !hiddenTiles.Empty(); }
  bool HasSelfDestructive() const { return !selfDestructiveTiles.Empty(); }
  bool HasCharmeleon() const { return !charmeleonTiles.Empty(); }
  bool HasPowerupSuggested() const {
    return !powerUpSuggestedTiles.Empty() && powerUpSuggestedTiles[0].point > 0;
  }

  void AddSelfDestructive(Tile* tile) { selfDestructiveTiles.Add(tile); }
  void AddChameleon(Tile* current, Tile* next) { charmeleonTiles.Add({current, next}); }
  void AddHiddenType(Tile* tile) { hiddenTiles.Add(tile); }
  // A hand-made suggestion: the pair with point 1, then an empty entry.
  void SetupSuggestion(Tile* tile1, Tile* tile2) {
    powerUpSuggestedTiles.Clear();
    powerUpSuggestedTiles.Add({tile1, tile2, 1});
    powerUpSuggestedTiles.Add({});
  }
};

}  // namespace Mahjong
