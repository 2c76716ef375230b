#include "game/BoardRoutines.h"

#include <atomic>
#include <exception>

#include "engine/core/StdCompat.h"
#include "solver/GameUtils.h"

namespace Mahjong {

Routine BoardRoutines::GenMapAsync(MapData& mapData, TileController& tileController, BoardController*,
                                   PoolController* poolController, bool shuffling, int faces) {
  // Cleared with release order after the worker's last write, read with acquire order once per frame: when
  // it drops, everything the worker wrote is visible here.
  std::atomic<bool> running{true};
  std::exception_ptr error;
  if constexpr (!HasThreads) {
    // No worker without threads: the build runs here, in the frame that starts the routine.
    GameUtils::GenMapCore(mapData, tileController, nullptr, poolController, shuffling, faces);
  } else {
    JThread worker([&] {
      try {
        GameUtils::GenMapCore(mapData, tileController, nullptr, poolController, shuffling, faces);
      } catch (...) {
        error = std::current_exception();
      }
      running.store(false, std::memory_order_release);
    });
    co_await WaitUntil([&running] { return !running.load(std::memory_order_acquire); });
  }
  if (error) std::rethrow_exception(error);
  InitTiles(tileController, mapData, int(mapData.tiles.size()), true, true);
  tileController.SetupData(true, tileController.RemoveTilesShared());
  tileController.ShowFreeTile();
  for (Tile* t : tileController.GetTiles()) t->Hide();
}

Routine BoardRoutines::Shuffle(MapData& mapData, TileController& tileController, BoardController*,
                               GameUtils::Redeal* result) {
  co_await NextFrame();
  const GameUtils::Redeal redeal = GameUtils::ShuffleNow(mapData, tileController);
  if (result) *result = redeal;
}

}  // namespace Mahjong
