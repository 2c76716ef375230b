#pragma once
// The clock of a running level with its progress and stars, and the result handed on when it ends.
#include <cstdint>

#include "data/StarInfo.h"
#include "engine/core/Event.h"

namespace Mahjong {

class PlayInfo {
 public:
  float starProgress = 0;  // remaining seconds ÷ maxPoint, at most 1
  Event<float> OnStarProgressChange;
  float currentScore = -1;  // remaining seconds; never negative once set through CurrentScore
  Event<float> OnScoreChange;
  int currentStar = 0;
  Event<int> OnStarChange;

  float CurrentScore() const { return currentScore; }
  // Clamps at 0; raises OnScoreChange only when the value changes.
  void CurrentScore(float value);
  float StarProgress() const { return starProgress; }
  // Raises OnStarProgressChange only when the value changes.
  void StarProgress(float value);
  int CurrentStar() const { return currentStar; }
  // Raises OnStarChange on every write, also with the same value.
  void CurrentStar(int value);

  // Score 0, then stars 3, then progress 0, each through its property.
  void Clear();
  // Writes CurrentStar only when the stars for the current score differ from it.
  void CheckStar(const StarInfo& starInfo);
  // Runs the clock down by deltaTime, then recomputes progress and stars.
  void Countdown(float deltaTime, const StarInfo& starInfo);
  // Countdown by -point.
  void AddPoint(float point, const StarInfo& starInfo);
};

class Database;

struct ResultInfo {
  // finishCount = (finished ? 1 : 0) + the FinishedCount `progress` holds for mapId in pack packId (0
  // without a record).
  ResultInfo(const Database& progress, int packId, int mapId, bool isDaily, int star, bool finished,
             float timeplay, std::int64_t dailyDay);

  const int packId;
  const int mapId;
  const int star;
  const int finishCount;
  const bool isDaily;
  const float timeplay;
  const std::int64_t dailyDay;
};

}  // namespace Mahjong
