/*
 * Drives the score clock of PlayInfo and records the events it raises, then checks the finish
 * count that ResultInfo takes from stored progress. Score, stars and progress are linked only
 * through Countdown and AddPoint: writing the score alone leaves the other two as they were. The
 * expected lists fix both the order of the events and which writes stay silent. The result tests
 * need a progress store on disk, so they run on a folder fixture.
 */
#include "data/PlayInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFixtures.h"
#include "engine/core/FileIO.h"
#include "engine/core/SaveHealth.h"

namespace Mahjong {
namespace {

using testing::DataFolderTest;

// Records every event of a PlayInfo as "score 5", "star 3", "progress 0.5".
struct Recorder {
  // The listeners capture this and are not removed, so a Recorder must stay where it was built and
  // outlive the last event of its PlayInfo.
  explicit Recorder(PlayInfo& info) {
    info.OnScoreChange.Add([this](float v) { events.push_back("score " + Num(v)); });
    info.OnStarChange.Add([this](int v) { events.push_back("star " + std::to_string(v)); });
    info.OnStarProgressChange.Add([this](float v) { events.push_back("progress " + Num(v)); });
  }
  static std::string Num(float v) {
    // std::to_string gives six decimals: 0.500000 is cut to 0.5, and 10.000000 to "10." and then
    // to 10. The point stops the trimming, so zeros of the whole part survive.
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }
  // Hands out the events and empties the list, so the next check sees only what came after.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;
// From a score of 30 there are two stars, from 60 three, and below 30 still one. Progress is the
// score divided by 90.
const StarInfo kStars(0, 30, 60, 90);

TEST(PlayInfo, ClearOnAFreshClock) {
  PlayInfo info;
  Recorder r(info);
  info.Clear();
  // The score event shows that a new PlayInfo does not start at 0. On the second Clear the score
  // is already 0 and stays silent, while the star is raised again.
  EXPECT_EQ(r.Take(), (Events{"score 0", "star 3"}));
  info.Clear();
  EXPECT_EQ(r.Take(), (Events{"star 3"}));
}

TEST(PlayInfo, PropertiesRaiseByTheirRules) {
  PlayInfo info;
  Recorder r(info);
  info.CurrentScore(10);
  info.CurrentScore(10);
  info.CurrentStar(2);
  info.CurrentStar(2);
  info.StarProgress(0.5f);
  info.StarProgress(0.5f);
  info.CurrentScore(-4);
  // Score and progress raise only on a change, the star on each write. The score of -4 is stored
  // and reported as 0.
  EXPECT_EQ(r.Take(), (Events{"score 10", "star 2", "star 2", "progress 0.5", "score 0"}));
  EXPECT_EQ(info.CurrentScore(), 0);
}

TEST(PlayInfo, StarsAtTheThresholds) {
  struct Case {
    float score;
    int stars;
    float progress;
  };
  for (const Case& c : {Case{60, 3, 60.f / 90}, Case{59.99f, 2, 59.99f / 90}, Case{0, 1, 0},
                        Case{45, 2, 0.5f}, Case{90, 3, 1}, Case{30, 2, 30.f / 90}}) {
    SCOPED_TRACE(c.score);
    PlayInfo info;
    info.Clear();
    info.CurrentScore(c.score);
    // A countdown of 0 takes no time off but still works out stars and progress. Clear has set
    // three stars, so the lower results can only come from here.
    info.Countdown(0, kStars);
    EXPECT_EQ(info.currentStar, c.stars);
    EXPECT_FLOAT_EQ(info.starProgress, c.progress);
  }
}

TEST(PlayInfo, CountdownAddPointAndPaidHelp) {
  PlayInfo info;
  info.Clear();
  info.CurrentScore(90);
  info.Countdown(0, kStars);
  Recorder r(info);
  info.AddPoint(110, kStars);
  EXPECT_EQ(info.currentScore, 200);
  EXPECT_EQ(info.starProgress, 1) << "capped";
  // The star property would raise even for an equal value, so AddPoint must compare first and
  // write only a different star count.
  EXPECT_EQ(r.Take(), (Events{"score 200"})) << "progress stays 1 and stars stay 3";

  // A paid help writes the score alone: stars follow at the next countdown.
  info.CurrentScore(info.currentScore - 150);
  EXPECT_EQ(info.currentStar, 3);
  info.Countdown(1, kStars);
  EXPECT_EQ(info.currentStar, 2);
  // 200 - 150 = 50, then one second leaves 49: at least 30 but below 60, so two stars. The events
  // come in the order score, progress, star.
  EXPECT_EQ(r.Take(), (Events{"score 50", "score 49", "progress " + Recorder::Num(49.f / 90), "star 2"}));

  // A cost beyond the clock stops at 0, and so does the countdown.
  info.CurrentScore(info.currentScore - 500);
  info.Countdown(3, kStars);
  // 49 - 500 is held at 0 by the score write, so the countdown finds nothing left to change there
  // and raises no second score event.
  EXPECT_EQ(r.Take(), (Events{"score 0", "progress 0", "star 1"}));
}

TEST(PlayInfo, ListenersComeAndGo) {
  PlayInfo info;
  int calls = 0;
  const int handle = info.OnStarChange.Add([&](int) { ++calls; });
  EXPECT_TRUE(info.OnStarChange.HasListeners());
  info.CurrentStar(1);
  info.OnStarChange.Remove(handle);
  info.CurrentStar(2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(info.OnStarChange.HasListeners());
}

class Result : public DataFolderTest {};

TEST_F(Result, FinishCountAddsTheStoredWins) {
  progress.Init();
  progress.LoadMapDataOfPack(1);
  // A win counts itself on top of the stored number: 0 stored gives 1 here, and after the two
  // saves below 2 stored gives 3. A result that is no win shows the stored number unchanged.
  EXPECT_EQ(ResultInfo(progress, 1, 4, false, 3, true, 12.5f, -1).finishCount, 1) << "never finished before";
  progress.SaveMapData(1, 4, 2);
  progress.SaveMapData(1, 4, 2);
  const ResultInfo won(progress, 1, 4, false, 3, true, 12.5f, 77);
  EXPECT_EQ(won.finishCount, 3);
  EXPECT_EQ(ResultInfo(progress, 1, 4, false, 1, false, 0, 77).finishCount, 2)
      << "a pause carries the stored count";
  EXPECT_EQ(won.timeplay, 12.5f);
  EXPECT_EQ(won.dailyDay, 77);
  EXPECT_EQ(won.star, 3);
  // The count comes from the result's own pack, whichever pack list was loaded last.
  progress.LoadMapDataOfPack(2);
  EXPECT_EQ(ResultInfo(progress, 1, 4, false, 3, true, 1, 77).finishCount, 3);
  EXPECT_EQ(ResultInfo(progress, 2, 4, false, 3, true, 1, 77).finishCount, 1);
  // A win the disk refused counts too: the store holds it in memory, the file does not have it yet.
  ASSERT_TRUE(FileIO::InstallFault("full:1"));
  EXPECT_THROW(progress.SaveMapData(1, 4, 3), std::system_error);
  FileIO::SetFaultHook(nullptr);
  progress.LoadMapDataOfPack(2);
  // Two saved wins and the refused one are 3 in the store, plus this win.
  EXPECT_EQ(ResultInfo(progress, 1, 4, false, 3, true, 1, 77).finishCount, 4);
  // The daily levels keep no record.
  EXPECT_EQ(ResultInfo(progress, 0, 0, true, 3, true, 1, 77).finishCount, 1);
  // The refused write was noted in global state, which would otherwise carry over into later
  // tests.
  SaveHealth::Reset();
}

}  // namespace
}  // namespace Mahjong
