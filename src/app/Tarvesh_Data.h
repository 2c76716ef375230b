#pragma once
// The glue between the calendar and the daily screen: it holds the day the play control starts, records
// won days and hands out the gift once 30 days are won.
#include <cstdint>
#include <functional>
#include <memory>

#include "app/Tarvesh.h"

namespace Mahjong {

class UIButton;
class UIElement;
class UIText;

class Tarvesh_Data {
 public:
  // Binds to the calendar, the play control and the gift panel below `root`; its buttons click through
  // `audio`, which outlives it; the calendar's today is `now`'s.
  Tarvesh_Data(UIElement& root, AudioManager& audio, LocalClock now);
  ~Tarvesh_Data();
  Tarvesh_Data(const Tarvesh_Data&) = delete;
  Tarvesh_Data& operator=(const Tarvesh_Data&) = delete;

  std::unique_ptr<Tarvesh> tarvesh;
  // The day of the year and the date of the day to play.
  std::function<void(int, const CalendarDate&)> OnDailyClickPlay;
  UIElement* totalStartPortrait = nullptr;
  UIElement* tranTotalStart = nullptr;
  std::function<void()> onShowPopupGift;
  UIElement* gift = nullptr;
  UIText* giftText = nullptr;
  bool iscanhide = true;
  TimeObj timeSelect;

  void Init(std::int64_t LastDailyPlay);
  void SetTimeOIbject(std::int64_t tick);
  void dayUpdated(const TimeObj& time) { timeSelect = time; }
  void monthUpdated(const TimeObj& time) { timeSelect = time; }
  void backHome(const TimeObj& time) { timeSelect = time; }
  void eventsDiscovered(const TimeObj& time, const std::vector<EventObj>& events);
  void UpdateCalenda();
  void UpdateCurrentDayEvent();
  void AddEvent(const CalendarDate& date, bool isUnlock, int score);
  bool CheckUnlockEvent(int year, int month, int day) const;
  void OnPlayClick();
  // Collects the gift: only once 30 days are won; a second time shows it as already collected.
  void ShowPopupGift();
  void OnCloseGift();
  bool IsGiftShown() const;

 private:
  AudioManager& audio;
};

}  // namespace Mahjong
