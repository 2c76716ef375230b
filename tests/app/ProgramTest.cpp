// The real game program, headless: autoplay wins a level and reports it, a bad level file is refused,
// quitting mid-level and starting again resumes the same board, a won level leads to the next one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "AppTestSupport.h"

namespace Mahjong {
namespace {

namespace fs = std::filesystem;

const fs::path Levels = testing::TestLevels();

using testing::Outcome;
using testing::ReadText;

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::MakeTempFolder("mahjong-app");
    data = folder / "data";
    resources = testing::FakeResources(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Only the log and the files are looked at.
  Outcome Run(const std::string& arguments) {
    return testing::RunGame(data, resources, folder, testing::SmallWindow + arguments);
  }
  fs::path Saved(const char* name) const { return data / "dat" / name; }

  fs::path folder, data, resources;
};

TEST_F(Program, AutoplayWinsALevelAndReportsIt) {
  for (const char* level : {"classic.bytes", "collect.bytes"}) {
    SCOPED_TRACE(level);
    const Outcome run = Run("--autoplay --play '" + (Levels / level).string() + "'");
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_TRUE(
        std::regex_match(run.out, std::regex("level: won in [0-9]+ moves, [0-9]+ s left, [0-3] stars\n")))
        << run.out;
    // The end was shown before quitting, and a designer's file is never saved as the game in progress.
    EXPECT_NE(std::string::npos, run.err.find("show WinningPopup")) << run.err;
    EXPECT_FALSE(fs::exists(Saved("currentgame")));
  }
}

// The game deals the faces of such a level as it sets it up.
TEST_F(Program, PlayWinsALevelStraightFromTheGenerator) {
  const Outcome run = Run("--autoplay --play '" + (Levels / "undealt.bytes").string() + "'");
  EXPECT_EQ(0, run.code) << run.err;
  EXPECT_TRUE(std::regex_search(run.out, std::regex("^level: won in [0-9]+ moves"))) << run.out;
}

TEST_F(Program, PlayRefusesWhatIsNotALevelForPlay) {
  const fs::path garbage = folder / "garbage.bytes";
  std::ofstream(garbage) << "not a level at all";
  const fs::path empty = folder / "empty.bytes";
  std::ofstream{empty};
  for (const fs::path& file : {garbage, empty, folder / "missing.bytes"}) {
    SCOPED_TRACE(file);
    const Outcome run = Run("--play '" + file.string() + "'");
    EXPECT_NE(0, run.code);
    EXPECT_NE(std::string::npos, run.err.find(file.string())) << run.err;
    EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

TEST_F(Program, QuittingMidLevelResumesTheSameBoard) {
  // The first run: the first level of pack 1, a few moves, then the window closes.
  const Outcome first = Run("--autoplay --frames 420");
  EXPECT_EQ(0, first.code) << first.err;
  EXPECT_NE(std::string::npos, first.err.find("open level 1-1 fresh")) << first.err;
  EXPECT_NE(std::string::npos, ReadText(data / "prefs.json").find("ShowTutorial"));
  const std::string board = ReadText(Saved("currentgame"));
  ASSERT_FALSE(board.empty());
  const std::ptrdiff_t tiles = [&] {
    // The board's tiles come before its place; the undo stack's after it.
    std::ptrdiff_t n = 0;
    const std::size_t place = board.find("\"place\"");
    for (std::size_t at = 0; (at = board.find("\"gridX\"", at)) < place; ++at) ++n;
    return n;
  }();
  ASSERT_GT(tiles, 0);
  // One file holds the game: its level, its clock and its undo stack beside the board.
  ASSERT_NE(std::string::npos, board.find("\"place\":{\"pack\":1,\"level\":1}")) << board;
  ASSERT_NE(std::string::npos, board.find("\"undo\":[{")) << board;
  ASSERT_NE(std::string::npos, board.find("\"time\":"));
  const std::ptrdiff_t undone = [&] {
    std::ptrdiff_t n = 0;
    for (std::size_t at = board.find("\"undo\""); (at = board.find("\"replace\"", at)) != std::string::npos;
         ++at)
      ++n;
    return n;
  }();
  ASSERT_LT(tiles, 48) << "autoplay made no move";
  ASSERT_EQ(tiles + 2 * undone, 48) << "every pair taken is on the undo stack";

  // The second run opens on the same board and, untouched, saves it back as it was.
  const Outcome second = Run("--frames 240");
  EXPECT_EQ(0, second.code) << second.err;
  EXPECT_NE(std::string::npos,
            second.err.find("open level 1-1 resumed with " + std::to_string(tiles) + " tiles"))
      << second.err;
  EXPECT_EQ(board, ReadText(Saved("currentgame")));
}

TEST_F(Program, TheSplashCoversTheStartThenLeaves) {
  const Outcome run = Run("--frames 90");
  EXPECT_EQ(0, run.code) << run.err;
  const auto landing = run.err.find("landing screen"), level = run.err.find("open level 1-1 fresh"),
             gone = run.err.find("hide LandingScreen");
  ASSERT_NE(std::string::npos, landing) << run.err;
  ASSERT_NE(std::string::npos, gone) << run.err;
  EXPECT_LT(landing, level);
  EXPECT_LT(level, gone);
}

TEST_F(Program, WithoutItsLevelTheGameSaysWhichIsMissing) {
  fs::remove(resources / "Packs/1/1.bytes");
  const Outcome run = Run("--frames 10");
  EXPECT_NE(0, run.code);
  EXPECT_NE(std::string::npos, run.err.find("Packs/1/1")) << run.err;
}

TEST_F(Program, AWonLevelLeadsToTheNextOnTheNextStart) {
  const Outcome won = Run("--autoplay");
  EXPECT_EQ(0, won.code) << won.err;
  EXPECT_TRUE(std::regex_search(won.out, std::regex("^level: won in")));
  const Outcome next = Run("--frames 30");
  EXPECT_EQ(0, next.code) << next.err;
  EXPECT_NE(std::string::npos, next.err.find("open level 1-2 fresh")) << next.err;
}

// --open shows a popup over the first level; an unknown name is refused with the list.
TEST_F(Program, OpenShowsANamedPopupAndRefusesAnUnknownOne) {
  const Outcome shown = Run("--open SettingPopup --frames 40");
  EXPECT_EQ(0, shown.code) << shown.err;
  EXPECT_NE(std::string::npos, shown.err.find("show SettingPopup")) << shown.err;
  const Outcome refused = Run("--open NoSuchPopup --frames 5");
  EXPECT_EQ(2, refused.code);
  EXPECT_NE(std::string::npos, refused.err.find("NoSuchPopup")) << refused.err;
  EXPECT_NE(std::string::npos, refused.err.find("SettingPopup")) << refused.err;
}

// The first run takes the first-run path and says so once; a second start takes none of it.
TEST_F(Program, TheFirstRunIsRecordedOnce) {
  const Outcome first = Run("--frames 20");
  EXPECT_EQ(0, first.code) << first.err;
  EXPECT_NE(std::string::npos, first.err.find("main start is first pen True")) << first.err;
  EXPECT_NE(std::string::npos, ReadText(data / "dat" / "analytics.jsonl").find("first_open"));
  const Outcome second = Run("--frames 20");
  EXPECT_NE(std::string::npos, second.err.find("main start is first pen False")) << second.err;
  const std::string events = ReadText(data / "dat" / "analytics.jsonl");
  EXPECT_EQ(events.find("first_open"), events.rfind("first_open"));
}

}  // namespace
}  // namespace Mahjong
