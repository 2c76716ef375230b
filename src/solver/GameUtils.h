#pragma once
// Builds the board of a level for play, dealing anew until the smart bot clears it, and re-deals a board in
// play from the faces still on it.
#include <atomic>

#include "board/TileController.h"
#include "data/MapData.h"
#include "engine/core/Routine.h"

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
  // Builds on a worker thread while the routine waits frame by frame; the main side touches nothing until
  // the worker is done (without threads, the browser build builds on this thread at the start). The tiles
  // come out hidden, for the caller's falling-in animation. An error of the build comes out of the routine.
  static Routine GenMapAsync(MapData& mapData, TileController& tileController,
                             BoardController* boardController, PoolController* poolController,
                             bool shuffling);
  // Re-deals the board in play: places, kinds and shown sides stay; the faces of plain and chameleon tiles
  // are dealt again from those on the board until the smart bot clears it.
  static Routine Shuffle(MapData& mapData, TileController& tileController, BoardController* boardController);
  // The re-deal without the frame routine around it (the first frame's pause), for tools and tests.
  // Returns the number of deals made.
  static int ShuffleNow(MapData& mapData, TileController& tileController);

  // Distinct stacks: distinct origins whatever the layer.
  static int GetTotalColumn(const std::vector<TileData>& tiles);
};

}  // namespace Mahjong
