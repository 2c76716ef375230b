// The daily reminder: its fire time around 19:00, midnight, month ends and daylight saving; scheduling
// once per background period; the stored schedule; firing while the game runs minimised.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <iterator>

#include "ServicesTestSupport.h"
#include "services/Notifications.h"

namespace Mahjong {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Runs with TZ set to `zone` and puts the old one back.
class Zone {
 public:
  explicit Zone(const char* zone) {
    // getenv hands back a pointer that the setenv below may invalidate, so the old value is copied
    // into a string first.
    if (const char* old = getenv("TZ")) previous = old;
    setenv("TZ", zone, 1);
    // setenv changes just the variable. localtime_r need not look at TZ again by itself, so
    // conversions could go on in the former zone without this call.
    tzset();
  }
  ~Zone() {
    if (previous.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", previous.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string previous;
};

// Turns a wall-clock time into a time point, with the month given as 1 to 12. The result depends
// on the TZ in force at the call, so a Zone has to exist before a test can rely on the answer.
SystemTime Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 lets mktime work out whether daylight saving applies on that date. With a fixed 0, 19:00 in
  // Berlin on 29 March 2026 would be read as winter time and come out an hour late.
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

TEST(ReminderTime, NextEveningAt19) {
  struct Case {
    const char* name;
    const char* zone;
    int at[6];
    int expected[3];
  };
  // The expected column holds a date alone, since the hour is 19:00 in each case. The Berlin rows
  // catch code that adds 24 hours to the last evening: from 19:00 on 28 March that gives 20:00 the
  // next day, and from 19:00 on 24 October it gives 18:00.
  const Case cases[] = {
      {"18:59 fires the same day", "UTC", {2026, 3, 7, 18, 59, 0}, {2026, 3, 7}},
      {"18:59:59", "UTC", {2026, 3, 7, 18, 59, 59}, {2026, 3, 7}},
      {"19:00:00 exactly is tomorrow", "UTC", {2026, 3, 7, 19, 0, 0}, {2026, 3, 8}},
      {"late evening", "UTC", {2026, 3, 7, 23, 59, 59}, {2026, 3, 8}},
      {"just after midnight", "UTC", {2026, 3, 8, 0, 0, 0}, {2026, 3, 8}},
      {"the month's last evening", "UTC", {2026, 4, 30, 20, 0, 0}, {2026, 5, 1}},
      {"the year's last evening", "UTC", {2026, 12, 31, 19, 30, 0}, {2027, 1, 1}},
      {"a leap day", "UTC", {2028, 2, 28, 21, 0, 0}, {2028, 2, 29}},
      {"the spring change (a 23-hour day)", "Europe/Berlin", {2026, 3, 28, 20, 0, 0}, {2026, 3, 29}},
      {"the autumn change (a 25-hour day)", "Europe/Berlin", {2026, 10, 24, 19, 0, 0}, {2026, 10, 25}},
      {"far from UTC", "Pacific/Kiritimati", {2026, 6, 1, 18, 0, 0}, {2026, 6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the calls to Local, so that `now` and the expected time are both read in the
    // case's zone. It ends with the loop body, which restores TZ before the next case.
    Zone zone(c.zone);
    const SystemTime now = Local(c.at[0], c.at[1], c.at[2], c.at[3], c.at[4], c.at[5]);
    EXPECT_EQ(Local(c.expected[0], c.expected[1], c.expected[2], 19, 0, 0),
              LocalPushManager::NextEvening(now));
  }
  // Part of a second past 19:00:00 is already past it.
  Zone zone("UTC");
  EXPECT_EQ(Local(2026, 3, 8, 19, 0, 0), LocalPushManager::NextEvening(Local(2026, 3, 7, 19, 0, 0) + 500ms));
}

// Drives the reminder without waiting: `clock` stands in for the time of day, `frames` for the
// frame loop, and `shown` collects what the service would have displayed.
class ReminderTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    zone = std::make_unique<Zone>("UTC");
    service = std::make_unique<DesktopNotificationService>();
    service->show = [this](const ScheduledNotification& n) { shown.push_back(n); };
  }
  void TearDown() override {
    // The manager was given a bare pointer to the service, so it has to go before the service
    // does.
    push.reset();
    service.reset();
    zone.reset();
    ServicesTest::TearDown();
  }
  // The reminder over the test's service and clock.
  std::unique_ptr<LocalPushManager> Made() {
    // The lambda reads `clock` through the fixture at each call, so a test that assigns a new time
    // changes what an existing manager sees.
    return std::make_unique<LocalPushManager>(frames, service.get(), [this] { return clock; });
  }
  // Brings a manager through its start-up and just past the one-second delay before its set-up.
  // The reference is good until `push` is reset or replaced.
  LocalPushManager& Started() {
    push = Made();
    push->OnEnable();
    push->Start();
    frames.Step(1.01f);
    return *push;
  }
  std::unique_ptr<Zone> zone;
  std::unique_ptr<DesktopNotificationService> service;
  std::unique_ptr<LocalPushManager> push;
  std::vector<ScheduledNotification> shown;
  Scheduler frames;
  SystemTime clock = Local(2026, 3, 7, 18, 59, 0);
};

TEST_F(ReminderTest, SetUpOneSecondAfterStartCancelsWhatWasScheduled) {
  ScheduledNotification old;
  old.id = 1;
  old.fireTime = Local(2026, 3, 1, 19, 0, 0);
  service->Schedule(old);
  push = Made();
  push->Start();
  // The two steps, 0.9 s and then 0.2 s, lie on either side of the one-second mark: the old
  // reminder must survive the first and be gone after the second.
  frames.Step(0.9f);
  EXPECT_FALSE(push->Inited);
  EXPECT_EQ(1u, service->Scheduled().size());
  frames.Step(0.2f);
  EXPECT_TRUE(push->Inited);
  EXPECT_EQ("velmor_Mahjong_channel", push->Notifications().currentChannel);
  EXPECT_TRUE(service->Scheduled().empty());
}

TEST_F(ReminderTest, GoingToTheBackgroundSchedulesOneRepeatingReminderOnce) {
  LocalPushManager& manager = Started();
  manager.OnPause(true);
  // Past 19:00 the next evening is 8 March. Had the second pause scheduled again, the fire time
  // checked below would no longer be 7 March.
  clock = Local(2026, 3, 7, 20, 0, 0);
  manager.OnPause(true);  // again, without coming back: nothing new
  ASSERT_EQ(1u, service->Scheduled().size());
  // A copy, so the checks below do not depend on the service's own list.
  const ScheduledNotification n = service->Scheduled()[0];
  EXPECT_EQ(1, n.id);
  EXPECT_EQ("Zandrel", n.title);
  EXPECT_EQ("velmor_Mahjong_channel", n.channel);
  EXPECT_EQ(Local(2026, 3, 7, 19, 0, 0), n.fireTime);
  EXPECT_EQ(24h, n.repeat);
  EXPECT_NE(manager.notiStrings.end(),
            std::find(manager.notiStrings.begin(), manager.notiStrings.end(), n.text));
  EXPECT_EQ("icon_small", n.smallIcon);
  EXPECT_EQ("icon_big", n.largeIcon);

  // Back in the foreground: nothing stays scheduled, and the next background period schedules anew.
  manager.OnPause(false);
  EXPECT_TRUE(service->Scheduled().empty());
  manager.OnPause(true);
  ASSERT_EQ(1u, service->Scheduled().size());
  // The clock still stands at 20:00 on 7 March, so the new schedule falls on the following
  // evening.
  EXPECT_EQ(Local(2026, 3, 8, 19, 0, 0), service->Scheduled()[0].fireTime);
}

TEST_F(ReminderTest, ARunningGameRaisesItAtTheFireTimeThenDaily) {
  LocalPushManager& manager = Started();
  int received = 0;
  auto handle = manager.Notifications().OnNotificationRecieved.Add([&](const Notification& n) {
    EXPECT_EQ(1, n.id);
    ++received;
  });
  manager.OnPause(true);
  EXPECT_EQ(0, service->Poll(Local(2026, 3, 7, 18, 59, 59)));
  EXPECT_EQ(1, service->Poll(Local(2026, 3, 7, 19, 0, 0)));
  // Firing at 19:00 moved the reminder on to 8 March, so a poll later the same evening finds
  // nothing due.
  EXPECT_EQ(0, service->Poll(Local(2026, 3, 7, 23, 0, 0)));
  // Asleep for two days: one reminder, not one per missed evening.
  EXPECT_EQ(1, service->Poll(Local(2026, 3, 10, 8, 0, 0)));
  EXPECT_EQ(Local(2026, 3, 10, 19, 0, 0), service->Scheduled()[0].fireTime);
  EXPECT_EQ(2u, shown.size());
  EXPECT_EQ(2, received);
  // The callback refers to the local `received`, so it is removed before that variable goes out of
  // scope.
  manager.Notifications().OnNotificationRecieved.Remove(handle);
}

TEST_F(ReminderTest, TheScheduleIsKeptInTheDataFolder) {
  Started().OnPause(true);
  const std::vector<ScheduledNotification> scheduled = service->Scheduled();
  DesktopNotificationService reopened;
  EXPECT_EQ(scheduled, reopened.Scheduled());

  // A damaged schedule is kept aside and nothing is scheduled from it.
  std::ofstream(folder / "dat" / "notifications.json") << R"([{"id": 1, "fireTime": "soon"}])";
  DesktopNotificationService damaged;
  EXPECT_TRUE(damaged.Scheduled().empty());
  EXPECT_TRUE(fs::exists(folder / "dat" / "notifications.json.damaged-1"));

  // Times the clock cannot hold are damage too, not an overflow; so are fractions, and numbers past 64 bits
  // (read as doubles: converting them would be undefined).
  const char* const times[] = {R"("fireTime": 9223372036854775807, "repeatSeconds": 0)",
                               R"("fireTime": -9223372036854775807, "repeatSeconds": 0)",
                               R"("fireTime": 1800000000, "repeatSeconds": 9223372036854775807)",
                               R"("fireTime": -9223372073745856807, "repeatSeconds": 9223372036854775807)",
                               R"("fireTime": 1800000000.5, "repeatSeconds": 0)",
                               R"("fireTime": 1800000000, "repeatSeconds": 1e300)"};
  // Where fireTime is 1800000000, an ordinary time, the refusal has to come from repeatSeconds.
  // The suffix starts at 2 because the damaged file above already took 1.
  for (int i = 0; i < int(std::size(times)); ++i) {
    SCOPED_TRACE(times[i]);
    std::ofstream(folder / "dat" / "notifications.json")
        << R"([{"id": 1, "channel": "c", "title": "t", "text": "x", )" << times[i] << "}]";
    DesktopNotificationService far;
    EXPECT_TRUE(far.Scheduled().empty());
    EXPECT_TRUE(fs::exists(folder / "dat" / ("notifications.json.damaged-" + std::to_string(i + 2))));
  }
}

// A repeating reminder stored long ago catches up in one step, not one per repetition missed.
TEST_F(ReminderTest, AnOldRepeatingReminderMovesToItsNextTimeAtOnce) {
  // An ofstream does not create folders, and no service has saved anything yet in this test, so
  // the write below would fail unnoticed without this.
  fs::create_directories(folder / "dat");
  std::ofstream(folder / "dat" / "notifications.json")
      << R"([{"id": 1, "channel": "c", "title": "t", "text": "x", "fireTime": 0, "repeatSeconds": 1}])";
  DesktopNotificationService old;
  old.show = [](const ScheduledNotification&) {};
  // Over 1.7 billion one-second repetitions have passed since time 0. They fall on whole seconds,
  // so a quarter of a second after 18:59:00 the next one is 18:59:01.
  const SystemTime now = Local(2026, 3, 7, 18, 59, 0) + 250ms;
  EXPECT_EQ(1, old.Poll(now));
  EXPECT_EQ(Local(2026, 3, 7, 18, 59, 1), old.Scheduled()[0].fireTime);
}

// A platform that reports the reminder as the one that opened the application.
class LaunchedFromReminder : public DesktopNotificationService {
 public:
  std::optional<Notification> LaunchNotification() override {
    return Notification{1, "velmor_Mahjong_channel", ""};
  }
  void CancelDisplayed(int id) override { removedFromTray.push_back(id); }
  std::vector<int> removedFromTray;
};

TEST_F(ReminderTest, OpeningFromTheReminderRemovesItAndLeavesNothingScheduled) {
  auto launched = std::make_unique<LaunchedFromReminder>();
  // Moving the unique_ptr leaves the object where it is, so this reference stays good after the
  // move. The swap comes before Started, which hands the service's pointer to the manager.
  LaunchedFromReminder& platform = *launched;
  service = std::move(launched);
  LocalPushManager& manager = Started();
  EXPECT_EQ(std::vector<int>{1}, platform.removedFromTray);
  manager.OnPause(true);
  manager.OnPause(false);
  // The first removal came from the set-up; going to the background and back adds exactly one
  // more.
  EXPECT_EQ((std::vector<int>{1, 1}), platform.removedFromTray);
  EXPECT_TRUE(service->Scheduled().empty());
}

}  // namespace
}  // namespace Mahjong
