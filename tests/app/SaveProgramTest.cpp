// The real game program against what a disk can do to its files: damaged and special files in the data
// folder, a save that belongs to another level, kills before every write and at random moments, a
// read-only folder. The game always starts and plays, and never loses more than the move in flight.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "data/DataUtils.h"
#include "data/UserData.h"

namespace Mahjong {
namespace {

namespace fs = std::filesystem;

using testing::Outcome;
using testing::ReadText;

// A killed program: the shell reports 128 + SIGKILL.
constexpr int Killed = 128 + 9;

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The numbers of every log line matching `pattern` (one group), in order.
std::vector<int> Numbers(const std::string& log, const std::string& pattern) {
  std::vector<int> found;
  const std::regex line(pattern);
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    found.push_back(std::stoi((*it)[1]));
  return found;
}

// Runs `count` jobs, a few at a time.
void InParallel(int count, const std::function<void(int)>& job) {
  constexpr int Width = 4;
  for (int start = 0; start < count; start += Width) {
    std::vector<std::future<void>> running;
    for (int i = start; i < std::min(count, start + Width); ++i)
      running.push_back(std::async(std::launch::async, job, i));
    for (auto& r : running) r.get();
  }
}

class SaveProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing::MakeTempFolder("mahjong-save");
    resources = testing::FakeResources(root);
    levelTiles = int(DataUtils::LoadMap(testing::TestLevels() / "classic.bytes").tiles.size());
  }
  void TearDown() override { fs::remove_all(root); }

  // A data folder and scratch folder of their own for each run.
  struct Place {
    fs::path folder, data;
    fs::path Dat(const char* name) const { return data / "dat" / name; }
  };
  Place NewPlace(const std::string& name) {
    const fs::path folder = root / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return {folder, folder / "data"};
  }
  // A small window: these runs look at files, not pixels.
  Outcome Run(const Place& p, const std::string& arguments, const std::string& prefix = "",
              const char* fixedDt = "0.0166667") {
    return testing::RunGame(p.data, resources, p.folder, testing::SmallWindow + arguments, prefix, fixedDt);
  }
  // Steps of 50 ms for runs that count writes and files: the level plays the same moves and makes the
  // same writes in a third of the frames (a wait of so many frames lasts longer on the clock).
  static constexpr const char* CoarseSteps = "0.05";
  // The settings of a player on pack 1 level `map`.
  static std::string Settings(int map) {
    uData user;
    user.Reset();
    user.currentMapPlaying = map;
    user.bgmName = "BGM_01_Classic";
    return user.ToJson(LocalNowTicks()) + "\n";
  }

  // What a start after a stop must show: the level the save on disk belongs to, with as many tiles as
  // the last save that reached the disk, which is at most the move in flight behind the play.
  void CheckRestart(const Place& p, const std::string& killedLog) {
    SCOPED_TRACE(killedLog.substr(killedLog.size() > 3000 ? killedLog.size() - 3000 : 0));
    const std::vector<int> posted = Numbers(killedLog, "saved level 1-1 with ([0-9]+) tiles");
    const std::vector<int> board = Numbers(killedLog, "board now ([0-9]+) tiles");
    const Outcome restart = Run(p, "--frames 20", "SPDLOG_LEVEL=info");
    ASSERT_EQ(0, restart.code) << restart.err;
    EXPECT_EQ(std::string::npos, restart.err.find("not those of level")) << restart.err;
    EXPECT_EQ(std::string::npos, restart.err.find("the game in progress is level")) << restart.err;
    EXPECT_EQ(std::string::npos, restart.err.find("damaged")) << restart.err;
    std::smatch resumed;
    if (std::regex_search(restart.err, resumed, std::regex("open level 1-1 resumed with ([0-9]+) tiles"))) {
      const int tiles = std::stoi(resumed[1]);
      // One of the last two saves posted: the newest, or the one before when the stop hit its write.
      ASSERT_FALSE(posted.empty()) << restart.err;
      const bool newest = tiles == posted.back(),
                 before = posted.size() > 1 && tiles == posted[posted.size() - 2];
      EXPECT_TRUE(newest || before) << tiles << " tiles";
      const int played = board.empty() ? levelTiles : board.back();
      EXPECT_LE(tiles, played + 2) << "more than the move in flight was lost";
    } else if (restart.err.find("open level 1-1 fresh") != std::string::npos) {
      EXPECT_LE(posted.size(), 1u) << "a save reached the disk, yet the level starts fresh";
    } else {
      ASSERT_NE(std::string::npos, restart.err.find("open level 1-2 fresh")) << restart.err;
      // Only after the win was saved, and only with the win recorded.
      EXPECT_NE(std::find(posted.begin(), posted.end(), 0), posted.end());
      const IdMap<LevelData> levels = DataUtils::LoadLevelList(p.Dat("p1"));
      EXPECT_TRUE(levels.Contains(1)) << "the level was won but the win is not recorded";
    }
  }

  fs::path root, resources;
  int levelTiles = 0;
};

// Every kind of damage at every file the game reads: it starts, plays the level to its end and says
// what it set aside. Files no one may read are tried as nobody when the tests run as root.
TEST_F(SaveProgram, DamagedAndSpecialFilesNeverStopTheGame) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& data)> make;
    const char* logged;  // a line the game must write about it, or null
    const char* flags = "";
    // The shipped resources, whose packs are full (the fake pack 1 has two of its levels only).
    bool shipped = false;
    // Run as a user who may not read the files made mode 000 (root reads everything).
    bool asOther = false;
  };
  const auto fifo = [](const fs::path& path) {
    fs::create_directories(path.parent_path());
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  };
  const auto folder = [](const fs::path& path) { fs::create_directories(path / "inside"); };
  const auto zero = [](const fs::path& path) {
    fs::create_directories(path.parent_path());
    fs::create_symlink("/dev/zero", path);
  };
  const auto special = [&](const char* file, auto kind) {
    return [file, kind](const fs::path& data) { kind(data / file); };
  };
  const auto unreadable = [](const fs::path& path) {
    Write(path, "{}");
    fs::permissions(path, fs::perms::none);
  };
  // The collector makes the game read its outbox; nothing listens at this port.
  const char* collector = "--analytics http://127.0.0.1:9/events";
  const std::vector<Case> cases = {
      {"pList folder", special("dat/pList", folder), "pack list"},
      {"pList fifo", special("dat/pList", fifo), "pack list"},
      {"pList /dev/zero", special("dat/pList", zero), "pack list"},
      {"p1 folder", special("dat/p1", folder), "level list"},
      {"p1 fifo", special("dat/p1", fifo), "level list"},
      {"p1 /dev/zero", special("dat/p1", zero), "level list"},
      {"data folder", special("dat/data", folder), "user settings"},
      {"data fifo", special("dat/data", fifo), "user settings"},
      {"currentgame fifo", special("dat/currentgame", fifo), "saved game unreadable"},
      {"currentgame /dev/zero", special("dat/currentgame", zero), "saved game unreadable"},
      {"outbox fifo", special("dat/analytics-outbox.jsonl", fifo), "not a regular file", collector},
      {"outbox /dev/zero", special("dat/analytics-outbox.jsonl", zero), "not a regular file", collector},
      {"analytics fifo", special("dat/analytics.jsonl", fifo), "not a regular file"},
      {"analytics /dev/zero", special("dat/analytics.jsonl", zero), "not a regular file"},
      {"notifications fifo", special("dat/notifications.json", fifo), "notifications"},
      {"pList unreadable", special("dat/pList", unreadable), "pack list", "", false, true},
      {"p1 unreadable", special("dat/p1", unreadable), "level list", "", false, true},
      {"data unreadable", special("dat/data", unreadable), "user settings", "", false, true},
      {"currentgame unreadable", special("dat/currentgame", unreadable), "saved game unreadable", "", false,
       true},
      {"prefs unreadable", special("prefs.json", unreadable), "preferences", "", false, true},
      {"prefs folder", special("prefs.json", folder), "preferences"},
      {"prefs fifo", special("prefs.json", fifo), "preferences"},
      {"prefs damaged, 1000 copies",
       [](const fs::path& data) {
         Write(data / "prefs.json", "{ damaged");
         for (int n = 1; n <= 1000; ++n) Write(data / ("prefs.json.damaged-" + std::to_string(n)), "old");
       },
       "preferences"},
      {"level past the pack", [](const fs::path& data) { Write(data / "dat/data", Settings(99)); },
       "currentMapPlaying 99 is out of range", "", true},
      {"pack past the last",
       [](const fs::path& data) {
         std::string s = Settings(1);
         s.replace(s.find("\"currentPackPlaying\":1"), 22, "\"currentPackPlaying\":40");
         Write(data / "dat/data", s);
       },
       "currentPackPlaying 40 is out of range", "", true},
      {"tile set unknown",
       [](const fs::path& data) {
         std::string s = Settings(1);
         s.replace(s.find("\"currentSkin\":0"), 15, "\"currentSkin\":42");
         Write(data / "dat/data", s);
       },
       "currentSkin 42 is out of range"},
  };
  // Root reads files of mode 000: those cases run as nobody, in folders nobody may enter.
  const bool root = ::geteuid() == 0, canDrop = fs::exists("/usr/bin/setpriv");
  if (root)
    fs::permissions(this->root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
  std::vector<Outcome> outcomes(cases.size());
  InParallel(int(cases.size()), [&](int i) {
    const Place p = NewPlace("case" + std::to_string(i));
    cases[size_t(i)].make(p.data);
    const Case& c = cases[size_t(i)];
    if (c.asOther && root && !canDrop) return;  // util-linux's setpriv is missing: nothing to run as
    std::string prefix =
        c.shipped ? std::string("MAHJONG_RESOURCES='") + MAHJONG_SOURCE_RESOURCES + "' " : "";
    if (c.asOther && root) {
      for (const auto& entry : fs::recursive_directory_iterator(p.folder))
        ::lchown(entry.path().c_str(), 65534, 65534);
      ::chown(p.folder.c_str(), 65534, 65534);
      prefix += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    outcomes[size_t(i)] =
        Run(p, std::string("--autoplay ") + c.flags, prefix + "timeout -s KILL 60", CoarseSteps);
  });
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].asOther && root && !canDrop) continue;
    const Outcome& run = outcomes[i];
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_TRUE(std::regex_search(run.out, std::regex("^level: won in"))) << run.out << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("ended by an error")) << run.err;
    if (cases[i].logged) {
      EXPECT_NE(std::string::npos, run.err.find(cases[i].logged)) << run.err;
    }
  }
  // The level asked for beyond the pack became its last level, the pack past the last the last pack.
  EXPECT_TRUE(std::regex_search(outcomes[23].err, std::regex("open level 1-[1-9][0-9]* fresh")))
      << outcomes[23].err;
  EXPECT_EQ(std::string::npos, outcomes[24].err.find("open level 40-")) << outcomes[24].err;
}

// A save is resumed under its own level only: a stop between the writes of the settings and the save,
// damaged settings, or a save of an earlier version (which did not say its level) under another name.
TEST_F(SaveProgram, ABoardIsResumedOnlyUnderItsOwnLevel) {
  // A game of level 1-1 in progress, saved as this version does.
  const Place played = NewPlace("played");
  ASSERT_EQ(0, Run(played, "--autoplay --frames 420").code);
  const std::string save = ReadText(played.Dat("currentgame"));
  ASSERT_NE(std::string::npos, save.find("\"place\":{\"pack\":1,\"level\":1}"));
  const int tiles = int(std::count(save.begin(), save.begin() + long(save.find("\"place\"")), '{')) - 1;

  struct Case {
    const char* name;
    std::string settings, board;
    std::string expected;
  };
  // The same board as an earlier version wrote it: the level description alone.
  const MapData board = MapData::FromJson(save.substr(0, save.find('\n')), "save");
  const std::vector<Case> cases = {
      {"settings name 1-2", Settings(2), save, "open level 1-1 resumed with " + std::to_string(tiles)},
      {"settings damaged", "{\"currentMapPlaying\": tr", save,
       "open level 1-1 resumed with " + std::to_string(tiles)},
      {"earlier version under 1-2", Settings(2), board.ToJson() + "\n", "open level 1-2 fresh"},
      {"earlier version under 1-1", Settings(1), board.ToJson() + "\n",
       "open level 1-1 resumed with " + std::to_string(tiles)},
      {"a save naming 1-2 over the tiles of 1-1", Settings(2),
       std::regex_replace(save, std::regex("\"level\":1\\}"), "\"level\":2}"), "open level 1-2 fresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Place p = NewPlace("resume");
    Write(p.Dat("data"), c.settings);
    Write(p.Dat("currentgame"), c.board);
    const Outcome run = Run(p, "--frames 30");
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.expected)) << run.err;
    // Never another level's tiles: the level shown is the one the save holds, or a fresh one.
    EXPECT_EQ(std::string::npos, run.err.find("open level 1-2 resumed")) << run.err;
  }
}

// Kills before every write the game makes while it plays a level to its win and quits: each start
// after one opens the saved level with the tiles of the last save that reached the disk, never more
// than the move in flight behind.
TEST_F(SaveProgram, KillsBeforeEveryWriteLoseAtMostTheMoveInFlight) {
  constexpr int MaxWrites = 150;
  std::vector<int> codes(MaxWrites + 1, -1);
  std::vector<std::string> logs(MaxWrites + 1);
  int last = MaxWrites;
  for (int first = 1; first <= last; first += 8) {
    InParallel(std::min(8, last - first + 1), [&](int i) {
      const int n = first + i;
      const Place p = NewPlace("kill" + std::to_string(n));
      const Outcome run = Run(
          p, "--autoplay", "SPDLOG_LEVEL=debug MAHJONG_WRITE_FAULT=kill:" + std::to_string(n), CoarseSteps);
      codes[size_t(n)] = run.code;
      logs[size_t(n)] = run.err;
      if (run.code == Killed) CheckRestart(p, run.err);
    });
    for (int n = first; n < first + 8 && n <= last; ++n)
      if (codes[size_t(n)] != Killed) last = std::min(last, n);
  }
  ASSERT_LT(last, MaxWrites) << "every run was killed";
  EXPECT_EQ(0, codes[size_t(last)]) << "write " << last << ": the run that outlived every write\n"
                                    << logs[size_t(last)];
  EXPECT_GT(last, 20) << "the level's moves are saved as they are played";
  std::printf("kills placed before %d writes\n", last - 1);
}

// Kills at random moments while the level plays. In 50 ms steps the level plays in about half the
// time of 60 fps, so the moments are drawn from half the span: more of them land in play, not after the
// quit.
TEST_F(SaveProgram, RandomKillsLoseAtMostTheMoveInFlight) {
  constexpr int Kills = 16;
  std::mt19937 random(20261225);
  std::uniform_real_distribution<double> when(0.2, 1.75);
  std::vector<double> times(Kills);
  for (double& t : times) t = when(random);
  std::atomic<int> landed = 0;
  InParallel(Kills, [&](int i) {
    const Place p = NewPlace("random" + std::to_string(i));
    const Outcome run =
        Run(p, "--autoplay", "SPDLOG_LEVEL=debug timeout -s KILL " + std::to_string(times[size_t(i)]),
            CoarseSteps);
    if (run.code != Killed) return;
    ++landed;
    CheckRestart(p, run.err);
  });
  std::printf("%d of %d kills landed before the quit\n", landed.load(), Kills);
}

// A disk that refuses every write: the game plays on, says so once, and keeps the progress in memory.
// A damaged preferences file there cannot be moved aside: it is left as it is, never written over.
TEST_F(SaveProgram, AReadOnlyFolderPlaysOnAndSaysSo) {
  const Place p = NewPlace("readonly");
  Write(p.data / "prefs.json", "{ damaged");
  const fs::path shot = p.folder / "readonly.png";
  const Outcome run =
      testing::RunGame(p.data, resources, p.folder, "--frames 200 --screenshot '" + shot.string() + "'",
                       "MAHJONG_WRITE_FAULT=readonly:1");
  EXPECT_EQ(0, run.code) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("open level 1-1 fresh")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("the disk refuses the saves")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("show CommonPopup")) << run.err;
  EXPECT_FALSE(fs::exists(p.Dat("currentgame")));
  EXPECT_NE(std::string::npos, run.err.find("cannot be moved aside")) << run.err;
  EXPECT_EQ("{ damaged", ReadText(p.data / "prefs.json"));
  if (const char* keep = std::getenv("MAHJONG_SCREENS"))
    fs::copy_file(shot, fs::path(keep) / "save-readonly.png", fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace Mahjong
