#pragma once
// The frame-routine forms of GameUtils' board build and re-deal, for play: the game waits frame by frame
// while the work runs.
#include "board/TileController.h"
#include "data/MapData.h"
#include "engine/core/Routine.h"
#include "solver/GameUtils.h"

namespace Mahjong {

struct BoardRoutines {
  // Builds on a worker thread while the routine waits frame by frame; the main side touches nothing until
  // the worker is done (without threads, the browser build builds on this thread at the start). The tiles
  // come out hidden, for the caller's falling-in animation. An error of the build comes out of the routine.
  // faces is read before the worker starts: the worker shares no setting with the main side.
  static Routine GenMapAsync(MapData& mapData, TileController& tileController,
                             BoardController* boardController, PoolController* poolController, bool shuffling,
                             int faces);
  // GameUtils::ShuffleNow after a first frame's pause; what it came to goes to result when given.
  static Routine Shuffle(MapData& mapData, TileController& tileController, BoardController* boardController,
                         GameUtils::Redeal* result = nullptr);
};

}  // namespace Mahjong
