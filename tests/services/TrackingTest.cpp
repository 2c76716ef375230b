// Analytics: every event's line in analytics.jsonl, and the collector's batches, retries, bounded outbox
// and the events it carries over a restart.
#include <gtest/gtest.h>

#include <mutex>

#include "ServicesTestSupport.h"
#include "data/Database.h"

namespace Mahjong {
namespace {

using namespace testing;
using nlohmann::json;
using TM = TrackingManager;

// A fixture whose data folder is new for each test, so the log and the outbox start out absent
// unless a test plants them. The base class also unsets the collector's environment variable, so a
// test that wants a collector has to set it before calling Init.
class TrackingTest : public ServicesTest {
 protected:
  fs::path LogFile() const { return folder / "dat" / "analytics.jsonl"; }
  fs::path Outbox() const { return folder / "dat" / "analytics-outbox.jsonl"; }
  std::vector<json> Logged() const {
    std::vector<json> lines;
    for (const std::string& line : ReadLines(LogFile())) lines.push_back(json::parse(line));
    return lines;
  }
  // Retry waits run from 0.02 up to 0.1 s, so a handful of refused batches still fits easily
  // inside the ten seconds the tests give Flush.
  static TM::CollectorOptions FastRetries() {
    TM::CollectorOptions options;
    options.firstRetrySeconds = 0.02;
    options.maxRetrySeconds = 0.1;
    options.connectSeconds = options.readSeconds = 0.5;
    return options;
  }
  // The range is half open: Numbered(0, 3) logs e0, e1 and e2. NamesFrom builds the same names for
  // the same bounds, so the two must change together.
  static void Numbered(int from, int to) {
    for (int i = from; i < to; ++i) TM::LogEvent("e" + std::to_string(i), {{"i", std::int64_t{i}}});
  }
};

// Records the events of every batch it accepts; refuses the first `refusals` batches with a 503.
struct Collector {
  explicit Collector(int refusals = 0)
      : refusals(refusals), server([this](httplib::Server& s) {
          s.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a thread of the server while the test reads from its own, hence
            // the lock.
            std::lock_guard lock(mutex);
            // The constructor's parameter has the same name and is not captured, so the member
            // must be reached through this. A refused batch returns before anything is recorded,
            // so names holds only events whose batch was answered with 204.
            if (this->refusals > 0) {
              --this->refusals;
              res.status = 503;
              return;
            }
            const json batch = json::parse(req.body);
            batches.push_back(batch.size());
            for (const json& event : batch) names.push_back(event["name"]);
            res.status = 204;
          });
        }) {}
  // Returns a copy made under the lock, so a caller can compare it while the server goes on
  // appending.
  std::vector<std::string> Names() {
    std::lock_guard lock(mutex);
    return names;
  }
  std::mutex mutex;
  int refusals;
  std::vector<std::size_t> batches;
  std::vector<std::string> names;
  // Must stay the last member: its thread uses the mutex, the counter and the lists, so they have
  // to be built before it starts and destroyed only after its destructor has joined the thread.
  LoopbackServer server;
};

std::vector<std::string> NamesFrom(int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i < to; ++i) names.push_back("e" + std::to_string(i));
  return names;
}

TEST_F(TrackingTest, EveryEventIsOneLineWithItsParameters) {
  Database progress;
  progress.Init();
  progress.LoadMapDataOfPack(3);
  progress.SaveMapData(3, 12, 2);
  const ResultInfo won(progress, 3, 12, false, 2, true, 80, 0);
  // The play_counter of 2 expected in the level events below rests on this value.
  ASSERT_EQ(2, won.finishCount);

  bool answer = false;
  TM::Init([&](bool ok) {
    answer = ok;
    EXPECT_FALSE(TM::DoneInit);  // set only after the callback
  });
  EXPECT_TRUE(answer);
  EXPECT_TRUE(TM::DoneInit && TM::InitOk);

  TM::EndLevel(won);
  TM::NextLevel(won);
  TM::ReplayLevel(won);
  TM::HomeLevel(won, 2);
  TM::TrackSettings(false, 4, "BGM_03_Night");
  TM::TrackAttribution("first_open");
  TM::TrackAttribution("complete_3_games");

  // The types matter as well as the values: stars is the text "2" but play_counter the number 2,
  // and the JSON comparison treats those as different.
  const json level = {{"level_ID", "3_12"}, {"stars", "2"}, {"play_counter", 2}};
  json home = level;
  home["session_count"] = "2";
  // Rows stand in the order of the calls above, because lines are compared by index. For the
  // settings row, false becomes "0" and theme 4 becomes "4".
  const std::vector<std::tuple<std::string, std::string, json>> expected = {
      {"analytics", "end_level", level},
      {"analytics", "next_level", level},
      {"analytics", "replay_level", level},
      {"analytics", "home_level", home},
      {"analytics", "settings", {{"music", "BGM_03_Night"}, {"sfx", "0"}, {"theme", "4"}}},
      {"attribution", "first_open", json::object()},
      {"attribution", "complete_3_games", json::object()},
  };
  const std::vector<json> lines = Logged();
  ASSERT_EQ(expected.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].dump());
    EXPECT_EQ(std::get<0>(expected[i]), lines[i]["service"]);
    EXPECT_EQ(std::get<1>(expected[i]), lines[i]["name"]);
    EXPECT_EQ(std::get<2>(expected[i]), lines[i]["params"]);
    const std::string time = lines[i]["time"];
    // Ten characters of date, the T, twelve of time with milliseconds, and the Z make 24.
    EXPECT_EQ(24u, time.size());  // 2026-03-07T18:04:05.123Z
    EXPECT_EQ('Z', time.back());
  }
  // A daily level reports pack 0 and level 0.
  TM::EndLevel(ResultInfo(progress, 0, 0, true, 3, true, 10, 0));
  EXPECT_EQ("0_0", Logged().back()["params"]["level_ID"]);
}

TEST_F(TrackingTest, ALineCutShortByACrashDoesNotSwallowTheNextOne) {
  fs::create_directories(LogFile().parent_path());
  // The planted line stops inside a string and has no newline. An event appended straight after it
  // would merge with it into one unreadable line.
  std::ofstream(LogFile()) << R"({"time":"2026-01-01T00:00:00.000Z","service":"analytics","name":"end_le)";
  TM::Init(nullptr);
  TM::TrackAttribution("first_open");
  // Read as plain text because Logged would throw on the damaged first line, which stays in the
  // file.
  const std::vector<std::string> lines = ReadLines(LogFile());
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("first_open", json::parse(lines[1])["name"]);
}

TEST_F(TrackingTest, AnUnwritableDataFolderFailsTheCheckAndPlayGoesOn) {
  fs::create_directories(folder);
  std::ofstream(folder / "dat") << "a file where the folder should be";
  // Starts as true so that the false expected below can only come from the callback having run.
  bool answer = true;
  TM::Init([&](bool ok) { answer = ok; });
  EXPECT_FALSE(answer);
  // DoneInit says that the check has finished, InitOk whether it succeeded; a failed check still
  // sets the first.
  EXPECT_TRUE(TM::DoneInit);
  EXPECT_FALSE(TM::InitOk);
  TM::TrackAttribution("first_open");  // logged as an error, never thrown
}

TEST_F(TrackingTest, TheCollectorGetsEveryEventInOrderInBatches) {
  Collector collector;
  setenv("MAHJONG_ANALYTICS_URL", collector.server.Url("/events").c_str(), 1);
  TM::Init(nullptr);
  Numbered(0, 120);
  ASSERT_TRUE(TM::Flush(10));
  EXPECT_EQ(NamesFrom(0, 120), collector.Names());
  // At no more than 50 a batch, the 120 events need at least three batches.
  for (std::size_t size : collector.batches) EXPECT_LE(size, 50u);
  EXPECT_EQ(0u, TM::PendingCount());
  // Once everything is delivered the outbox is emptied, while the local log keeps all 120 lines.
  EXPECT_EQ("", ReadText(Outbox()));
  EXPECT_EQ(120u, Logged().size());
}

TEST_F(TrackingTest, ACollectorDownForAWhileLosesNothing) {
  Collector collector(/*refusals=*/4);
  setenv("MAHJONG_ANALYTICS_URL", collector.server.Url("/events").c_str(), 1);
  TM::SetCollectorOptions(FastRetries());
  TM::Init(nullptr);
  Numbered(0, 30);
  ASSERT_TRUE(TM::Flush(10));
  Numbered(30, 40);
  ASSERT_TRUE(TM::Flush(10));
  // Comparing the whole list catches a lost event, one sent twice after a refusal, and one out of
  // order. The second lot shows that sending goes on after the recovery.
  EXPECT_EQ(NamesFrom(0, 40), collector.Names());
}

TEST_F(TrackingTest, UnsentEventsGoOutOnTheNextRun) {
  setenv("MAHJONG_ANALYTICS_URL", ("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/events").c_str(),
         1);
  TM::SetCollectorOptions(FastRetries());
  TM::Init(nullptr);
  Numbered(0, 10);
  // Nothing listens on the port, so Flush gives up after 0.2 s, returns false and leaves the
  // events queued.
  EXPECT_FALSE(TM::Flush(0.2));
  EXPECT_EQ(10u, TM::PendingCount());

  Restart();  // the program ends with the collector still down
  EXPECT_EQ(10u, ReadLines(Outbox()).size());
  Collector collector;
  setenv("MAHJONG_ANALYTICS_URL", collector.server.Url("/events").c_str(), 1);
  TM::Init(nullptr);
  Numbered(10, 15);
  ASSERT_TRUE(TM::Flush(10));
  // Events carried over in the outbox go out ahead of the new ones.
  EXPECT_EQ(NamesFrom(0, 15), collector.Names());
  // Carried events are not logged a second time: ten from the first run and five from this one.
  EXPECT_EQ(15u, Logged().size());
}

TEST_F(TrackingTest, TheOutboxIsBoundedOldestFirstAndSkipsDamagedLines) {
  fs::create_directories(Outbox().parent_path());
  std::ofstream(Outbox()) << R"({"name":"old"})"
                          << "\nnot json\n[1,2]\n";
  setenv("MAHJONG_ANALYTICS_URL", ("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/events").c_str(),
         1);
  TM::CollectorOptions options = FastRetries();
  options.maxQueued = 10;  // past it, the oldest go a tenth at a time
  TM::SetCollectorOptions(options);
  TM::Init(nullptr);
  // Of the three planted lines only the object counts; the text that is not JSON and the array are
  // skipped.
  EXPECT_EQ(1u, TM::PendingCount());
  Numbered(0, 15);
  EXPECT_EQ(10u, TM::PendingCount());
  std::vector<std::string> waiting;
  for (const std::string& line : ReadLines(Outbox())) waiting.push_back(json::parse(line)["name"]);
  // A tenth of 10 is one event at a time. The old event and e0 to e8 fill the queue, then e9
  // pushes out the old one, e10 pushes out e0, and so on until e14 pushes out e4.
  EXPECT_EQ(NamesFrom(5, 15), waiting);
  EXPECT_EQ(15u, Logged().size());  // the local log keeps everything
}

TEST_F(TrackingTest, ABadCollectorAddressIsRefused) {
  setenv("MAHJONG_ANALYTICS_URL", "file:///etc/passwd", 1);
  bool answer = false;
  TM::Init([&](bool ok) { answer = ok; });
  // Init still succeeds, since the local log works without a collector; the refused address only
  // means that nothing is queued or written to an outbox.
  EXPECT_TRUE(answer);
  TM::TrackAttribution("first_open");
  EXPECT_EQ(0u, TM::PendingCount());
  EXPECT_FALSE(fs::exists(Outbox()));
}

// The browser has no environment to speak of: its page hands the address over as --analytics.
TEST_F(TrackingTest, TheAddressComesFromTheCommandLineThenTheEnvironmentThenAPreference) {
  // Sources are added from the weakest to the strongest and none is removed, so each check shows
  // the new one winning over those already set.
  EXPECT_EQ("", TM::CollectorAddress());
  Preferences::SetString(TM::CollectorPreferenceKey, "http://127.0.0.1:3/pref");
  EXPECT_EQ("http://127.0.0.1:3/pref", TM::CollectorAddress());
  setenv("MAHJONG_ANALYTICS_URL", "http://127.0.0.1:2/env", 1);
  EXPECT_EQ("http://127.0.0.1:2/env", TM::CollectorAddress());
  // The returned options are dropped; parsing the flag is itself what makes the address visible to
  // CollectorAddress.
  ApplyFlags({"--analytics=http://127.0.0.1:1/flag"});
  EXPECT_EQ("http://127.0.0.1:1/flag", TM::CollectorAddress());
}

}  // namespace
}  // namespace Mahjong
