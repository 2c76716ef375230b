#pragma once
// Builds the board of a level for play, dealing anew until the smart bot clears it, and re-deals a board in
// play from the faces still on it. The frame-routine forms for play are in game/BoardRoutines.h.
#include <cstdint>
#include <vector>

#include "board/Config.h"
#include "board/TileController.h"
#include "data/MapData.h"
#include "solver/ExactSolver.h"

namespace Mahjong {

struct GameUtils {
  // Deals tried before the build or the re-deal gives up testing.
  static constexpr int MaxSafeCheck = 500;

  // Prepares a build: with shuffling, deals until the smart bot clears the board (at most 501 deals, the
  // last one kept unplayed), leaving the faces of the last deal in mapData. Leaves the controller empty.
  // boardController is not used. Returns the number of deals made (0 without shuffling). The deals draw
  // from faces 0 ... faces - 1 (the skin's plain faces in play).
  static int GenMapCore(MapData& mapData, TileController& tileController, BoardController* boardController,
                        PoolController* poolController, bool shuffling, int faces = Config::MaxTileType);
  // Builds in one go on this thread (the level tools): views and undo on, free-tile display on.
  static void GenMapSync(MapData& mapData, TileController& tileController, BoardController* boardController,
                         PoolController* poolController, bool shuffling, bool isShowFreeTile,
                         int faces = Config::MaxTileType);
  // What a re-deal came to: the deals made, and whether the board in play can now be won. When it cannot
  // (no arrangement of the tiles left wins, as the exact solver proves, or none was found), the board is
  // left as it was.
  struct Redeal {
    int deals = 0;
    bool winnable = true;
  };
  // Positions the exact solver may search to tell whether any arrangement of the faces can win.
  static constexpr std::int64_t JokerBudget = 50'000;
  // Re-deals the board in play: places, kinds and shown sides stay; the faces of plain and chameleon tiles
  // are dealt again from those on the board until the smart bot clears it, or, when no deal of those it
  // tries does, along the exact solver's winning line. When no arrangement can win a small board, its
  // highest tile moves to the ground first. It never hands back a board it has not found winnable; with
  // chameleons, winnable for the draws this thread's Extensions::rng will make, which it leaves as it was.
  // (BoardRoutines::Shuffle in game/ is its frame routine.)
  static Redeal ShuffleNow(MapData& mapData, TileController& tileController);
  // Whether some arrangement of the faces on the board in play could win it, by the exact solver on the
  // board with every dealt tile given one face (any two of them then pair): Unsolvable means that no deal
  // helps (for the chameleon's draws to come, as ShuffleNow); Undecided that the budget ran out first.
  static ProofVerdict AnyArrangementWins(const TileController& tileController, const MapData& mapData);

  // Distinct stacks: distinct origins whatever the layer.
  static int GetTotalColumn(const std::vector<TileData>& tiles);
};

}  // namespace Mahjong
