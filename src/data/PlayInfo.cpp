#include "data/PlayInfo.h"

#include <algorithm>

#include "data/DataUtils.h"
#include "data/Database.h"

namespace Mahjong {

void PlayInfo::CurrentScore(float value) {
  value = std::max(0.0f, value);
  if (value == currentScore) return;
  currentScore = value;
  OnScoreChange.Raise(value);
}

void PlayInfo::StarProgress(float value) {
  if (value == starProgress) return;
  starProgress = value;
  OnStarProgressChange.Raise(value);
}

void PlayInfo::CurrentStar(int value) {
  currentStar = value;
  OnStarChange.Raise(value);
}

void PlayInfo::Clear() {
  CurrentScore(0);
  CurrentStar(3);
  StarProgress(0);
}

void PlayInfo::CheckStar(const StarInfo& starInfo) {
  const int star = currentScore >= starInfo.star3Point   ? 3
                   : currentScore >= starInfo.star2Point ? 2
                   : currentScore >= starInfo.star1Point ? 1
                                                         : 0;
  if (star != currentStar) CurrentStar(star);
}

void PlayInfo::Countdown(float deltaTime, const StarInfo& starInfo) {
  CurrentScore(currentScore - deltaTime);
  StarProgress(std::min(1.0f, currentScore / starInfo.maxPoint));
  CheckStar(starInfo);
}

void PlayInfo::AddPoint(float point, const StarInfo& starInfo) {
  Countdown(-point, starInfo);
}

ResultInfo::ResultInfo(const Database& progress, int packId, int mapId, bool isDaily, int star, bool finished,
                       float timeplay, std::int64_t dailyDay)
    : packId(packId),
      mapId(mapId),
      star(star),
      // From the result's own pack, whichever pack list was loaded last.
      finishCount((finished ? 1 : 0) + progress.FinishedCount(packId, mapId)),
      isDaily(isDaily),
      timeplay(timeplay),
      dailyDay(dailyDay) {}

}  // namespace Mahjong
