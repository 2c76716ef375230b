#pragma once
// The daily flow: the calendar, the level of the day chosen on it, and the next daily day. A day's level
// is played through the level flow; a win is marked on the calendar.
#include <cstdint>

namespace Mahjong {

struct AppParts;
struct CalendarDate;
class DailyScreen;
class LevelFlow;

class DailyFlow {
 public:
  DailyFlow(AppParts& parts, LevelFlow& level);

  // The daily screen, made and set up on first use (a win is recorded through it).
  DailyScreen& Screen();
  // The calendar over the running level; leaving it resumes the level.
  void ShowDaily();
  // The calendar after a daily win: leaving it plays the selected day.
  void OnHomeDailyWin();
  // The day chosen on the calendar (its day of the year and its date).
  void PlayDaily(int dayOfYear, const CalendarDate& date);
  // The game menu's new game during a daily level: the next daily day.
  void NextDay();
  // A daily day won.
  void MarkWon(std::int64_t day);

  // The daily level of the day of a tick count.
  static int LevelOf(std::int64_t ticks);
  // The day after the one played, but never a moment that has not come yet.
  static std::int64_t NextDailyTicks(std::int64_t lastDailyPlay, std::int64_t now);

 private:
  AppParts& parts;
  LevelFlow& level;
};

}  // namespace Mahjong
