#include "game/ShuffleManager.h"

#include <algorithm>
#include <string>

#include "board/Utils.h"

namespace Mahjong {

ShuffleManager::ShuffleManager(Scheduler& s, PlaySound sound) : scheduler(s), playSound(std::move(sound)) {}

int ShuffleManager::CenterX(const std::vector<Tile*>& tiles) {
  if (tiles.empty()) return 0;
  int lo = tiles.front()->gridX, hi = lo;
  for (const Tile* t : tiles) lo = std::min(lo, t->gridX), hi = std::max(hi, t->gridX);
  return (lo + hi) / 2;
}

void ShuffleManager::LayerSounds(int maxLayer, std::string_view sound) {
  if (!playSound) return;
  const std::string name(sound);
  playSound(name);  // the first layer's sound goes at once
  for (int k = 1; k <= maxLayer; ++k) scheduler.Delay(speed * float(k), [this, name] { playSound(name); });
}

Routine ShuffleManager::Flight(Tile* tile, float time, Vector3 finalPos, float delay) {
  if (delay > 0) co_await WaitSeconds(delay);
  const Vector3 from = tile->Pos();
  const Vector3 to = finalPos + offset;
  const double start = scheduler.Time();
  for (;;) {
    const float k = time > 0 ? float((scheduler.Time() - start) / time) : 1.0f;
    if (k >= 1.0f - 1e-6f) break;
    tile->Pos(from + (to - from) * k);
    co_await NextFrame();
  }
  tile->Pos(finalPos);
  --totalAnimCount;
}

void ShuffleManager::TileFallingAnim(Tile* tile, float time, Vector3 finalPos, float delay) {
  scheduler.Start(Flight(tile, time, finalPos, delay));
}

namespace {

int MaxLayerOf(const std::vector<Tile*>& tiles) {
  int maxL = 0;
  for (const Tile* t : tiles) maxL = std::max(maxL, t->gridL);
  return maxL;
}

}  // namespace

Routine ShuffleManager::FlyingAnim(std::vector<Tile*> tiles, int centerX) {
  const int maxL = MaxLayerOf(tiles);
  totalAnimCount = int(tiles.size());
  std::vector<Vector3> from;
  for (const Tile* t : tiles) from.push_back(t->Pos());
  co_await NextFrame();
  LayerSounds(maxL, "formation_out");
  // The top layer leaves first.
  for (size_t i = 0; i < tiles.size(); ++i) {
    Tile* t = tiles[i];
    const Vector3 target = from[i] + Utils::GetHeightPosOffset(*t, t->gridX >= centerX) + offset;
    TileFallingAnim(t, 0.3f, target, speed * float(maxL - t->gridL));
  }
  co_await WaitUntil([this] { return totalAnimCount <= 0; });
}

Routine ShuffleManager::FallingAnim(std::vector<Tile*> tiles, int centerX, bool isPlayGong) {
  const int maxL = MaxLayerOf(tiles);
  totalAnimCount = int(tiles.size());
  std::vector<Vector3> finalPos;
  for (Tile* t : tiles) {
    finalPos.push_back(t->Pos());
    t->Pos(t->Pos() + Utils::GetHeightPosOffset(*t, t->gridX >= centerX) + offset);
  }
  co_await NextFrame();
  LayerSounds(maxL, "formation_in");
  if (isPlayGong && playSound) playSound("gong");
  // The bottom layer lands first.
  for (size_t i = 0; i < tiles.size(); ++i)
    TileFallingAnim(tiles[i], speed, finalPos[i], speed * float(tiles[i]->gridL));
  co_await WaitUntil([this] { return totalAnimCount <= 0; });
}

Routine ShuffleManager::Shuffle(TileController& tileController, std::function<Routine()> shuffle,
                                std::function<void()> callback, std::function<void()> ClearCurrentTile) {
  std::vector<Tile*> tiles(tileController.GetTiles().begin(), tileController.GetTiles().end());
  const int centerX = CenterX(tiles);
  co_await FlyingAnim(tiles, centerX);
  co_await WaitSeconds(speed);
  if (shuffle) co_await shuffle();
  tileController.HideFreeTile();
  if (ClearCurrentTile) ClearCurrentTile();
  // The rebuilt board holds the same tile objects (the pool hands back what the re-deal returned to it).
  tiles.assign(tileController.GetTiles().begin(), tileController.GetTiles().end());
  co_await FallingAnim(tiles, centerX, false);
  co_await NextFrame();
  if (callback) callback();
  tileController.CheckAllTiles();
}

}  // namespace Mahjong
