#pragma once
// The shuffle's animation: the tiles fly off to the sides layer by layer, the board is re-dealt, and they
// fall back in. Flights and layer sounds run on the frame scheduler; without views the moves do nothing.
#include <functional>
#include <string_view>
#include <vector>

#include "board/TileController.h"
#include "engine/core/Routine.h"

namespace Mahjong {

class ShuffleManager {
 public:
  using PlaySound = std::function<void(std::string_view name)>;

  // Flights are started on the scheduler, which must be stepped once per frame; sounds go to playSound.
  ShuffleManager(Scheduler& scheduler, PlaySound playSound);

  // The whole sequence: fly out, wait, re-deal (shuffle), fall back in, then callback and a block check.
  Routine Shuffle(TileController& tileController, std::function<Routine()> shuffle,
                  std::function<void()> callback, std::function<void()> ClearCurrentTile);
  Routine FlyingAnim(std::vector<Tile*> tiles, int centerX);
  Routine FallingAnim(std::vector<Tile*> tiles, int centerX, bool isPlayGong);
  // (smallest gridX + largest gridX) / 2, truncating towards zero; 0 for no tiles.
  static int CenterX(const std::vector<Tile*>& tiles);
  // After delay seconds, one tile's view moves linearly to finalPos + offset in time seconds, then snaps to
  // finalPos.
  void TileFallingAnim(Tile* tile, float time, Vector3 finalPos, float delay);

  const Vector3 offset{0, 0, -2};  // every flight ends this much nearer the viewer before the tile snaps
  int totalAnimCount = 0;          // flights still running
  const float speed = 0.2f;        // seconds per layer of delay, and the falling time

 private:
  Routine Flight(Tile* tile, float time, Vector3 finalPos, float delay);
  void LayerSounds(int maxLayer, std::string_view sound);

  Scheduler& scheduler;
  PlaySound playSound;
};

}  // namespace Mahjong
