#include "app/Tarvesh_Data.h"

#include <spdlog/spdlog.h>

#include "app/AudioManager.h"
#include "engine/Preferences.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIElement.h"

namespace Mahjong {

Tarvesh_Data::Tarvesh_Data(UIElement& root, AudioManager& sounds, LocalClock now)
    : tarvesh(std::make_unique<Tarvesh>(root, sounds, std::move(now))), audio(sounds) {
  totalStartPortrait = &UILayout::Require<UIText>(root, "totalStartMonthPortrait");
  tranTotalStart = &UILayout::Require<UIElement>(root, "progress");
  gift = &UILayout::Require<UIElement>(root, "gift");
  giftText = &UILayout::Require<UIText>(*gift, "giftText");
  gift->SetActive(false);
  UILayout::Require<UIButton>(root, "btnPlay").onClick.Add([this] { OnPlayClick(); });
  UILayout::Require<UIButton>(root, "btnGift").onClick.Add([this] { ShowPopupGift(); });
  UILayout::Require<UIButton>(root, "btnToday").onClick.Add([this] {
    audio.PlaySound("clickBtn");
    tarvesh->evtListener_GoToNowday();
  });
  UILayout::Require<UIButton>(*gift, "btnCloseGift").onClick.Add([this] {
    audio.PlaySound("clickBtn");
    OnCloseGift();
  });
}

Tarvesh_Data::~Tarvesh_Data() = default;

void Tarvesh_Data::Init(std::int64_t LastDailyPlay) {
  SetTimeOIbject(LastDailyPlay);
  tarvesh->initTarvesh();
  tarvesh->delegate_ondayselected = [this](const TimeObj& t) { dayUpdated(t); };
  tarvesh->delegate_onmonthchanged = [this](const TimeObj& t) { monthUpdated(t); };
  tarvesh->delegate_oneventselected = [this](const TimeObj& t, const std::vector<EventObj>& e) {
    eventsDiscovered(t, e);
  };
  tarvesh->delegate_onnowday = [this](const TimeObj& t) { backHome(t); };
  tarvesh->updateCalendar(tarvesh->currentTime.month, tarvesh->currentTime.year);
  tarvesh->markSelectionDay(tarvesh->currentTime.day);
}

void Tarvesh_Data::SetTimeOIbject(std::int64_t tick) {
  tarvesh->setCurrentTime(Calendar::DateOf(tick));
  timeSelect = tarvesh->currentTime;
}

void Tarvesh_Data::eventsDiscovered(const TimeObj&, const std::vector<EventObj>& events) {
  spdlog::info("You have selected a day with: {} events", events.size());
}

void Tarvesh_Data::UpdateCalenda() {
  tarvesh->refreshCalendar();
}

void Tarvesh_Data::UpdateCurrentDayEvent() {
  if (timeSelect.year == 0) {
    const CalendarDate today = tarvesh->Today();
    timeSelect.year = today.year;
    timeSelect.month = today.month;
    timeSelect.day = today.day;
  }
  tarvesh->addEvent(timeSelect.year, timeSelect.month, timeSelect.day, EventObj("", true, 0));
  spdlog::info("daily {} won", timeSelect.year * 10000 + timeSelect.month * 100 + timeSelect.day);
}

void Tarvesh_Data::AddEvent(const CalendarDate& date, bool isUnlock, int score) {
  tarvesh->addEvent(date.year, date.month, date.day, EventObj("", isUnlock, score));
}

bool Tarvesh_Data::CheckUnlockEvent(int year, int month, int day) const {
  return tarvesh->CheckUnlockEvent(year, month, day);
}

void Tarvesh_Data::OnPlayClick() {
  if (timeSelect.year == 0) timeSelect = tarvesh->currentTime;
  CalendarDate date = timeSelect.Date();
  // A clock set back since the day was chosen: the day is not open yet, today is played instead.
  if (tarvesh->IsFuture(date)) {
    spdlog::warn("daily {}-{:02}-{:02} lies in the future; today is played", date.year, date.month, date.day);
    date = tarvesh->Today();
  }
  if (OnDailyClickPlay) OnDailyClickPlay(Calendar::DayOfYear(date), date);
}

void Tarvesh_Data::ShowPopupGift() {
  const int won = tarvesh->GetTotalEventCount();
  if (won < Tarvesh::GiftDays) {
    spdlog::info("gift: {} of {} days won, nothing to collect yet", won, Tarvesh::GiftDays);
    return;
  }
  audio.PlaySound("clickBtn");
  const bool first = Preferences::GetInt(Tarvesh::GiftKey) == 0;
  if (first) {
    Preferences::SetInt(Tarvesh::GiftKey, 1);
    spdlog::info("gift collected: the reward tile set is unlocked");
  }
  giftText->text = first ? "Thirty days won! The Jade tile set is yours: choose it in the settings."
                         : "The Jade tile set is already yours: choose it in the settings.";
  tarvesh->ShowGift();
  gift->SetActive(true);
  if (onShowPopupGift) onShowPopupGift();
}

void Tarvesh_Data::OnCloseGift() {
  gift->SetActive(false);
}

bool Tarvesh_Data::IsGiftShown() const {
  return gift->ActiveSelf();
}

}  // namespace Mahjong
