// Parameter rows, list texts and the special-tile budget.
#include <gtest/gtest.h>

#include "generator/MainMapInfo.h"
#include "generator/SpecialTileService.h"

namespace Mahjong {
namespace {

using O = ObjectiveType;

std::vector<std::string> Row(const std::string& objectives = "", const std::string& blockers = "",
                             const std::string& powerups = "") {
  return {"7",      "name", "1",  objectives, "",   "",  "8",  "9",  "3",  blockers,
          powerups, "64",   "40", "3",        "65", "2", "10", "20", "30", "5"};
}

TEST(ListText, Parsing) {
  struct Case {
    const char* name;
    const char* raw;
    std::vector<std::tuple<int, int, int, int>> expected;  // type, width, height (nodes), amount
  };
  const Case cases[] = {
      {"three kinds", "[0_4_1x1;3_2_1x1;6_2_2x2]", {{0, 2, 2, 4}, {3, 2, 2, 2}, {6, 4, 4, 2}}},
      // "_4_1x": type "" is 0, height "" is 0.
      {"no brackets lose their first and last characters", "0_4_1x1", {{0, 2, 0, 4}}},
      {"empty text", "", {}},
      {"empty brackets", "[]", {}},
      {"unparsable numbers are 0", "[a_b_1x1]", {{0, 2, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto list = ParseObjectiveList(c.raw);
    ASSERT_EQ(list.size(), c.expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
      const auto [type, w, h, amount] = c.expected[i];
      EXPECT_EQ(int(list[i].type), type);
      EXPECT_EQ(list[i].width, w);
      EXPECT_EQ(list[i].height, h);
      EXPECT_EQ(list[i].maxAmount, amount);
      EXPECT_EQ(list[i].currentAmount, amount);
      EXPECT_FALSE(list[i].isOk);
    }
  }
  // Blockers and power-ups ignore a size part.
  const auto blockers = ParseBlockerList("[1_2_1x1;0_3]");
  ASSERT_EQ(blockers.size(), 2u);
  EXPECT_EQ(blockers[0].type, BlockerType::Frozen);
  EXPECT_EQ(blockers[0].maxAmount, 2);
  EXPECT_EQ(blockers[1].type, BlockerType::Hidden);
  EXPECT_EQ(ParsePowerupList("[0_1_1x1]").at(0).maxAmount, 1);
}

TEST(ListText, MalformedEntriesNameThemselves) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"0_4", [] { ParseObjectiveList("[0_4]"); }},
      {"not WxH", [] { ParseObjectiveList("[0_4_11]"); }},
      {"\"1\"", [] { ParseBlockerList("[1]"); }},
      {"\"\"", [] { ParsePowerupList("[0_1;]"); }},
  };
  for (const auto& [needle, parse] : cases) {
    SCOPED_TRACE(needle);
    try {
      parse();
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(needle), std::string::npos) << e.what();
    }
  }
}

TEST(MainMapInfo, ReadsTheCells) {
  SpecialTileService service;
  const MainMapInfo info(Row("[0_4_1x1]", "[1_2_1x1]", "[0_1_1x1]"), service);
  EXPECT_EQ(info.lvId, 7);
  EXPECT_EQ(info.mode, PlayMode::Collect);
  EXPECT_EQ(info.width, 8);
  EXPECT_EQ(info.height, 9);
  EXPECT_EQ(info.layer, 3);
  EXPECT_EQ(info.amount, 64);
  EXPECT_FLOAT_EQ(info.winRate, 0.4f);
  EXPECT_FLOAT_EQ(info.fillRate, 0.65f);
  EXPECT_EQ(info.symmetry, Symmetry::XY);
  EXPECT_EQ(info.oddPriority, 2);
  EXPECT_EQ(info.star3, 30);
  EXPECT_EQ(info.reward, 5);
  ASSERT_EQ(info.objectiveData.size(), 1u);
  ASSERT_EQ(info.blockerData.size(), 1u);
  ASSERT_EQ(info.powerupData.size(), 1u);
  EXPECT_EQ(service.objectives.size(), 1u);  // the lists went through the service

  auto shortRow = Row();
  shortRow.pop_back();
  EXPECT_THROW(MainMapInfo(shortRow, service), std::invalid_argument);
}

TEST(MainMapInfo, TableKeepsRowsBeforeABadLine) {
  SpecialTileService service;
  std::vector<MainMapInfo> rows;
  const std::string good = "1,a,0,,,,8,8,2,,,48,60,0,60,0,60,90,120,5\r\n";
  const std::string text =
      "header\n" + good + ",skipped\n" + "\n" + good + "3,b,1,[0_4],,,8,8,2,,,48,60,0,60,0,1,2,3,4\n" + good;
  try {
    ReadMapInfoTable(text, "t.csv", service, rows);
    FAIL() << "no error";
  } catch (const TableError& e) {
    EXPECT_STREQ(e.what(),
                 "t.csv: line 6: column 4 (objectives): objective entry \"0_4\" has 2 part(s), needs 3");
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].line, 2);
  EXPECT_EQ(rows[1].line, 5);
  EXPECT_EQ(rows[1].reward, 5);  // the carriage return is not part of the last cell

  EXPECT_THROW(ReadMapInfoTable(std::string("h\n1,2,3\n"), "t.csv", service, rows), TableError);
}

TEST(SpecialTileService, TotalsAndFlags) {
  SpecialTileService s;
  s.Init(ParseObjectiveList("[0_4_1x1;3_2_1x1;6_2_2x2]"), {}, {});
  EXPECT_EQ(s.totalBigTileNb, 2);
  EXPECT_EQ(s.totalSmallBaseTileNb, 4);
  EXPECT_EQ(s.totalSmallTopTileNb, 2);
  EXPECT_EQ(s.totalSmallMidTileNb, 0);
  EXPECT_TRUE(s.HasBigTile());
  EXPECT_FALSE(s.HasFence());
  EXPECT_EQ(s.currentSmallBaseTileNb, 4);

  s.Init(ParseObjectiveList("[5_2_1x1;0_2_1x1]"), {}, {});
  EXPECT_TRUE(s.HasFence());
  EXPECT_FALSE(s.HasBigTile());
  EXPECT_EQ(s.totalSmallMidTileNb, 2);
}

TEST(SpecialTileService, PlaceByStageAndSize) {
  SpecialTileService s;
  s.Init(ParseObjectiveList("[5_1_1x1;3_1_1x1;0_2_1x1;6_1_2x2]"), {}, {});
  struct Step {
    SpecialBuildType stage;
    int width;
    int expected;  // objective type, -1 none
  };
  const Step steps[] = {
      {SpecialBuildType::Base, 2, 0},   // the Base stage skips ostrich and chameleon
      {SpecialBuildType::Top, 2, 3},    // the Top stage hands out only the chameleon
      {SpecialBuildType::Top, 2, -1},   // ... once: it is exhausted now
      {SpecialBuildType::Base, 4, 6},   // a big tile only takes a big objective
      {SpecialBuildType::Base, 4, -1},  // none left
      {SpecialBuildType::Mid, 2, 5},   {SpecialBuildType::Base, 2, 0}, {SpecialBuildType::Base, 2, -1},
  };
  for (const Step& step : steps) {
    s.buildType = step.stage;
    const ObjectiveData* o = s.Place(0, 0, 0, step.width, step.width);
    EXPECT_EQ(o ? int(o->type) : -1, step.expected);
  }
  EXPECT_EQ(s.currentBigTileNb, 0);
  EXPECT_EQ(s.currentSmallBaseTileNb, 0);
  EXPECT_EQ(s.currentSmallTopTileNb, 0);
  EXPECT_EQ(s.currentSmallMidTileNb, 0);

  // A normal tile may take a big objective, and then no counter moves.
  s.Refresh();
  s.objectives[2].isOk = true;
  s.buildType = SpecialBuildType::Base;
  EXPECT_EQ(s.Place(0, 0, 0, 2, 2)->type, O::ElephantTile);
  EXPECT_EQ(s.currentBigTileNb, 1);
  EXPECT_EQ(s.currentSmallBaseTileNb, 2);
}

}  // namespace
}  // namespace Mahjong
