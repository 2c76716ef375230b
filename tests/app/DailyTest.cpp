// Daily challenges: the calendar arithmetic, the stored record of won days, the month grid with its
// navigation and selection, the gift's gate, wins across a month change or a clock set back, and the
// reward tile set's lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "AppTestSupport.h"
#include "app/AppContext.h"
#include "app/BaseUIMain.h"
#include "app/BestTimes.h"
#include "app/CalendarDate.h"
#include "app/DailyScreen.h"
#include "app/MainManager.h"
#include "data/Database.h"
#include "data/UserData.h"
#include "engine/Preferences.h"
#include "engine/ui/Layout.h"

namespace Mahjong {
namespace {

using testing::Frames;
using testing::PressKey;
using testing::Tap;

// Turns a date and a time of day into a tick count: the seconds since midnight times
// TicksPerSecond, added to the ticks of the date's own midnight. 23:59:59 gives 86399 seconds,
// still inside the day. The default is noon, for tests where the hour does not matter.
std::int64_t At(CalendarDate date, int hour = 12, int minute = 0, int second = 0) {
  return Calendar::TicksOf(date) + ((hour * 60 + minute) * 60 + second) * Calendar::TicksPerSecond;
}

// ---------------------------------------------------------------- Arithmetic

TEST(CalendarArithmetic, DayOneSitsInTheCellOfItsWeekday) {
  // firstCell counts from 1 while getIndexOfFirstSlotInMonth counts from 0, so the loop adds 1
  // before comparing.
  struct Case {
    int year, month;
    int firstCell;  // Monday first
    int days;
  };
  // Seven months start on the seven different weekdays, and the last row adds three Februaries.
  // March 2026 is the tightest fit: offset 6 plus 31 days is 37, exactly max_day_slots. February
  // 2027 starts on a Monday and fills cells 1 to 28.
  const Case cases[] = {
      {2026, 6, 1, 30},  // Monday
      {2026, 9, 2, 30},  // Tuesday
      {2026, 4, 3, 30},  // Wednesday
      {2026, 1, 4, 31},  // Thursday
      {2027, 1, 5, 31},  // Friday
      {2026, 8, 6, 31},  // Saturday
      {2026, 3, 7, 31},  // Sunday: day 31 in the last cell
      {2026, 2, 7, 28}, {2024, 2, 4, 29}, {2027, 2, 1, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    const int offset = Tarvesh::getIndexOfFirstSlotInMonth(c.year, c.month);
    EXPECT_EQ(c.firstCell, offset + 1);
    EXPECT_EQ(c.days, Calendar::DaysInMonth(c.year, c.month));
    EXPECT_LE(offset + c.days, Tarvesh::max_day_slots);
  }
  // Checks the weekday names against two months of the table above, where March 2026 starts in
  // cell 7 and June 2026 in cell 1.
  EXPECT_EQ("Sunday", Calendar::WeekdayName({2026, 3, 1}));
  EXPECT_EQ("Monday", Calendar::WeekdayName({2026, 6, 1}));
}

// Covers the century rule as well as the four-year one: 2000 divides by 400 and is a leap year,
// 1900 and 2100 divide only by 100 and are not. Day 60 is 29 February in a leap year (31 + 29) and
// 1 March otherwise (31 + 28 + 1).
TEST(CalendarArithmetic, LeapYearsAndTheLengthsOfMonths) {
  EXPECT_TRUE(Calendar::IsLeapYear(2024));
  EXPECT_TRUE(Calendar::IsLeapYear(2000));
  EXPECT_FALSE(Calendar::IsLeapYear(1900));
  EXPECT_FALSE(Calendar::IsLeapYear(2026));
  EXPECT_EQ(29, Calendar::DaysInMonth(2000, 2));
  EXPECT_EQ(28, Calendar::DaysInMonth(2100, 2));
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(lengths[m - 1], Calendar::DaysInMonth(2026, m)) << m;
  EXPECT_EQ(366, Calendar::DayOfYear({2024, 12, 31}));
  EXPECT_EQ(60, Calendar::DayOfYear({2024, 2, 29}));
  EXPECT_EQ(60, Calendar::DayOfYear({2026, 3, 1}));
}

// Compares for equality, not just for an upper bound, so the grid has neither a cell too few nor
// one that no month uses. The largest need is a 31-day month starting on a Sunday: 6 + 31 = 37.
TEST(CalendarArithmetic, EveryMonthFitsThe37Cells) {
  int largest = 0;
  for (int y = 1900; y <= 2200; ++y)
    for (int m = 1; m <= 12; ++m)
      largest = std::max(largest, Tarvesh::getIndexOfFirstSlotInMonth(y, m) + Calendar::DaysInMonth(y, m));
  EXPECT_EQ(Tarvesh::max_day_slots, largest);
}

// FirstOfMonth drops the day before it shifts, so the 31st cannot spill into a following month.
// MonthsBetween is signed and looks at year and month only: 30 November 2026 to 1 February 2027
// counts as 3 although just 63 days lie between them.
TEST(CalendarArithmetic, MonthsAndDaysAcrossYearBoundaries) {
  EXPECT_EQ((CalendarDate{2027, 1, 1}), Calendar::FirstOfMonth({2026, 12, 23}, 1));
  EXPECT_EQ((CalendarDate{2026, 12, 1}), Calendar::FirstOfMonth({2027, 1, 31}, -1));
  EXPECT_EQ((CalendarDate{2025, 10, 1}), Calendar::FirstOfMonth({2026, 1, 15}, -3));
  EXPECT_EQ((CalendarDate{2028, 2, 1}), Calendar::FirstOfMonth({2026, 2, 28}, 24));
  EXPECT_EQ(3, Calendar::MonthsBetween({2026, 11, 30}, {2027, 2, 1}));
  EXPECT_EQ(-1, Calendar::MonthsBetween({2027, 1, 1}, {2026, 12, 31}));
  EXPECT_EQ((CalendarDate{2027, 1, 1}), Calendar::AddDays({2026, 12, 31}, 1));
  EXPECT_EQ((CalendarDate{2024, 2, 29}), Calendar::AddDays({2024, 3, 1}, -1));
}

TEST(CalendarArithmetic, TickCountsKeepTheirDayToTheLastTick) {
  // The dates include the calendar's first day and both sides of 1970, so neither the lowest tick
  // count nor the Unix epoch may disturb the conversion.
  for (const CalendarDate date : {CalendarDate{1, 1, 1}, CalendarDate{1969, 12, 31}, CalendarDate{1970, 1, 1},
                                  CalendarDate{2024, 2, 29}, CalendarDate{2026, 12, 31}}) {
    // A day runs from its midnight up to, but not including, the next one: TicksPerDay - 1 later
    // is still the same date, one tick more is the following date.
    const std::int64_t midnight = Calendar::TicksOf(date);
    EXPECT_EQ(date, Calendar::DateOf(midnight));
    EXPECT_EQ(date, Calendar::DateOf(midnight + Calendar::TicksPerDay - 1));
    EXPECT_EQ(Calendar::AddDays(date, 1), Calendar::DateOf(midnight + Calendar::TicksPerDay));
  }
  // The settings' clock counts from the same origin: its date is today's.
  std::time_t now = std::time(nullptr);
  // localtime_r gives the local date to compare with, so LocalNowTicks has to count local time and
  // not UTC. tm_year counts from 1900 and tm_mon from 0, hence the corrections below.
  std::tm local{};
  localtime_r(&now, &local);
  const CalendarDate today = Calendar::DateOf(LocalNowTicks());
  EXPECT_EQ((CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}), today);
}

// The expected values follow day of year modulo 90, plus 1: day 89 gives 90, day 90 gives 1, and
// day 366 leaves 6 and gives 7. The year therefore opens on level 2, not 1.
TEST(CalendarArithmetic, TheDailyLevelOfADay) {
  // Day 89 of the year gives level 90, day 90 level 1, day 366 level 7.
  EXPECT_EQ(90, MainManager::DailyMapId(At(Calendar::AddDays({2026, 1, 1}, 88))));
  EXPECT_EQ(1, MainManager::DailyMapId(At(Calendar::AddDays({2026, 1, 1}, 89))));
  EXPECT_EQ(7, MainManager::DailyMapId(At({2024, 12, 31}, 23, 59, 59)));
  EXPECT_EQ(2, MainManager::DailyMapId(Calendar::TicksOf({2026, 1, 1})));
}

// The candidate is the last day played plus one day at the same hour, and now replaces it when it
// would lie later. With now at 9:00 on 1 January, a play at 8:00 the day before gives 8:00 today,
// while one at 10:00 gives now.
TEST(CalendarArithmetic, TheNextDailyDayNeverLiesAhead) {
  const std::int64_t now = At({2027, 1, 1}, 9);
  EXPECT_EQ(At({2027, 1, 1}, 8), MainManager::NextDailyTicks(At({2026, 12, 31}, 8), now));
  EXPECT_EQ(now, MainManager::NextDailyTicks(At({2026, 12, 31}, 10), now));
  EXPECT_EQ(now, MainManager::NextDailyTicks(At({2027, 1, 1}, 7), now));  // today stays today
  EXPECT_EQ(now, MainManager::NextDailyTicks(At({2027, 3, 1}), now));     // a clock set back
}

// A damaged stored day beyond the calendar reads as its nearest end, whose own ticks do not overflow.
TEST(CalendarArithmetic, TickCountsBeyondTheCalendarReadAsItsEnds) {
  // Pairs of a tick count and the date it has to read as: negative counts are held at 1 January of
  // year 1, and MaxTicks or anything larger at 31 December 9999.
  const std::pair<std::int64_t, CalendarDate> cases[] = {
      {std::numeric_limits<std::int64_t>::min(), {1, 1, 1}},
      {-1, {1, 1, 1}},
      {std::numeric_limits<std::int64_t>::max(), {9999, 12, 31}},
      {Calendar::MaxTicks, {9999, 12, 31}},
  };
  for (const auto& [ticks, date] : cases) {
    SCOPED_TRACE(ticks);
    EXPECT_EQ(date, Calendar::DateOf(ticks));
    // The clamped date is turned into ticks and back, which shows that the result can be used in
    // further arithmetic even when the input was at the limit of 64 bits.
    EXPECT_EQ(Calendar::DateOf(Calendar::TicksOf(date)), date);
  }
}

// Parse wants four, two and two digits, a date that exists, and nothing after it. So 2026-02-29
// fails for its day, 2026-1-5 for its missing zeros and 2026-01-05x for its tail.
TEST(CalendarArithmetic, TodayFromTheCommandLine) {
  EXPECT_EQ((CalendarDate{2024, 2, 29}), Calendar::Parse("2024-02-29"));
  for (const char* bad :
       {"2026-02-29", "2026-13-01", "2026-00-10", "2026-1-5", "26-01-05", "", "2026-01-05x"}) {
    SCOPED_TRACE(bad);
    try {
      Calendar::Parse(bad);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      // The message has to spell out the expected form, because it is what tells a user of the
      // command line how to correct the value.
      EXPECT_NE(std::string::npos, std::string(e.what()).find("YYYY-MM-DD"));
    }
  }
}

// ---------------------------------------------------------------- The record

class DailyRecord : public testing::Headless {
 protected:
  // Preferences is reached through static calls and so is shared between tests. It is reloaded
  // after the base fixture is set up and, in TearDown, before that is taken down, so both reloads
  // run while the base fixture's surroundings are in place.
  void SetUp() override {
    Headless::SetUp();
    Preferences::Reload();
  }
  void TearDown() override {
    Preferences::Reload();
    Headless::TearDown();
  }
  DailyEventsRecord record;
};

// addEvent writes the value at once: the stored text is checked straight after the call with no
// separate save. Years, months and days are object keys without leading zeros, and each day holds
// an array of records.
TEST_F(DailyRecord, AWonDayIsStoredInItsOwnForm) {
  record.addEvent(2026, 3, 7, EventObj("", true, 0));
  EXPECT_EQ(R"({"2026":{"3":{"7":[{"mapID":"","isFinish":true,"score":0}]}}})",
            Preferences::GetString(Tarvesh::DataKey));
  // A second win of the day keeps the first record.
  record.addEvent(2026, 3, 7, EventObj("x", false, 9));
  // The keys are text and sort as text, so month 12 comes before month 3 in the stored string
  // expected below.
  record.addEvent(2026, 12, 31, EventObj("", true, 0));
  EXPECT_EQ(
      R"({"2026":{"12":{"31":[{"mapID":"","isFinish":true,"score":0}]},"3":{"7":[{"mapID":"","isFinish":true,"score":0}]}}})",
      Preferences::GetString(Tarvesh::DataKey));
  EXPECT_EQ(2, record.GetTotalEventCount());

  // Read back after a restart.
  Preferences::Reload();
  // Empties the list in memory first, so that what the checks below find can only have come from
  // the stored text.
  record.events_list = {};
  record.LoadData();
  EXPECT_TRUE(record.CheckUnlockEvent("2026", "3", "7"));
  EXPECT_TRUE(record.CheckUnlockEvent(2026, 12, 31));
  EXPECT_FALSE(record.CheckUnlockEvent(2026, 3, 8));
  EXPECT_FALSE(record.CheckUnlockEvent(2026, 4, 7));
  EXPECT_FALSE(record.CheckUnlockEvent(2025, 3, 7));
  EXPECT_EQ(2, record.GetTotalEventCount());
}

// The two questions are answered differently. Day 2 has two records but counts once, and it is not
// won because its first record is unfinished, although the second is finished. Day 3 has an empty
// array, so it neither counts nor is won.
TEST_F(DailyRecord, ADayCountsByItsEntryAndIsWonByItsFirstRecord) {
  Preferences::SetString(Tarvesh::DataKey, R"({"2026":{"1":{"2":[{"mapID":"a","isFinish":false,"score":3},)"
                                           R"({"mapID":"","isFinish":true,"score":0}],"3":[]}}})");
  record.LoadData();
  EXPECT_FALSE(record.CheckUnlockEvent(2026, 1, 2));
  EXPECT_FALSE(record.CheckUnlockEvent(2026, 1, 3));
  EXPECT_EQ(1, record.GetTotalEventCount());  // the empty day has no entry
  // Appending to an empty day gives it its record.
  record.addEvent(2026, 1, 3, EventObj("", true, 0));
  EXPECT_TRUE(record.CheckUnlockEvent(2026, 1, 3));
}

// A missing key, an empty string and an empty object all load as zero days.
TEST_F(DailyRecord, AnAbsentOrEmptyValueIsNoWonDay) {
  record.LoadData();
  EXPECT_EQ(0, record.GetTotalEventCount());
  Preferences::SetString(Tarvesh::DataKey, "");
  record.LoadData();
  EXPECT_EQ(0, record.GetTotalEventCount());
  Preferences::SetString(Tarvesh::DataKey, "{}");
  record.LoadData();
  EXPECT_EQ(0, record.GetTotalEventCount());
}

// Each text is tried twice: FromJson has to throw an error naming both the key and the damaged
// part, while LoadData has to carry on with an empty record and leave a copy of the text under
// DamagedDataKey.
TEST_F(DailyRecord, ADamagedValueIsNamedAndKeptAside) {
  struct Case {
    const char* text;
    const char* named;  // part of the error
  };
  // Among the refusals, \"07\" fails because day keys carry no leading zero, which leaves one
  // spelling for each day, and 29 February 2026 fails because the day is checked against the
  // length of that very month. A score must be present, be an integer and fit its range.
  const Case cases[] = {
      {"not json", "not JSON"},
      {"[1,2]", "the record is not an object"},
      {R"({"2026":{"13":{}}})", "month \"13\""},
      {R"({"2026":{"3":{"07":[]}}})", "day \"07\""},
      {R"({"2026":{"2":{"29":[]}}})", "day \"29\""},
      {R"({"0":{}})", "year \"0\""},
      {R"({"2026":{"3":[]}})", "month 3: is not an object"},
      {R"({"2026":{"3":{"7":{}}}})", "day 7: is not an array"},
      {R"({"2026":{"3":{"7":[{"mapID":1,"isFinish":true,"score":0}]}}})", "mapID"},
      {R"({"2026":{"3":{"7":[{"mapID":"","isFinish":true}]}}})", "score"},
      {R"({"2026":{"3":{"7":[{"mapID":"","isFinish":true,"score":1e40}]}}})", "score"},
      {R"({"2026":{"3":{"7":[{"mapID":"","isFinish":true,"score":99999999999}]}}})", "out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Tarvesh::FromJson(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find("DailyData")) << e.what();
      EXPECT_NE(std::string::npos, std::string(e.what()).find(c.named)) << e.what();
    }
    // Puts one valid win in memory before the damaged value is loaded. If LoadData gave up without
    // clearing the list, the count below would be 1 instead of 0.
    record.events_list = {};
    record.addEvent(2020, 1, 1, EventObj("", true, 0));  // what a damaged value must not leave behind
    Preferences::SetString(Tarvesh::DataKey, c.text);
    record.LoadData();
    EXPECT_EQ(0, record.GetTotalEventCount());
    // The key kept aside holds the latest damaged text: each pass of the loop expects its own, not
    // that of the first pass.
    EXPECT_EQ(c.text, Preferences::GetString(Tarvesh::DamagedDataKey));
    EXPECT_EQ(c.text, Preferences::GetString(Tarvesh::DataKey));  // reading never writes
  }
}

// ---------------------------------------------------------------- The screen

class Daily : public testing::Headless {
 protected:
  // The clock is set to the evening of 23 December 2026 before the interface is built, so nothing
  // made here reads the real date.
  void SetUp() override {
    Headless::SetUp();
    Preferences::Reload();
    SetNow(At({2026, 12, 23}, 18));
    Open();
    context = std::make_unique<AppContext>(*app, progress);
    ui = std::make_unique<BaseUIMain>(*context);
    ui->Init();
    user.uData.Reset();
  }
  // The interface was built from the context and the context from the application, so they are
  // released in the reverse order, before the base fixture closes.
  void TearDown() override {
    ui.reset();
    context.reset();
    Preferences::Reload();
    Headless::TearDown();
  }
  void SetNow(std::int64_t ticks) {
    now = ticks;
    // The function reads the member at every call, so a later SetNow moves the clock of a screen
    // that is already open. It captures the fixture, which outlives it because user is a member
    // too.
    user.localNow = [this] { return now; };
  }
  // The screen as the controller opens it, with a record of the days played.
  DailyScreen& Show(bool fromWin = false) {
    // The same screen is reused when a test calls this again: Init runs once, with userdata set
    // before it, while the parameters are passed anew at each showing. State such as the month
    // displayed can therefore carry over between calls.
    DailyScreen& s = ui->Load<DailyScreen>();
    if (!s.isInit) {
      s.userdata = &user;
      s.Init();
    }
    ui->Show<DailyScreen>(std::make_shared<const DailyScreenParam>(
        [this](int day, const CalendarDate& date) {
          // Choosing a day or leaving is only noted here, no level is started, so a test reads
          // played and exits to learn which way the screen went.
          played.push_back({day, date});
        },
        [this] { ++exits; }, fromWin));
    Frames(*app, 40);  // past the cover
    return s;
  }
  Tarvesh& Grid() { return *ui->Find<DailyScreen>()->data->tarvesh; }
  // Cells are numbered from 1 as in SlotOf, the slots vector from 0. In December 2026 day 1 is
  // cell 2 and thus slots[1]. An index outside the grid throws instead of reading past the end.
  DateSlot& Cell(int index) { return *Grid().slots.at(index - 1); }
  DateSlot& CellOfDay(int day) { return Cell(Grid().SlotOf(day)); }
  void TapCell(int index) { Tap(*app, testing::CentreOf(*Cell(index).button)); }
  void TapButton(UIElement& button) {
    Tap(*app, testing::CentreOf(button));
    Frames(*app, 2);
  }
  // Won days added to the stored record, as earlier runs would have left them.
  static void WinDays(CalendarDate from, int count) {
    // Works on a record of its own, loaded first so that the new days join the stored ones. Days
    // run backwards: 29 days from 23 December end on 25 November. A grid already on screen does
    // not see them until it loads again.
    DailyEventsRecord record;
    record.LoadData();
    for (int i = 0; i < count; ++i) {
      const CalendarDate d = Calendar::AddDays(from, -i);
      record.addEvent(d.year, d.month, d.day, EventObj("", true, 0));
    }
  }

  // The time that user.localNow reports, in ticks. Change it through SetNow.
  std::int64_t now = 0;
  UserData user;
  Database progress;
  std::unique_ptr<AppContext> context;
  std::unique_ptr<BaseUIMain> ui;
  // The arguments of each play request in order: the day number and the date.
  std::vector<std::pair<int, CalendarDate>> played;
  int exits = 0;
};

// December 2026 starts in cell 2, so day n sits in cell n + 1 and cells 33 to 37 stay blank. Days
// up to today can be chosen and later ones are locked, both in how they look and in how they take
// a tap.
TEST_F(Daily, TheMonthOfTodayWithTodaySelectableAndLaterDaysLocked) {
  Show();
  Tarvesh& grid = Grid();
  EXPECT_EQ("DECEMBER", grid.label_monthPortrait->text);
  EXPECT_EQ("2026", grid.label_Year->text);
  // December 2026 starts on a Tuesday.
  EXPECT_FALSE(Cell(1).txtDay->ActiveSelf());
  EXPECT_EQ("1", Cell(2).txtDay->text);
  EXPECT_EQ("31", Cell(32).txtDay->text);
  for (int i = 33; i <= 37; ++i)
    EXPECT_FALSE(Cell(i).iconBg->ActiveSelf() || Cell(i).txtDay->ActiveSelf()) << i;
  EXPECT_TRUE(CellOfDay(22).IsPlayable());
  EXPECT_TRUE(CellOfDay(22).iconBg->ActiveSelf());
  EXPECT_TRUE(CellOfDay(23).selectItem->ActiveSelf());  // today, selected
  EXPECT_FALSE(CellOfDay(24).IsPlayable());
  EXPECT_TRUE(CellOfDay(24).disableItem->ActiveSelf());
  EXPECT_EQ("Dec 23", grid.label_dayOfWeek->text);
  EXPECT_EQ("UNSOLVED", grid.txtSolved->text);
  EXPECT_FALSE(grid.btnNext->interactable);
  EXPECT_TRUE(grid.btnPrevious->interactable);

  // A later day takes no tap; an earlier one is selected and played.
  TapCell(grid.SlotOf(24));
  EXPECT_EQ(23, grid.currentTime.day);
  EXPECT_TRUE(CellOfDay(23).selectItem->ActiveSelf());
  TapCell(grid.SlotOf(5));
  EXPECT_EQ(5, grid.currentTime.day);
  EXPECT_EQ("Dec 05", grid.label_dayOfWeek->text);
  EXPECT_FALSE(CellOfDay(23).selectItem->ActiveSelf());
  EXPECT_TRUE(CellOfDay(5).selectItem->ActiveSelf());
  TapCell(1);  // outside the month
  EXPECT_EQ(5, grid.currentTime.day);
  TapButton(UILayout::Require<UIButton>(*ui->Find<DailyScreen>()->canvasGroup, "btnPlay"));
  ASSERT_EQ(1u, played.size());
  EXPECT_EQ((CalendarDate{2026, 12, 5}), played[0].second);
  // 339 is the day of the year, 334 days before December plus 5. It is not the number of the daily
  // level, which by the rule tested above would be 70.
  EXPECT_EQ(339, played[0].first);
}

TEST_F(Daily, BackThreeMonthsAndNoFurtherNorIntoTheFuture) {
  Show();
  Tarvesh& grid = Grid();
  // There is no month after the one of today, so this tap on the disabled button must leave
  // December in place.
  TapButton(*grid.btnNext);
  EXPECT_EQ(12, grid.currentTime.month);
  const char* months[] = {"NOVEMBER", "OCTOBER", "SEPTEMBER"};
  for (const char* month : months) {
    TapButton(*grid.btnPrevious);
    EXPECT_EQ(month, grid.label_monthPortrait->text);
    EXPECT_EQ(1, grid.currentTime.day);  // day 1 of the month shown is selected
    EXPECT_TRUE(grid.btnNext->interactable);
  }
  EXPECT_FALSE(grid.btnPrevious->interactable);
  grid.evtListener_PreviousMonth();  // refused even when called
  EXPECT_EQ(9, grid.currentTime.month);
  for (int i = 0; i < 3; ++i) TapButton(*grid.btnNext);
  EXPECT_EQ(12, grid.currentTime.month);
  EXPECT_FALSE(grid.btnNext->interactable);
  // Called directly as well, since the handler has to keep the limit itself and not rely on the
  // button being disabled.
  grid.evtListener_NextMonth();
  EXPECT_EQ(12, grid.currentTime.month);
}

TEST_F(Daily, ThreeMonthsBackWhateverTheDayAndHour) {
  // At the first instant of a month and at its last: always three months, across the year.
  for (const std::int64_t t : {At({2027, 1, 1}, 0), At({2027, 1, 31}, 23, 59, 59), At({2027, 3, 1}, 0)}) {
    SetNow(t);
    Show();
    Tarvesh& grid = Grid();
    // The screen is the same one in each pass and may still show the month where the last pass
    // stopped, so the count starts from today's month.
    grid.evtListener_GoToNowday();
    int back = 0;
    // The bound of 12 ends the loop if the button never locks, so a broken limit fails the check
    // below instead of hanging.
    while (grid.btnPrevious->interactable && back < 12) {
      grid.evtListener_PreviousMonth();
      ++back;
    }
    EXPECT_EQ(3, back);
    EXPECT_EQ(-3, Calendar::MonthsBetween(grid.Today(), grid.currentTime.Date()));
  }
  // A date shown 2 months and 29 days before today still goes back; 3 months and 1 day does not.
  SetNow(At({2026, 12, 30}));
  // Only whole months count. From 30 December, October is 2 months back and the button stays open;
  // from 2 December, September is 3 months back and it locks. UpdateBtnNextPre is called by hand
  // to work the buttons out for the date just set.
  Grid().setCurrentTime({2026, 10, 1});
  Grid().UpdateBtnNextPre();
  EXPECT_TRUE(Grid().btnPrevious->interactable);
  SetNow(At({2026, 12, 2}));
  Grid().setCurrentTime({2026, 9, 1});
  Grid().UpdateBtnNextPre();
  EXPECT_FALSE(Grid().btnPrevious->interactable);
  // December back from January, the year shown changes too.
  SetNow(At({2027, 1, 15}));
  Grid().evtListener_GoToNowday();
  Grid().evtListener_PreviousMonth();
  EXPECT_EQ("DECEMBER", Grid().label_monthPortrait->text);
  EXPECT_EQ("2026", Grid().label_Year->text);
  Grid().evtListener_NextMonth();
  EXPECT_EQ("JANUARY", Grid().label_monthPortrait->text);
  EXPECT_EQ("2027", Grid().label_Year->text);
  // Returning to the current month selects day 1, not today, which is the 15th here.
  EXPECT_EQ(1, Grid().currentTime.day);
}

// 30 September is 84 days back but only three calendar months, so the calendar opens on that very
// day, at its limit. 31 August is one day earlier yet a fourth month, so the screen falls back to
// today.
TEST_F(Daily, OpensOnTheDayLastPlayedWhileTheCalendarReachesIt) {
  user.uData.LastDailyPlay(At({2026, 9, 30}));
  Show();
  EXPECT_EQ((CalendarDate{2026, 9, 30}), Grid().currentTime.Date());
  EXPECT_FALSE(Grid().btnPrevious->interactable);
  user.uData.LastDailyPlay(At({2026, 8, 31}));
  Show();
  EXPECT_EQ((CalendarDate{2026, 12, 23}), Grid().currentTime.Date());
}

// The first of March 2026 is a Sunday, so day 1 takes cell 7 and day 31 takes cell 37, the last
// one.
TEST_F(Daily, AMonthStartingOnSundayFillsTheLastCell) {
  SetNow(At({2026, 3, 31}));
  Show();
  EXPECT_EQ("1", Cell(7).txtDay->text);
  EXPECT_EQ("31", Cell(37).txtDay->text);
  EXPECT_TRUE(Cell(37).selectItem->ActiveSelf());
  EXPECT_FALSE(Cell(6).txtDay->ActiveSelf());
}

TEST_F(Daily, AWonDayIsMarkedOnceAndCounted) {
  DailyScreen& screen = Show();
  // FinishDaily selects the day it is given as well as recording it. The second call below differs
  // only in its hour, and the count stays at 1 because a win belongs to the date.
  screen.FinishDaily(At({2026, 12, 20}, 9));
  Tarvesh& grid = Grid();
  EXPECT_EQ(20, grid.currentTime.day);
  EXPECT_EQ("SOLVED", grid.txtSolved->text);
  EXPECT_EQ("PLAY AGAIN", grid.txtPlayPortrait->text);
  EXPECT_TRUE(grid.iconSolved->ActiveSelf());
  EXPECT_FALSE(grid.iconUnsolved->ActiveSelf());
  EXPECT_EQ("1 / 30", grid.totalStartMonthPortrait->text);
  screen.FinishDaily(At({2026, 12, 20}, 10));
  EXPECT_EQ("1 / 30", grid.totalStartMonthPortrait->text);
  // Unselected, the won day shows its star in place of its number.
  TapCell(grid.SlotOf(21));
  EXPECT_TRUE(CellOfDay(20).start->ActiveSelf());
  EXPECT_FALSE(CellOfDay(20).txtDay->ActiveSelf());
  EXPECT_EQ("UNSOLVED", grid.txtSolved->text);
}

TEST_F(Daily, TheGiftOnlyAfterThirtyDaysAndOnlyOnce) {
  // These 29 days run from 23 December back to 25 November, so the win on 24 November further down
  // is a new day and the thirtieth.
  WinDays({2026, 12, 23}, 29);
  DailyScreen& screen = Show();
  Tarvesh& grid = Grid();
  Tarvesh_Data& data = *screen.data;
  EXPECT_EQ("29 / 30", grid.totalStartMonthPortrait->text);
  EXPECT_TRUE(grid.nomalGift->ActiveSelf());
  EXPECT_FALSE(grid.animGift->ActiveSelf());
  // At 29 days the bar has 29/30 of its full width, so multiplying by 30/29 gives the width
  // expected at 30 days without writing a pixel size into the test.
  const float fullBar = grid.slPorttrait->Size().x * 30 / 29;

  // Too early: nothing is granted, whatever calls it.
  TapButton(UILayout::Require<UIButton>(*screen.canvasGroup, "btnGift"));
  // Bypasses the button: the count of days is checked where the gift is granted, so another caller
  // cannot get it early either.
  data.ShowPopupGift();
  EXPECT_FALSE(Preferences::HasKey(Tarvesh::GiftKey));
  EXPECT_FALSE(data.IsGiftShown());

  // The thirtieth day: the animated gift, then collected.
  screen.FinishDaily(At({2026, 11, 24}));
  EXPECT_EQ("30 / 30", grid.totalStartMonthPortrait->text);
  EXPECT_NEAR(fullBar, grid.slPorttrait->Size().x, 0.5f);
  EXPECT_FALSE(grid.nomalGift->ActiveSelf());
  EXPECT_TRUE(grid.animGift->ActiveSelf());
  TapButton(UILayout::Require<UIButton>(*screen.canvasGroup, "btnGift"));
  EXPECT_EQ(1, Preferences::GetInt(Tarvesh::GiftKey));
  EXPECT_TRUE(data.IsGiftShown());
  EXPECT_FALSE(grid.animGift->ActiveSelf());
  EXPECT_TRUE(grid.receiveGift->ActiveSelf());
  // The back key closes the gift panel first, then the screen.
  PressKey(*app, SDLK_ESCAPE);
  EXPECT_FALSE(data.IsGiftShown());
  EXPECT_TRUE(screen.ActiveSelf());
  // Shown a second time it says so and grants nothing new.
  data.ShowPopupGift();
  EXPECT_NE(std::string::npos, data.giftText->text.find("already"));
  EXPECT_EQ(1, Preferences::GetInt(Tarvesh::GiftKey));
  // More days: still 30 / 30, and the received icon after a restart.
  WinDays({2026, 10, 20}, 5);
  // The five extra days make 35 in storage, and only initTarvesh brings them into the grid. The
  // label stops at 30, and the received icon shows that the gift flag was stored and not just held
  // in memory.
  Preferences::Reload();
  grid.initTarvesh();
  EXPECT_EQ("30 / 30", grid.totalStartMonthPortrait->text);
  EXPECT_TRUE(grid.receiveGift->ActiveSelf());
  EXPECT_FALSE(grid.animGift->ActiveSelf());
}

// The win is credited to the day that was started, taken from LastDailyPlay, not to the date on
// the clock when the level ends. Started at 23:58 and finished at 0:03, it belongs to 31 December.
TEST_F(Daily, AWinIsKeptAcrossAMonthChangeWhileRunning) {
  SetNow(At({2026, 12, 31}, 23, 58));
  user.uData.LastDailyPlay(At({2026, 12, 31}, 23, 58));
  DailyScreen& screen = Show();
  SetNow(At({2027, 1, 1}, 0, 3));  // the level took five minutes
  screen.FinishDaily(user.LastDailyPlay());
  EXPECT_TRUE(Grid().CheckUnlockEvent(2026, 12, 31));
  EXPECT_FALSE(Grid().CheckUnlockEvent(2027, 1, 1));
  // The calendar opens on the month of the day played, its star there; January is reachable.
  Show();
  EXPECT_EQ("DECEMBER", Grid().label_monthPortrait->text);
  EXPECT_EQ("SOLVED", Grid().txtSolved->text);
  EXPECT_TRUE(Grid().btnNext->interactable);
  Grid().evtListener_NextMonth();
  EXPECT_EQ("JANUARY", Grid().label_monthPortrait->text);
  EXPECT_TRUE(CellOfDay(1).IsPlayable());
  EXPECT_FALSE(CellOfDay(2).IsPlayable());
}

// Locking depends on the clock and the record does not: with today at 10 December, the 20th can be
// neither chosen nor seen as won, yet its win stays stored and still counts towards the 30.
TEST_F(Daily, AClockSetBackLocksLaterDaysButKeepsTheirWins) {
  user.uData.LastDailyPlay(At({2026, 12, 20}));
  DailyScreen& screen = Show();
  screen.FinishDaily(At({2026, 12, 20}));
  SetNow(At({2026, 12, 10}));
  Show();
  Tarvesh& grid = Grid();
  EXPECT_EQ(10, grid.currentTime.day);  // the last day played lies ahead: today instead
  EXPECT_FALSE(CellOfDay(20).IsPlayable());
  EXPECT_FALSE(CellOfDay(20).start->ActiveSelf());
  TapCell(grid.SlotOf(20));
  EXPECT_EQ(10, grid.currentTime.day);
  EXPECT_TRUE(Grid().CheckUnlockEvent(2026, 12, 20));
  EXPECT_EQ("1 / 30", grid.totalStartMonthPortrait->text);

  // A day chosen before the clock went back is not played: today is.
  SetNow(At({2026, 12, 23}));
  Show();
  TapCell(grid.SlotOf(22));
  SetNow(At({2026, 12, 21}));
  // The 22nd was selected while the clock stood at the 23rd. The date is checked again at the
  // click, so with the clock now at the 21st the request is for the 21st.
  screen.data->OnPlayClick();
  ASSERT_EQ(1u, played.size());
  EXPECT_EQ((CalendarDate{2026, 12, 21}), played[0].second);

  // With the clock right again the star is back.
  SetNow(At({2026, 12, 23}));
  Show();
  EXPECT_TRUE(CellOfDay(20).start->ActiveSelf());
  // The list in memory and the stored text have to agree after all the clock changes, so hiding a
  // locked day's star has not touched its record.
  EXPECT_EQ(Preferences::GetString(Tarvesh::DataKey), Tarvesh::ToJson(Grid().events_list));
}

// What the back key does depends on how the screen was opened. After a win there is no level to
// return to, so it plays the selected day; opened during play, it calls the exit callback instead.
TEST_F(Daily, LeavingAfterAWinStartsTheSelectedDay) {
  user.uData.LastDailyPlay(At({2026, 12, 20}));
  DailyScreen& screen = Show(true);
  screen.FinishDaily(At({2026, 12, 20}));
  TapCell(Grid().SlotOf(19));
  PressKey(*app, SDLK_ESCAPE);
  Frames(*app, 2);
  ASSERT_EQ(1u, played.size());
  EXPECT_EQ((CalendarDate{2026, 12, 19}), played[0].second);
  EXPECT_EQ(0, exits);  // the finished level is not resumed
  // Opened from play, back returns to it.
  Show(false);
  TapButton(*screen.backBtn);
  EXPECT_EQ(1, exits);
  EXPECT_EQ(1u, played.size());
}

// ---------------------------------------------------------------- Best times

TEST_F(DailyRecord, BestTimesByLevelAndByDay) {
  // A pack level is keyed by its two numbers. A daily one is keyed by its date alone, with the
  // month's name and a two-digit day, so the 3 and 12 passed with the daily flag do not appear in
  // its key.
  const Database progress;
  const std::int64_t march7 = At({2026, 3, 7}, 21);
  EXPECT_EQ("3_12", BestTimes::Key(ResultInfo(progress, 3, 12, false, 3, true, 10, march7)));
  EXPECT_EQ("DailyMarch_07_2026", BestTimes::Key(ResultInfo(progress, 3, 12, true, 3, true, 10, march7)));
  EXPECT_EQ("DailyDecember_31_2026",
            BestTimes::Key(ResultInfo(progress, 0, 0, true, 3, true, 10, At({2026, 12, 31}, 23))));

  // More seconds left is better; the first win is a best, a slower one is not.
  const BestTimes::Outcome first = BestTimes::Save(ResultInfo(progress, 0, 0, true, 3, true, 95.4f, march7));
  EXPECT_TRUE(first.isNew);
  EXPECT_FLOAT_EQ(95.4f, first.best);
  // 80 seconds left is less than 95.4, so the call reports the standing best, and the stored value
  // read back below shows that it was not overwritten.
  const BestTimes::Outcome slower = BestTimes::Save(ResultInfo(progress, 0, 0, true, 2, true, 80, march7));
  EXPECT_FALSE(slower.isNew);
  EXPECT_FLOAT_EQ(95.4f, slower.best);
  EXPECT_FLOAT_EQ(95.4f, Preferences::GetFloat("DailyMarch_07_2026"));
  // Another day, and a pack level, keep their own.
  EXPECT_TRUE(BestTimes::Save(ResultInfo(progress, 0, 0, true, 1, true, 5, At({2026, 3, 8}))).isNew);
  // 5 seconds is far below the daily best of the same day, but it goes under the key 3_12, where
  // nothing was stored yet.
  EXPECT_TRUE(BestTimes::Save(ResultInfo(progress, 3, 12, false, 1, true, 5, march7)).isNew);
  // A clock at zero is no best.
  EXPECT_FALSE(BestTimes::Save(ResultInfo(progress, 0, 0, true, 0, true, 0, At({2026, 3, 9}))).isNew);
}

// ---------------------------------------------------------------- The reward tile set

TEST(RewardTileSet, LockedUntilTheGift) {
  // Six sets, the reward is set 5.
  EXPECT_EQ(5, MainManager::NextSkin(1, 4, 6, 5, false).next);
  // While the reward is locked the step still lands on set 5, but applied is false; the same step
  // with the gift received is applied. A caller has to look at both fields.
  EXPECT_FALSE(MainManager::NextSkin(1, 4, 6, 5, false).applied);
  EXPECT_TRUE(MainManager::NextSkin(1, 4, 6, 5, true).applied);
  EXPECT_EQ(5, MainManager::NextSkin(-1, 0, 6, 5, false).next);
  EXPECT_FALSE(MainManager::NextSkin(-1, 0, 6, 5, false).applied);
  // Jumping over the locked set.
  EXPECT_EQ(0, MainManager::NextSkin(2, 4, 6, 5, false).next);
  // The step wraps round the six sets: 4 + 2 = 6 becomes 0, and 0 - 2 becomes 4. Passing over the
  // locked set does not matter, only the set landed on does.
  EXPECT_TRUE(MainManager::NextSkin(2, 4, 6, 5, false).applied);
  EXPECT_EQ(4, MainManager::NextSkin(-2, 0, 6, 5, false).next);
  EXPECT_EQ(3, MainManager::NextSkin(0, 3, 6, 5, false).next);
  // With no sets at all there is nothing to wrap round, so the result has to be unapplied rather
  // than a division by zero.
  EXPECT_FALSE(MainManager::NextSkin(1, 0, 0, 5, false).applied);
}

}  // namespace
}  // namespace Mahjong
