#pragma once
// The month calendar of the daily challenges: a grid of 37 cells, Monday first, that can go back three
// months and never into a future month; days up to today can be chosen and won days carry a star. The
// record of won days is shared by every calendar and kept in the preference "DailyData".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/CalendarDate.h"
#include "data/UserData.h"
#include "engine/core/Color.h"
#include "engine/core/Tween.h"

namespace Mahjong {

class AudioManager;
class UIButton;
class UIElement;
class UIImage;
class UIText;

struct EventObj {
  EventObj() = default;
  EventObj(std::string mapID, bool isFinish, int score)
      : mapID(std::move(mapID)), isFinish(isFinish), score(score) {}
  std::string mapID;
  bool isFinish = false;
  int score = 0;
  friend bool operator==(const EventObj&, const EventObj&) = default;
};

// year -> month -> day -> the day's records, keys in decimal without leading zeros.
using DailyEvents =
    std::map<std::string, std::map<std::string, std::map<std::string, std::vector<EventObj>>>>;

struct TimeObj {
  int year = 0, month = 0, day = 0;
  int totalDays = 0;
  std::string dayOfWeek;
  int dayOffset = 0;
  CalendarDate Date() const { return {year, month, day}; }
};

// The won days as stored in the preference "DailyData". The calendar (Tarvesh) is one and reads it when
// it starts; nothing else holds the record.
class DailyEventsRecord {
 public:
  static constexpr std::string_view DataKey = "DailyData";
  // Where a stored record that cannot be read is kept, so a damaged value is never lost.
  static constexpr std::string_view DamagedDataKey = "DailyData_damaged";

  DailyEvents events_list;

  // Reads "DailyData"; a value that does not read is logged, kept under DamagedDataKey and the record
  // starts empty.
  void LoadData();
  void SaveData() const;
  // A day's first record stays: later ones for the same day are dropped. Saves in every case.
  void addEvent(int year, int month, int day, const EventObj& event);
  bool CheckUnlockEvent(const std::string& year, const std::string& month, const std::string& day) const;
  bool CheckUnlockEvent(int year, int month, int day) const;
  int GetTotalEventCount() const;
  // The records of a day, none when it has no entry.
  const std::vector<EventObj>* EventsOf(const std::string& year, const std::string& month,
                                        const std::string& day) const;
  // The stored form, and its reading (throws an error naming what is wrong).
  static std::string ToJson(const DailyEvents& events);
  static DailyEvents FromJson(std::string_view text);
};

// One cell of the grid.
class DateSlot {
 public:
  // Binds to the cell "Slot_<index>" of a layout: iconBg, selectItem, disableItem, start, txtDay.
  DateSlot(UIElement& cell, int index);

  UIImage* iconBg = nullptr;
  UIImage* selectItem = nullptr;
  UIImage* disableItem = nullptr;
  UIImage* start = nullptr;
  UIText* txtDay = nullptr;
  UIButton* button = nullptr;
  Color colortextActive{0.33f, 0.2f, 0.1f, 1}, colorTextInactive{0.6f, 0.6f, 0.62f, 1},
      colorTextChoosing{1, 1, 1, 1};
  int index = 0;
  int day = 0;  // 0: no day in this cell

  void SetDisable();
  void SetDay(int value);
  // Playable (true) or in the future (false).
  void SetNomalSlot(bool playable);
  void SetAchieveSlot();
  void MarkSelectionDay(bool won);
  bool IsPlayable() const { return playable; }

 private:
  void Show(bool bg, bool select, bool disable, bool star, bool text);
  bool playable = false;
};

class Tarvesh : public DailyEventsRecord {
 public:
  static constexpr int max_day_slots = 37;
  static constexpr std::string_view GiftKey = "GotGift";
  static constexpr int GiftDays = 30;
  // How far back the calendar goes.
  static constexpr int MonthsBack = 3;

  // Binds to the calendar's elements below `root` (an error names the missing one); its buttons click
  // through `audio`, which outlives it; today is `now`'s.
  Tarvesh(UIElement& root, AudioManager& audio, LocalClock now);
  ~Tarvesh();
  Tarvesh(const Tarvesh&) = delete;
  Tarvesh& operator=(const Tarvesh&) = delete;

  int current_UiStyle = 0;
  UIText* label_Year = nullptr;
  UIText* label_monthPortrait = nullptr;
  UIText* label_dayOfWeek = nullptr;
  UIText* txtSolved = nullptr;
  UIElement* slPorttrait = nullptr;  // the fill of the progress bar; its width follows the count
  UIText* totalStartMonthPortrait = nullptr;
  UIText* txtPlayPortrait = nullptr;
  UIElement* iconSolved = nullptr;
  UIElement* iconUnsolved = nullptr;
  UIButton* btnNext = nullptr;
  UIButton* btnPrevious = nullptr;
  UIElement* nomalGift = nullptr;
  UIElement* animGift = nullptr;
  UIElement* receiveGift = nullptr;
  TimeObj currentTime;
  std::vector<std::unique_ptr<DateSlot>> slots;

  std::function<void(const TimeObj&)> delegate_ondayselected;
  std::function<void(const TimeObj&, const std::vector<EventObj>&)> delegate_oneventselected;
  std::function<void(const TimeObj&)> delegate_onmonthchanged;
  std::function<void(const TimeObj&)> delegate_onnowday;

  void initTarvesh();

  // ---- The present and the displayed month
  std::int64_t Now() const { return now(); }
  CalendarDate Today() const { return Calendar::DateOf(Now()); }
  void setCurrentTime();
  void setCurrentTime(const CalendarDate& date);
  static int getIndexOfFirstSlotInMonth(int year, int month);
  // 1 when the date's midnight is after the present moment, 0 when equal, -1 when before.
  int CompareTime(const CalendarDate& date) const;
  bool IsFuture(const CalendarDate& date) const { return CompareTime(date) > 0; }
  // The cell index of a day of the displayed month.
  int SlotOf(int day) const { return currentTime.dayOffset + day; }

  // ---- Drawing
  void refreshCalendar();
  void updateCalendar(int month, int year);
  void populateAllSlot();
  void UpdateText();
  void UpdateBtnNextPre();
  void ShowGift();
  void markSelectionDay(int day);
  void unmarkSelctionDay(int day);
  // Whether the month before the displayed one may still be shown.
  bool CheckMonthPrivious(int months) const;
  bool CanGoNext() const;

  // ---- Input
  void evtListener_DaySelected(int slotIndex);
  void evtListener_NextMonth();
  void evtListener_PreviousMonth();
  void evtListener_GoToNowday();

 private:
  void ChangeMonth(int step);
  AudioManager& audio;
  const LocalClock now;
  TweenPtr giftPulse;
  float barFullWidth = 0;
};

}  // namespace Mahjong
