/*
 * Checks how settings pass between a record in memory and a one-line JSON file. The file tests
 * work in a data folder and inject a clock, so the stored play time is predictable. An absent or
 * damaged file gives the Reset values, while a readable one gives a new record's values overlaid
 * with the keys it has. Saving also changes the record, because reading the play-time property
 * turns a stored -1 into the current time.
 */
#include "data/UserData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DataFixtures.h"
#include "data/DataUtils.h"

namespace Mahjong {
namespace {

using ::testing::AllOf;
using testing::DataFolderTest;
using ::testing::HasSubstr;
using testing::LogCapture;
using testing::ReadAll;

constexpr std::int64_t kNow = 639'012'345'678'901'234;  // a fixed "now" for LastDailyPlay

class Settings : public DataFolderTest {
 protected:
  // Settings on the fixed clock.
  static UserData Stored() {
    return UserData([] { return kNow; });
  }
  void WriteData(const std::string& text) {
    // An existing folder is no error here, which lets one test write the file twice.
    std::filesystem::create_directories(Dat());
    DataUtils::SaveFile(Dat() / "data", text);
  }
  std::string DataText() {
    const auto bytes = ReadAll(Dat() / "data");
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(Settings, FirstStartDefaultsAndStoredForm) {
  UserData user = Stored();
  user.uData.doShowRate = true;  // Reset leaves these two alone
  user.uData.sessionCount = 4;
  user.Load();
  const uData& d = user.uData;
  EXPECT_TRUE(d.hasSound);
  EXPECT_EQ(d.currentPackPlaying, 1);
  EXPECT_EQ(d.currentMapPlaying, 1);
  EXPECT_EQ(d.localRating, 5);
  EXPECT_TRUE(d.isMoveCamera);
  EXPECT_TRUE(d.isShowFreeTiles);
  EXPECT_EQ(d.bgmName, "BGM_01_Classic");
  EXPECT_EQ(d._LastDailyPlay, -1);
  EXPECT_TRUE(d.doShowRate);
  EXPECT_EQ(d.sessionCount, 4);

  user.Save();
  // The field is written as -1 before the property is read and stores the clock's value, so one
  // record holds both -1 and kNow. Loading must apply the property last to end with kNow.
  EXPECT_EQ(
      DataText(),
      R"({"hasSound":true,"currentSkin":0,"rateCount":0,"isShowingRate":false,"isRated":false,"playCount":0,)"
      R"("localRating":5,"isTutorial1":false,"rateBtnPress":0,"bgmName":"BGM_01_Classic","openGameCount":0,)"
      R"("doShowRate":true,"sessionCount":4,"currentPackPlaying":1,"currentMapPlaying":1,"isDaily":false,)"
      R"("_LastDailyPlay":-1,"isMoveCamera":true,"isShowFreeTiles":true,"LastDailyPlay":639012345678901234})"
      "\n");
  UserData again = Stored();
  again.Load();
  EXPECT_EQ(again.uData._LastDailyPlay, kNow) << "the property's key is applied after the field's";
  EXPECT_EQ(user.uData._LastDailyPlay, kNow) << "saving read the property";
  EXPECT_EQ(again.uData, user.uData);
}

TEST_F(Settings, SavedRecordsReadBack) {
  UserData user = Stored();
  user.Load();
  user.uData.currentSkin = 3;
  user.uData.playCount = 41;
  user.uData.isTutorial1 = true;
  user.uData.bgmName = "BGM_03_Night \"quoted\"";
  user.uData.isDaily = true;
  // A value other than -1 is returned as it stands, so saving keeps this time instead of putting
  // kNow in its place.
  user.uData.LastDailyPlay(638'000'000'000'000'000);
  user.uData.isShowFreeTiles = false;
  user.Save();
  UserData again = Stored();
  again.Load();
  EXPECT_EQ(again.uData, user.uData);
}

TEST_F(Settings, DamagedFilesGiveDefaultsAndAreKeptAside) {
  struct Case {
    const char* name;
    std::string text;
    const char* problem;
  };
  // 4294967296 is 2 to the power of 32, so cutting it to 32 bits would quietly give 0; it has to
  // be refused as damage instead.
  const Case cases[] = {
      {"broken line", "{\"hasSound\":tru", "not valid JSON"},
      {"null", "null\n", "not a settings record"},
      {"array", "[1]", "not a settings record"},
      {"wrong kind", R"({"playCount":"many"})", "\"playCount\""},
      {"past 32 bits", R"({"currentSkin":4294967296})", "\"currentSkin\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case expects the name data.damaged-1, so the copy kept by the case before must be gone.
    std::filesystem::remove_all(Dat());
    WriteData(c.text);
    UserData user = Stored();
    user.uData.playCount = 99;
    LogCapture log;
    user.Load();
    EXPECT_EQ(user.uData.playCount, 0);
    EXPECT_TRUE(user.uData.hasSound);
    EXPECT_EQ(user.uData.bgmName, "BGM_01_Classic");
    EXPECT_THAT(log.Text(), AllOf(HasSubstr("data"), HasSubstr(c.problem), HasSubstr("data.damaged-1")));
    EXPECT_FALSE(std::filesystem::exists(Dat() / "data"));
    const auto kept = ReadAll(Dat() / "data.damaged-1");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), c.text);
  }
}

TEST_F(Settings, MissingKeysTakeNewRecordValuesAndUnknownKeysAreIgnored) {
  WriteData(R"({"playCount":7,"someday":"field","bgmName":null})"
            "\nsecond line is not read");
  UserData user = Stored();
  user.Load();
  EXPECT_EQ(user.uData.playCount, 7);
  // These differ from the Reset values, where hasSound is true, the pack is 1 and the rating is 5.
  // A file that parses never gets those for its missing keys.
  EXPECT_FALSE(user.uData.hasSound);
  EXPECT_EQ(user.uData.currentPackPlaying, 0);
  EXPECT_EQ(user.uData.localRating, 0);
  EXPECT_FALSE(user.uData.isMoveCamera);
  EXPECT_TRUE(user.uData.isShowFreeTiles);
  EXPECT_EQ(user.uData._LastDailyPlay, -1);
  EXPECT_EQ(user.uData.bgmName, "BGM_01_Classic");

  WriteData(R"({"bgmName":""})");
  user.Load();
  EXPECT_EQ(user.uData.bgmName, "BGM_01_Classic");
}

TEST_F(Settings, LastDailyPlayAndReset) {
  uData d;
  EXPECT_EQ(d.LastDailyPlayAt(kNow), kNow) << "reading a -1 stores now";
  EXPECT_EQ(d._LastDailyPlay, kNow);
  d.LastDailyPlay(5);
  EXPECT_EQ(d.LastDailyPlayAt(kNow), 5);
  d.doShowRate = true;
  d.sessionCount = 2;
  d.playCount = 9;
  d.Reset();
  EXPECT_EQ(d._LastDailyPlay, -1);
  EXPECT_EQ(d.playCount, 0);
  EXPECT_TRUE(d.doShowRate);
  EXPECT_EQ(d.sessionCount, 2);
}

TEST(Ticks, LocalNowIsAfter2020) {
  // At 864,000,000,000 ticks of 100 ns a day, the bound is 737,424 days, counted from the first
  // day of year 1.
  EXPECT_GT(LocalNowTicks(), 637'134'336'000'000'000);  // 2020-01-01 00:00 in ticks
}

}  // namespace
}  // namespace Mahjong
