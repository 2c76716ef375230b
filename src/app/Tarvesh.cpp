/*
 * Draws a month calendar over a fixed grid of cells, lets the player pick a day or change month,
 * and stores the won days as nested JSON in the preferences. currentTime is the shared state: it
 * holds the displayed month and the chosen day, and the drawing, selection and navigation code
 * reads it, so it has to be set before anything is drawn. A click is checked against the clock,
 * moves the selection mark, updates currentTime and then calls the matching delegate. Construction
 * binds the elements and sets the date, while initTarvesh loads the record and draws the first
 * month.
 */
#include "app/Tarvesh.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "app/AudioManager.h"
#include "data/UserData.h"
#include "engine/Preferences.h"
#include "engine/core/JsonFields.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIElement.h"

namespace Mahjong {

namespace {
using Json = nlohmann::ordered_json;

// Gives the one spelling CheckKey accepts, 7 as "7" and not "07", so lookups by number find the
// keys read from the stored text.
std::string Key(int number) {
  return std::to_string(number);
}

// A key of the record: a positive decimal number without leading zeros, at most `limit`.
void CheckKey(const std::string& key, int limit, const std::string& where) {
  // The value starts at 0, so a failed parse is also below 1. Comparing the end pointer rejects
  // trailing characters such as "12a", and the empty test comes before key[0] is read.
  int value = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
  if (key.empty() || error != std::errc() || end != key.data() + key.size() || key[0] == '0' || value < 1 ||
      value > limit)
    throw std::runtime_error("\"DailyData\": " + where + "\"" + key + "\" is not a valid number");
}

// Returns its own argument so the check can sit in a loop header. The value passed must outlive
// that loop, as the parsed document in FromJson does.
const Json& RequireObject(const Json& value, const std::string& where) {
  if (!value.is_object()) throw std::runtime_error("\"DailyData\": " + where + "is not an object");
  return value;
}

using JsonFields::Member;
using JsonFields::Required;

// One table serves both writing and reading, so the two directions cannot drift apart. It is built
// on the first call, and a field added to EventObj is stored only once it is listed here.
const JsonFields::Table<EventObj>& EventFields() {
  static const JsonFields::Table<EventObj> table{
      {"mapID", Member<&EventObj::mapID>, std::nullopt, Required},
      {"isFinish", Member<&EventObj::isFinish>, std::nullopt, Required},
      {"score", Member<&EventObj::score>, std::nullopt, Required},
  };
  return table;
}
}  // namespace

// ---------------------------------------------------------------- DateSlot

DateSlot::DateSlot(UIElement& cell, int slotIndex) : index(slotIndex) {
  // Null when the cell is not a button, whereas the Require lookups below demand their elements.
  button = dynamic_cast<UIButton*>(&cell);
  iconBg = &UILayout::Require<UIImage>(cell, "iconBg");
  selectItem = &UILayout::Require<UIImage>(cell, "selectItem");
  disableItem = &UILayout::Require<UIImage>(cell, "disableItem");
  start = &UILayout::Require<UIImage>(cell, "start");
  txtDay = &UILayout::Require<UIText>(cell, "txtDay");
}

// Each state sets all five parts together, so nothing of the cell's previous state stays visible.
void DateSlot::Show(bool bg, bool select, bool disable, bool star, bool text) {
  iconBg->SetActive(bg);
  selectItem->SetActive(select);
  disableItem->SetActive(disable);
  start->SetActive(star);
  txtDay->SetActive(text);
}

// Day 0 marks the cell as outside the month, which is what the click handler tests.
void DateSlot::SetDisable() {
  day = 0;
  playable = false;
  Show(false, false, false, false, false);
  txtDay->color = colorTextInactive;
}

void DateSlot::SetDay(int value) {
  day = value;
  txtDay->text = std::to_string(value);
}

void DateSlot::SetNomalSlot(bool isPlayable) {
  playable = isPlayable;
  Show(isPlayable, false, !isPlayable, false, true);
  txtDay->color = isPlayable ? colortextActive : colorTextInactive;
}

// Swaps the day number for the star but leaves playable and the text colour alone, so SetNomalSlot
// has to run first.
void DateSlot::SetAchieveSlot() {
  Show(true, false, false, true, false);
}

// A won day shows the star and an unwon one its number, never both. The playable flag is not
// changed.
void DateSlot::MarkSelectionDay(bool won) {
  Show(false, true, false, won, !won);
  txtDay->color = colorTextChoosing;
}

// ---------------------------------------------------------------- Tarvesh: binding

Tarvesh::Tarvesh(UIElement& root, AudioManager& sounds, LocalClock clock)
    : audio(sounds), now(std::move(clock)) {
  label_Year = &UILayout::Require<UIText>(root, "label_Year");
  label_monthPortrait = &UILayout::Require<UIText>(root, "label_monthPortrait");
  label_dayOfWeek = &UILayout::Require<UIText>(root, "label_dayOfWeek");
  txtSolved = &UILayout::Require<UIText>(root, "txtSolved");
  slPorttrait = &UILayout::Require<UIImage>(root, "slPorttrait");
  totalStartMonthPortrait = &UILayout::Require<UIText>(root, "totalStartMonthPortrait");
  txtPlayPortrait = &UILayout::Require<UIText>(root, "txtPlayPortrait");
  iconSolved = &UILayout::Require<UIImage>(root, "iconSolved");
  iconUnsolved = &UILayout::Require<UIImage>(root, "iconUnsolved");
  btnNext = &UILayout::Require<UIButton>(root, "btnNext");
  btnPrevious = &UILayout::Require<UIButton>(root, "btnPrevious");
  nomalGift = &UILayout::Require<UIImage>(root, "nomalGift");
  animGift = &UILayout::Require<UIImage>(root, "animGift");
  receiveGift = &UILayout::Require<UIImage>(root, "receiveGift");
  // Measured before UpdateText first shrinks the bar; read later, it would give the current fill
  // instead of the full width.
  barFullWidth = slPorttrait->Size().x;
  for (int i = 1; i <= max_day_slots; ++i) {
    auto& cell = UILayout::Require<UIButton>(root, "Slot_" + std::to_string(i));
    auto& slot = *slots.emplace_back(std::make_unique<DateSlot>(cell, i));
    cell.onClick.Add([this, i] { evtListener_DaySelected(i); });
    // Cells stay blank, and clicks on them do nothing, until initTarvesh draws a month.
    slot.SetDisable();
  }
  btnNext->onClick.Add([this] {
    audio.PlaySound("clickBtn");
    evtListener_NextMonth();
  });
  btnPrevious->onClick.Add([this] {
    audio.PlaySound("clickBtn");
    evtListener_PreviousMonth();
  });
  setCurrentTime();
}

Tarvesh::~Tarvesh() {
  // The pulse loops without end on animGift, so it has to be stopped when the calendar goes.
  if (giftPulse) giftPulse->Kill();
}

void Tarvesh::initTarvesh() {
  // Cleared first because LoadData returns early when nothing is stored and would leave older
  // entries in place.
  events_list = {};
  LoadData();
  updateCalendar(currentTime.month, currentTime.year);
  markSelectionDay(currentTime.day);
}

// ---------------------------------------------------------------- The record

std::string DailyEventsRecord::ToJson(const DailyEvents& events) {
  // Each level is created explicitly as an object or array. Left empty by default it would be
  // written as null, which FromJson refuses.
  Json years = Json::object();
  for (const auto& [year, months] : events) {
    Json& y = years[year] = Json::object();
    for (const auto& [month, days] : months) {
      Json& m = y[month] = Json::object();
      for (const auto& [day, list] : days) {
        Json& d = m[day] = Json::array();
        for (const EventObj& e : list) d.push_back(EventFields().Object(e));
      }
    }
  }
  return years.dump();
}

DailyEvents DailyEventsRecord::FromJson(std::string_view text) {
  // With exceptions switched off, a syntax error yields a discarded value, so the error can name
  // the record.
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error("\"DailyData\": not JSON text");
  DailyEvents events;
  for (const auto& [year, months] : RequireObject(j, "the record ").items()) {
    CheckKey(year, 9999, "year ");
    const std::string yearAt = "year " + year + ": ";
    for (const auto& [month, days] : RequireObject(months, yearAt).items()) {
      CheckKey(month, 12, yearAt + "month ");
      const std::string monthAt = yearAt + "month " + month + ": ";
      for (const auto& [day, list] : RequireObject(days, monthAt).items()) {
        // The year and month have passed CheckKey, so stoi cannot throw here. The limit follows
        // the month: "29" is accepted in February 2024 and refused in February 2023.
        CheckKey(day, Calendar::DaysInMonth(std::stoi(year), std::stoi(month)), monthAt + "day ");
        const std::string dayAt = monthAt + "day " + day + ": ";
        if (!list.is_array()) throw std::runtime_error("\"DailyData\": " + dayAt + "is not an array");
        auto& records = events[year][month][day];
        // The record is appended first and filled in place. If reading throws, the local map is
        // dropped whole, so a caller never sees half a record.
        for (const Json& e : list) EventFields().Read(e, records.emplace_back(), "\"DailyData\": " + dayAt);
      }
    }
  }
  return events;
}

void DailyEventsRecord::LoadData() {
  const std::string text = Preferences::GetString(DataKey, "");
  if (text.empty()) return;
  try {
    events_list = FromJson(text);
  } catch (const std::exception& e) {
    // The won days of a damaged value stay readable beside it; the calendar goes on from an empty record.
    spdlog::error("{}; the value is kept as \"{}\"", e.what(), DamagedDataKey);
    // DataKey itself keeps the damaged text until the next SaveData replaces it, and a later
    // damaged value overwrites this copy.
    Preferences::SetString(DamagedDataKey, text);
    events_list = {};
  }
}

void DailyEventsRecord::SaveData() const {
  Preferences::SetString(DataKey, ToJson(events_list));
}

void DailyEventsRecord::addEvent(int year, int month, int day, const EventObj& event) {
  // The subscripts create the missing year, month and day levels on the way.
  auto& list = events_list[Key(year)][Key(month)][Key(day)];
  if (list.empty()) list.push_back(event);
  SaveData();
}

const std::vector<EventObj>* DailyEventsRecord::EventsOf(const std::string& year, const std::string& month,
                                                         const std::string& day) const {
  // Uses find rather than subscripts, so asking about a day adds no empty entries to the record.
  // The returned pointer lasts until events_list is reassigned or the entry is removed.
  const auto y = events_list.find(year);
  if (y == events_list.end()) return nullptr;
  const auto m = y->second.find(month);
  if (m == y->second.end()) return nullptr;
  const auto d = m->second.find(day);
  return d == m->second.end() ? nullptr : &d->second;
}

bool DailyEventsRecord::CheckUnlockEvent(const std::string& year, const std::string& month,
                                         const std::string& day) const {
  const std::vector<EventObj>* list = EventsOf(year, month, day);
  // The first record alone decides, in line with addEvent keeping a day's first one.
  return list && !list->empty() && list->front().isFinish;
}

bool DailyEventsRecord::CheckUnlockEvent(int year, int month, int day) const {
  return CheckUnlockEvent(Key(year), Key(month), Key(day));
}

// Counts days with at least one record over all months, whatever their isFinish says. An empty
// list, which FromJson accepts, adds nothing.
int DailyEventsRecord::GetTotalEventCount() const {
  int count = 0;
  for (const auto& [year, months] : events_list)
    for (const auto& [month, days] : months)
      for (const auto& [day, list] : days)
        if (!list.empty()) ++count;
  return count;
}

// ---------------------------------------------------------------- The present and the displayed month

void Tarvesh::setCurrentTime() {
  setCurrentTime(Today());
}

void Tarvesh::setCurrentTime(const CalendarDate& date) {
  currentTime.year = date.year;
  currentTime.month = date.month;
  currentTime.day = date.day;
  currentTime.dayOfWeek = Calendar::WeekdayName(date);
  currentTime.totalDays = Calendar::DaysInMonth(date.year, date.month);
  // Number of blank cells before day 1. A month starting on Wednesday has offset 2, so day 1 lands
  // in cell 3; the worst case, offset 6 with 31 days, fills cell 37 exactly.
  currentTime.dayOffset = getIndexOfFirstSlotInMonth(date.year, date.month);
}

int Tarvesh::getIndexOfFirstSlotInMonth(int year, int month) {
  return Calendar::WeekdayIndex({year, month, 1});
}

int Tarvesh::CompareTime(const CalendarDate& date) const {
  // A date counts from its midnight, so today is already past or equal at any hour and IsFuture
  // starts with tomorrow.
  const std::int64_t ticks = Calendar::TicksOf(date), present = Now();
  return ticks > present ? 1 : ticks == present ? 0 : -1;
}

// ---------------------------------------------------------------- Drawing

void Tarvesh::refreshCalendar() {
  populateAllSlot();
  UpdateText();
  UpdateBtnNextPre();
}

// The arguments are ignored and the month comes from currentTime. Cells are filled before
// UpdateText, because filling wipes the selection mark that UpdateText puts back.
void Tarvesh::updateCalendar(int, int) {
  UpdateBtnNextPre();
  populateAllSlot();
  UpdateText();
}

void Tarvesh::populateAllSlot() {
  // Clears the whole grid first, since the previous month may have used cells this one leaves
  // empty.
  for (auto& slot : slots) slot->SetDisable();
  for (int d = 1; d <= currentTime.totalDays; ++d) {
    DateSlot& slot = *slots.at(SlotOf(d) - 1);
    slot.SetDay(d);
    const bool playable = !IsFuture({currentTime.year, currentTime.month, d});
    slot.SetNomalSlot(playable);
    // A won day whose date the clock has not reached (a clock set back) stays locked, its record kept.
    if (playable && CheckUnlockEvent(currentTime.year, currentTime.month, d)) slot.SetAchieveSlot();
  }
}

void Tarvesh::UpdateText() {
  std::string month = Calendar::MonthName(currentTime.month);
  // The unsigned char parameter matters: toupper is undefined for negative char values.
  std::transform(month.begin(), month.end(), month.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  label_monthPortrait->text = month;
  label_Year->text = std::to_string(currentTime.year);
  const int n = std::min(GetTotalEventCount(), GiftDays);
  totalStartMonthPortrait->text = std::to_string(n) + " / " + std::to_string(GiftDays);
  // With 12 days counted out of 30 the fill is 0.4 of the full width. The count is capped at
  // GiftDays, so the bar cannot overrun.
  slPorttrait->SetSize({barFullWidth * float(n) / float(GiftDays), slPorttrait->Size().y});
  slPorttrait->SetActive(n > 0);
  markSelectionDay(currentTime.day);
  nomalGift->SetActive(true);
  animGift->SetActive(false);
  receiveGift->SetActive(false);
  if (giftPulse) giftPulse->Kill();
  if (n >= GiftDays) ShowGift();
}

void Tarvesh::UpdateBtnNextPre() {
  btnNext->interactable = CanGoNext();
  btnPrevious->interactable = CheckMonthPrivious(MonthsBack);
  btnNext->alpha = btnNext->interactable ? 1.f : 0.35f;
  btnPrevious->alpha = btnPrevious->interactable ? 1.f : 0.35f;
}

// Showing March while today is in May gives 2, so next is allowed; in May it gives 0 and stops.
bool Tarvesh::CanGoNext() const {
  // By whole months, so the month that has begun is always reachable and a later one never is.
  return Calendar::MonthsBetween(currentTime.Date(), Today()) > 0;
}

// With a limit of 3 and today in May, March gives 2 and may step back, while February gives 3 and
// is the last month reachable.
bool Tarvesh::CheckMonthPrivious(int months) const {
  // By whole months: at most `months` months before the present one, whatever the day and hour.
  return Calendar::MonthsBetween(currentTime.Date(), Today()) < months;
}

void Tarvesh::ShowGift() {
  nomalGift->SetActive(false);
  const bool collected = Preferences::HasKey(GiftKey);
  animGift->SetActive(!collected);
  receiveGift->SetActive(collected);
  if (giftPulse) giftPulse->Kill();
  if (!collected) {
    // A pulse killed midway leaves the element at an in-between scale, so it is reset before the
    // new one starts from it.
    animGift->localScale = {1, 1};
    giftPulse = UITweens::Scale(*animGift, 1.12f, 0.5f);
    giftPulse->SetEase(Ease::InOutQuad).SetLoops(-1, LoopType::Yoyo).SetAmbient();
  }
}

// Paints the cell and the labels without changing currentTime.day. Repeating it for the same day
// is harmless, which happens as UpdateText also calls it.
void Tarvesh::markSelectionDay(int day) {
  if (day < 1 || day > currentTime.totalDays) return;
  const bool won = CheckUnlockEvent(currentTime.year, currentTime.month, day);
  slots.at(SlotOf(day) - 1)->MarkSelectionDay(won);
  txtSolved->text = won ? "SOLVED" : "UNSOLVED";
  txtPlayPortrait->text = won ? "PLAY AGAIN" : "PLAY";
  iconSolved->SetActive(won);
  iconUnsolved->SetActive(!won);
  label_dayOfWeek->text =
      Calendar::ShortMonthName(currentTime.month) + " " + (day < 10 ? "0" : "") + std::to_string(day);
}

// Repaints one cell by the same rules as populateAllSlot. It reads the displayed month, so it must
// run before currentTime moves on.
void Tarvesh::unmarkSelctionDay(int day) {
  if (day < 1 || day > currentTime.totalDays) return;
  DateSlot& slot = *slots.at(SlotOf(day) - 1);
  const bool playable = !IsFuture({currentTime.year, currentTime.month, day});
  slot.SetNomalSlot(playable);
  if (playable && CheckUnlockEvent(currentTime.year, currentTime.month, day)) slot.SetAchieveSlot();
}

// ---------------------------------------------------------------- Input

void Tarvesh::evtListener_DaySelected(int slotIndex) {
  if (slotIndex < 1 || slotIndex > max_day_slots) return;
  const int day = slots[slotIndex - 1]->day;
  if (day == 0) return;  // a cell outside the month
  const CalendarDate date{currentTime.year, currentTime.month, day};
  if (IsFuture(date)) return;
  audio.PlaySound("clickBtn");
  // Has to come before currentTime.day changes, or the old cell would keep its highlight.
  unmarkSelctionDay(currentTime.day);
  currentTime.day = day;
  currentTime.dayOfWeek = Calendar::WeekdayName(date);
  markSelectionDay(day);
  if (delegate_ondayselected) delegate_ondayselected(currentTime);
  // Looked up after the first delegate has run, so a record added there is included. The second
  // delegate receives the live list, not a copy.
  const std::vector<EventObj>* list = EventsOf(Key(date.year), Key(date.month), Key(date.day));
  if (list && !list->empty() && delegate_oneventselected) delegate_oneventselected(currentTime, *list);
}

void Tarvesh::ChangeMonth(int step) {
  unmarkSelctionDay(currentTime.day);
  // Going to the first of the month avoids carrying over a day such as 31 that the new month may
  // lack.
  setCurrentTime(Calendar::FirstOfMonth(currentTime.Date(), step));
  updateCalendar(currentTime.month, currentTime.year);
  markSelectionDay(1);
  if (delegate_onmonthchanged) delegate_onmonthchanged(currentTime);
}

void Tarvesh::evtListener_NextMonth() {
  // Checked again at the click, because the button's state dates from the last drawing and the
  // clock has moved since.
  if (!CanGoNext()) return;
  ChangeMonth(1);
}

void Tarvesh::evtListener_PreviousMonth() {
  if (!CheckMonthPrivious(MonthsBack)) return;
  ChangeMonth(-1);
}

void Tarvesh::evtListener_GoToNowday() {
  unmarkSelctionDay(currentTime.day);
  // Reads the clock anew, so a day that has begun since the calendar was opened becomes the
  // selected one.
  setCurrentTime();
  updateCalendar(currentTime.month, currentTime.year);
  markSelectionDay(currentTime.day);
  if (delegate_onnowday) delegate_onnowday(currentTime);
}

}  // namespace Mahjong
