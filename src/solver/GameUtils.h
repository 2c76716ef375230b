#pragma once
// Builds the board of a level for play, dealing anew until the smart bot clears it, and re-deals a board in
// play from the faces still on it. The frame-routine forms for play are in game/BoardRoutines.h.
#include "board/TileController.h"
#include "data/MapData.h"

namespace Mahjong {

struct GameUtils {
  // Deals tried before the build or the re-deal gives up testing.
  static constexpr int MaxSafeCheck = 500;

  // Prepares a build: with shuffling, deals until the smart bot clears the board (at most 501 deals, the
  // last one kept unplayed), leaving the faces of the last deal in mapData. Leaves the controller empty.
  // boardController is not used. Returns the number of deals made (0 without shuffling).
  static int GenMapCore(MapData& mapData, TileController& tileController, BoardController* boardController,
                        PoolController* poolController, bool shuffling);
  // Builds in one go on this thread (the level tools): views and undo on, free-tile display on.
  static void GenMapSync(MapData& mapData, TileController& tileController, BoardController* boardController,
                         PoolController* poolController, bool shuffling, bool isShowFreeTile);
  // Re-deals the board in play: places, kinds and shown sides stay; the faces of plain and chameleon tiles
  // are dealt again from those on the board until the smart bot clears it. Returns the number of deals
  // made. (BoardRoutines::Shuffle in game/ is its frame routine.)
  static int ShuffleNow(MapData& mapData, TileController& tileController);

  // Distinct stacks: distinct origins whatever the layer.
  static int GetTotalColumn(const std::vector<TileData>& tiles);
};

}  // namespace Mahjong
