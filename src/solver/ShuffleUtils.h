#pragma once
// Deals face types to a layout in pairs, bottom layers first, group by group, so that every face occurs an
// even number of times. The tested forms make each group solvable on its own by the smart bot before going
// on. Only tiles without objective and chameleons are dealt, and no tile with a power-up (it pairs with
// nothing, and a face of its own would leave its partner without one); the deal writes the descriptions'
// types in place.
//
// The group lists belong to the calling thread: threads may deal at once, one deal at a time per thread.
#include <array>
#include <functional>

#include "board/FixedList.h"
#include "board/TileData.h"

namespace Mahjong {

class BotController;
class TileController;

struct ShuffleUtils {
  static constexpr int GroupCount = 6;
  using Groups = std::array<FixedList<TileData*>, GroupCount>;
  using GetType = std::function<int()>;
  // Called after group g failed its test and is about to be dealt again.
  using ResetGetType = std::function<void(Groups& groups, int g)>;

  // Whether a deal gives this tile a face.
  static bool IsDealt(const TileData& d) {
    return (d.objectiveType == ObjectiveType::None || d.objectiveType == ObjectiveType::CharmeleonTile) &&
           d.powerupType == PowerupType::None;
  }

  // Empties every group and the backup list.
  static void Clear();

  // The deals draw from faces 0 ... faces - 1: the skin's plain faces in play, Config::MaxTileType
  // where no skin exists (headless tools, tests).
  // Quick deal: each pair's type uniform over the faces. No test.
  static void ShuffleTileType(TileData* tiles, int total, int faces);
  // Quick deal with the caller's type source (called once per pair).
  static void ShuffleTileType(TileData* tiles, int total, const GetType& getType);
  // Tested deal with a random palette of at most Config::MaxTileType faces.
  static void ShuffleTileType(BotController& botController, TileController& tileController,
                              TileData* tileData, int total, int faces);
  static void ShuffleTileType1(BotController& botController, TileController& tileController,
                               TileData* tileData, int total, const ResetGetType& resetGetType, int faces);
  // Tested deal with the caller's type source and reset callback.
  static void ShuffleTileType(BotController& botController, TileController& tileController,
                              TileData* tileData, int total, const GetType& getType,
                              const ResetGetType& resetGetType);

  // The groups of the deal in progress on this thread (group 0 first); for tests.
  static Groups& tileDataLists();

  // A group that fails its test is dealt again; past this many failures in one deal, groups pass untested.
  static constexpr int FailureBudget = 100;
};

}  // namespace Mahjong
