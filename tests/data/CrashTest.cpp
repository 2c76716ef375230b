// Kills a child process at random moments while it saves settings and progress in a loop, then checks
// that every file still loads and holds either the record before the interrupted step or the one after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "DataFixtures.h"
#include "data/DataUtils.h"
#include "data/UserData.h"

namespace Mahjong {
namespace {

using testing::DataFolderTest;
using testing::LogCapture;

// Step i saves the settings with playCount i, then wins level i of pack 1 (writing p1, then pList), then
// reports i on the pipe. A child starts from the level list it finds.
[[noreturn]] void SaveForever(int report) {
  // Nothing may unwind into the test framework of the forked copy.
  try {
    UserData user;
    user.Load();
    Database progress;
    progress.Init();
    int step = progress.LoadMapDataOfPack(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      ++step;
      user.uData.playCount = step;
      user.Save();
      progress.SaveMapData(1, step, step % 4);
      if (write(report, &step, sizeof step) != sizeof step) break;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child: %s\n", e.what());
    _exit(3);
  }
  _exit(0);
}

int LastReported(int pipe) {
  int last = -1, value = 0;
  while (read(pipe, &value, sizeof value) == sizeof value) last = value;
  return last;
}

class CrashTest : public DataFolderTest {};

TEST_F(CrashTest, KilledSavesLeaveTheOldOrTheNewRecord) {
  constexpr int Kills = 250;
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delayMicros(0, 6000);
  // What each file held at the previous check: the settings' playCount, the level list's size and the
  // pack list's completed count.
  struct Held {
    int settings = 0, saved = 0, completed = 0;
  } held;
  int inBetween = 0;            // kills that left a step half written (the files one step apart)
  std::set<std::string> temps;  // left by kills inside a file write
  for (int kill = 0; kill < Kills; ++kill) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      SaveForever(fds[1]);
    }
    close(fds[1]);
    // Every tenth child first finishes a step, so that the files move on however slow the machine is.
    int waited = -1;
    if (kill % 10 == 0 && read(fds[0], &waited, sizeof waited) != ssize_t(sizeof waited)) {
      ::kill(child, SIGKILL);
      FAIL() << "the child stopped before its first step";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child must still be saving when it is killed";
    const int reported = std::max(waited, LastReported(fds[0]));
    close(fds[0]);

    SCOPED_TRACE("kill " + std::to_string(kill) + ", last step reported " + std::to_string(reported));
    LogCapture log;
    UserData user;
    user.Load();
    const IdMap<LevelData> levels = DataUtils::LoadLevelList(Dat() / "p1");
    const IdMap<PackData> packs = DataUtils::LoadPackList(Dat() / "pList");
    ASSERT_EQ(log.Text(), "") << "no file was damaged";

    const Held now{std::filesystem::exists(Dat() / "data") ? user.uData.playCount : 0, int(levels.size()),
                   packs.Find(1) ? packs.Find(1)->TotalCompletedMap : 0};
    // The child went on from the level list. After a reported step r, each file holds step r's record or
    // the next one; without a report, each holds what it held before or the first step's record.
    const int first = held.saved + 1;
    const auto oldOrNew = [&](int value, int old) {
      if (reported > 0) return value == reported || value == reported + 1;
      return value == old || value == first;
    };
    EXPECT_TRUE(oldOrNew(now.settings, held.settings)) << "settings " << now.settings;
    EXPECT_TRUE(oldOrNew(now.saved, held.saved)) << "level list " << now.saved;
    // The pack list is written after the level list: a kill between them leaves it one behind, until
    // the next start sets it from the levels.
    EXPECT_TRUE(now.completed == now.saved || now.completed + 1 == now.saved)
        << "pack list " << now.completed;
    {
      LogCapture fixed;
      Database restarted;
      restarted.Init();
      const PackData* pack = restarted.GetPackData(1);
      EXPECT_EQ(pack ? pack->TotalCompletedMap : 0, now.saved) << "the start sets the totals from the levels";
    }
    for (int id = 1; id <= now.saved; ++id) ASSERT_TRUE(levels.Contains(id));
    if (now.settings != now.saved || now.completed != now.saved) ++inBetween;
    held = now;

    if (!std::filesystem::exists(Dat())) continue;  // killed before it made the folder
    for (const auto& entry : std::filesystem::directory_iterator(Dat())) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
      if (name.find(".tmp") != std::string::npos) temps.insert(name);  // the next child's Init removes it
    }
  }
  std::printf("%d kills, %d steps saved, %d kills between the files of a step, %d inside a file write\n",
              Kills, held.saved, inBetween, int(temps.size()));
  EXPECT_GT(held.saved, 0) << "the children saved something";
  progress.Init();
  for (const auto& entry : std::filesystem::directory_iterator(Dat()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
        << "left over: " << entry.path();
}

}  // namespace
}  // namespace Mahjong
