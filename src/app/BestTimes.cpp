#include "app/BestTimes.h"

#include "app/CalendarDate.h"
#include "engine/Preferences.h"

namespace Mahjong {

std::string BestTimes::Key(const ResultInfo& result) {
  if (!result.isDaily) return std::to_string(result.packId) + "_" + std::to_string(result.mapId);
  const CalendarDate date = Calendar::DateOf(result.dailyDay);
  std::string day = std::to_string(date.day);
  if (day.size() < 2) day.insert(0, "0");
  return "Daily" + Calendar::MonthName(date.month) + "_" + day + "_" + std::to_string(date.year);
}

BestTimes::Outcome BestTimes::Save(const ResultInfo& result) {
  const std::string key = Key(result);
  const float stored = Preferences::GetFloat(key, 0);
  if (stored < result.timeplay) {
    Preferences::SetFloat(key, result.timeplay);
    return {result.timeplay, true};
  }
  return {stored, false};
}

}  // namespace Mahjong
