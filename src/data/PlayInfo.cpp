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

namespace {
// From the result's own pack: the store writes every change at once, so its file is what it holds,
// whichever pack list was loaded last.
int StoredFinishCount(int packId, int mapId) {
  const IdMap<LevelData> levels = DataUtils::LoadLevelList(Database::GetLevelPath(packId));
  const LevelData* level = levels.Find(mapId);
  return level ? level->FinishedCount : 0;
}
}  // namespace

ResultInfo::ResultInfo(int packId, int mapId, bool isDaily, int star, bool finished, float timeplay,
                       std::int64_t dailyDay)
    : packId(packId),
      mapId(mapId),
      star(star),
      finishCount((finished ? 1 : 0) + StoredFinishCount(packId, mapId)),
      isDaily(isDaily),
      timeplay(timeplay),
      dailyDay(dailyDay) {}

}  // namespace Mahjong
