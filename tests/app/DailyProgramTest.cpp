// The real game program, headless, with a fixed today: a day chosen on the calendar is played, won and
// marked after a restart; 30 won days give the gift once; bad --today and --open values are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "AppTestSupport.h"

namespace Mahjong {
namespace {

namespace fs = std::filesystem;

const fs::path Levels = testing::TestLevels();

using testing::Outcome;

// Window pixels of the calendar's controls in a 270 x 480 window (half of a 540 x 960 screenshot's):
// these runs look at the log and the files, and a quarter of the pixels costs a quarter of the drawing.
constexpr const char* Window = "--size 270x480 ";
constexpr const char* Dec20 = "235 211";
constexpr const char* PlayButton = "197 350";
constexpr const char* GiftButton = "224 419";

class DailyProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::MakeTempFolder("mahjong-daily");
    data = folder / "data";
    // The test resources, with the 90 daily levels of our own.
    resources = testing::FakeResources(folder);
    fs::remove(resources / "DailyData");
    fs::create_directories(resources / "DailyData");
    std::ofstream stars(resources / "DailyData/star.txt");
    stars << "level,c1,c2,c3\n";
    for (int day = 1; day <= 90; ++day) {
      fs::create_symlink(Levels / "classic.bytes",
                         resources / "DailyData" / (std::to_string(day) + ".bytes"));
      stars << day << ",1,1,1\n";
    }
  }
  void TearDown() override { fs::remove_all(folder); }

  Outcome Run(const std::string& arguments) { return testing::RunGame(data, resources, folder, arguments); }
  // Runs with an input script of these lines.
  Outcome RunScript(const std::string& arguments, const std::string& script) {
    const fs::path file = folder / "input.txt";
    std::ofstream(file) << script;
    return Run(Window + arguments + " --input '" + file.string() + "'");
  }
  nlohmann::json Prefs() const { return nlohmann::json::parse(testing::ReadText(data / "prefs.json")); }
  nlohmann::json Won() const { return nlohmann::json::parse(Prefs().value("DailyData", std::string("{}"))); }

  fs::path folder, data, resources;
};

TEST_F(DailyProgram, AChosenDayIsPlayedWonAndMarkedAfterARestart) {
  // Choose 20 December on the calendar and play it; the game closes mid-level.
  const Outcome chosen =
      RunScript("--today 2026-12-23 --open DailyScreen",
                std::string("wait 1\ntap ") + Dec20 + "\nwait 0.3\ntap " + PlayButton + "\nwait 1.5\nquit\n");
  ASSERT_EQ(0, chosen.code) << chosen.err;
  EXPECT_NE(std::string::npos, chosen.err.find("show DailyScreen")) << chosen.err;
  EXPECT_NE(std::string::npos, chosen.err.find("open level daily")) << chosen.err;
  const nlohmann::json settings = nlohmann::json::parse(testing::ReadText(data / "dat" / "data"));
  EXPECT_TRUE(settings["isDaily"].get<bool>());
  EXPECT_TRUE(Won().empty());

  // The next start resumes that day; the automatic player wins it.
  const Outcome won = Run(std::string(testing::SmallWindow) + "--today 2026-12-23 --autoplay");
  ASSERT_EQ(0, won.code) << won.err;
  EXPECT_NE(std::string::npos, won.out.find("level: won")) << won.out;
  EXPECT_NE(std::string::npos, won.err.find("daily 20261220 won")) << won.err;
  EXPECT_EQ(nlohmann::json::parse(R"({"2026":{"12":{"20":[{"mapID":"","isFinish":true,"score":0}]}}})"),
            Won());

  // A later start keeps the win; today moving on does not change it.
  const Outcome later =
      Run(std::string(testing::SmallWindow) + "--today 2027-01-02 --open DailyScreen --frames 60");
  ASSERT_EQ(0, later.code) << later.err;
  EXPECT_EQ(1u, Won()["2026"]["12"].size());
}

TEST_F(DailyProgram, ThirtyWonDaysGiveTheGiftOnce) {
  fs::create_directories(data);
  nlohmann::json days;
  for (int d = 1; d <= 30; ++d)
    days["2026"]["11"][std::to_string(d)] = {{{"mapID", ""}, {"isFinish", true}, {"score", 0}}};
  std::ofstream(data / "prefs.json") << nlohmann::json{{"DailyData", days.dump()}}.dump();

  const std::string tapGift = std::string("wait 1\ntap ") + GiftButton + "\nwait 0.5\n";
  const Outcome first = RunScript("--today 2026-12-23 --open DailyScreen", tapGift + "quit\n");
  ASSERT_EQ(0, first.code) << first.err;
  EXPECT_NE(std::string::npos, first.err.find("gift collected")) << first.err;
  EXPECT_EQ(1, Prefs()["GotGift"].get<int>());

  const Outcome again = RunScript("--today 2026-12-23 --open DailyScreen", tapGift + "quit\n");
  ASSERT_EQ(0, again.code) << again.err;
  EXPECT_EQ(std::string::npos, again.err.find("gift collected")) << again.err;
  EXPECT_EQ(1, Prefs()["GotGift"].get<int>());
}

TEST_F(DailyProgram, TooFewDaysGrantNothing) {
  fs::create_directories(data);
  nlohmann::json days;
  for (int d = 1; d <= 29; ++d)
    days["2026"]["11"][std::to_string(d)] = {{{"mapID", ""}, {"isFinish", true}, {"score", 0}}};
  std::ofstream(data / "prefs.json") << nlohmann::json{{"DailyData", days.dump()}}.dump();
  const Outcome run = RunScript("--today 2026-12-23 --open DailyScreen",
                                std::string("wait 1\ntap ") + GiftButton + "\nwait 0.5\nquit\n");
  ASSERT_EQ(0, run.code) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("29 of 30 days won")) << run.err;
  EXPECT_FALSE(Prefs().contains("GotGift"));
}

TEST_F(DailyProgram, ADayWithoutItsLevelStaysOnTheCalendar) {
  fs::remove(resources / "DailyData/88.bytes");  // 23 December 2026 is day 357 of its year
  const Outcome run = RunScript("--today 2026-12-23 --open DailyScreen",
                                std::string("wait 1\ntap ") + PlayButton + "\nwait 1\nquit\n");
  ASSERT_EQ(0, run.code) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("daily level 88: missing resource \"DailyData/88\"")) << run.err;
  EXPECT_EQ(std::string::npos, run.err.find("hide DailyScreen")) << run.err;
  EXPECT_EQ(std::string::npos, run.err.find("open level daily")) << run.err;
}

TEST_F(DailyProgram, BadTodayOrScreenIsRefused) {
  for (const char* arguments : {"--today 2026-02-30", "--today tomorrow", "--open NoSuchScreen"}) {
    SCOPED_TRACE(arguments);
    const Outcome run = Run(std::string(arguments) + " --frames 5");
    EXPECT_EQ(2, run.code);
    const std::string value = std::string(arguments).substr(std::string(arguments).find(' ') + 1);
    EXPECT_NE(std::string::npos, run.err.find(value)) << run.err;
    EXPECT_FALSE(fs::exists(data / "dat" / "data"));  // nothing started
  }
}

}  // namespace
}  // namespace Mahjong
