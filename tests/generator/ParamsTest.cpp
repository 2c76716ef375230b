// Parameter rows, list texts and the special-tile budget.
#include <gtest/gtest.h>

#include <algorithm>

#include "generator/MainMapInfo.h"
#include "generator/SpecialTileService.h"

namespace Mahjong {
namespace {

using O = ObjectiveType;

// A valid row of 20 cells in which only the three lists vary. ReadsTheCells expects these very
// values, and the error tests replace one cell at a time, so every other cell must stay
// acceptable.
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
  // An entry is written as kind, amount and size, while the expected values put the size before
  // the amount. Sizes are doubled from tiles to nodes: "6_2_2x2" becomes kind 6, 4 by 4 nodes,
  // amount 2.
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
      // The remaining amount starts at the full one and the entry is not yet marked as done, so a
      // fresh list can be handed out at once.
      EXPECT_EQ(list[i].currentAmount, amount);
      EXPECT_FALSE(list[i].isOk);
    }
  }
  // Blockers and power-ups ignore a size part.
  const auto blockers = ParseBlockerList("[1_2_1x1;0_3]");
  ASSERT_EQ(blockers.size(), 2u);
  EXPECT_EQ(blockers[0].type, BlockerType::Frozen);
  EXPECT_EQ(blockers[0].maxAmount, 2);
  // This entry has no size part at all and is still read, whereas an objective without one is an
  // error.
  EXPECT_EQ(blockers[1].type, BlockerType::Hidden);
  EXPECT_EQ(ParsePowerupList("[0_1_1x1]").at(0).maxAmount, 1);
}

TEST(ListText, MalformedEntriesNameThemselves) {
  // The first text of each pair must appear in the error, so that the user can find the bad entry
  // in a long list. An objective needs three parts and a blocker or power-up at least two. A
  // semicolon at the end makes an empty entry, which is refused, not ignored.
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
  // Percentages are stored as fractions: 40 becomes 0.4 and 65 becomes 0.65.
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

  // One cell fewer than the 20 columns is refused, even though the missing one is only the last.
  auto shortRow = Row();
  shortRow.pop_back();
  EXPECT_THROW(MainMapInfo(shortRow, service), std::invalid_argument);
}

TEST(MainMapInfo, TableKeepsRowsBeforeABadLine) {
  SpecialTileService service;
  std::vector<MainMapInfo> rows;
  // Ends in a carriage return and a line feed, as a table saved on Windows does.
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

  // A row with too few cells also reaches the caller as a table error, not as the plain one the
  // row's constructor throws.
  EXPECT_THROW(ReadMapInfoTable(std::string("h\n1,2,3\n"), "t.csv", service, rows), TableError);
}

TEST(MainMapInfo, CellsThatDoNotParseNameTheLineColumnAndText) {
  struct Case {
    // Counts from 0, while the messages count from 1: 6 here is column 7 there.
    int column;
    const char* text;
    const char* message;
  };
  // Whole-number cells refuse a decimal point and an exponent; percentages allow only the point.
  // Some values fail only when combined: 2000000000 is a readable amount, but two of them add up
  // to 4000000000, past the largest 32-bit int.
  const Case cases[] = {
      {6, "eight", "line 2: column 7 (width): \"eight\" is not a whole number"},
      {6, "8.5", "column 7 (width): \"8.5\" is not a whole number"},
      {11, "1e2", "column 12 (amount): \"1e2\" is not a whole number"},
      {7, "\xef\xbc\x98", "column 8 (height): \"\xef\xbc\x98\" is not a whole number"},  // full-width 8
      {12, "5e1", "column 13 (win rate): \"5e1\" is not a number"},
      {14, "60%", "column 15 (fill): \"60%\" is not a number"},
      {14, "6.0.1", "column 15 (fill): \"6.0.1\" is not a number"},
      {11, "99999999999", "column 12 (amount): \"99999999999\" is out of range"},
      {0, "-", "column 1 (level id): \"-\" is not a whole number"},
      {3, "0_4_1x1", "column 4 (objectives): \"0_4_1x1\" is not a list in brackets"},
      {9, "[x_2]", "column 10 (blockers): \"x\" is not a whole number"},
      {3, "[0_4_1x1500000000]", "column 4 (objectives): the size \"1500000000\" is out of range"},
      {10, "[0_2000000000;1_2000000000]",
       "column 11 (power-ups): the amounts add up to 4000000000, out of range"},
      {1, "\"a", "column 2 (name): \"\"a\" starts a quoted cell"},
      // Values outside what the column can hold.
      {20, "x", "column 21: \"x\" is past the last of the 20 columns"},
      {12, "101", "column 13 (win rate): \"101\" is outside 0 to 100"},
      {12, "-1", "column 13 (win rate): \"-1\" is outside 0 to 100"},
      {15, "9", "column 16 (odd priority): \"9\" is outside 0 to 3"},
      {17, "-5", "column 18 (star 2): \"-5\" is less than 0"},
      {0, "0", "column 1 (level id): \"0\" is less than 1"},
      {0, "-1", "column 1 (level id): \"-1\" is less than 1"},
      {2, "2", "column 3 (mode): \"2\" is outside 0 to 1"},
      {13, "4", "column 14 (symmetry): \"4\" is outside 0 to 3"},
      {14, "100.5", "column 15 (fill): \"100.5\" is outside 0 to 100"},
      {3, "[0_4_0x0]",
       "column 4 (objectives): objective entry \"0_4_0x0\" has the size \"0x0\": an objective is 1x1 or 2x2"},
      {3, "[0_4_-1x1]", "objective entry \"0_4_-1x1\" has the size \"-1x1\""},
      {3, "[0_4_100x100]", "objective entry \"0_4_100x100\" has the size \"100x100\""},
      {3, "[0_4_1x2]", "objective entry \"0_4_1x2\" has the size \"1x2\""},
      {3, "[9_2_1x1]", "objective entry \"9_2_1x1\": the kind \"9\" is outside 0 to 8"},
      {3, "[0_-2_1x1]", "objective entry \"0_-2_1x1\": the amount \"-2\" is less than 0"},
      {9, "[5_2]", "column 10 (blockers): blocker entry \"5_2\": the kind \"5\" is outside 0 to 4"},
      {10, "[0_-1]", "column 11 (power-ups): power-up entry \"0_-1\": the amount \"-1\" is less than 0"},
  };
  // The error of a table holding the row with one cell changed; empty when it is read.
  auto errorOf = [](int column, const std::string& text) -> std::string {
    auto cells = Row();
    // Makes room for the case that writes to column 20, one past the last; for the others the row
    // keeps its length.
    cells.resize(std::max(cells.size(), size_t(column) + 1));
    cells[size_t(column)] = text;
    std::string line;
    // The comma is left out while the line is still empty. This works because the first cell
    // always holds text here.
    for (const std::string& cell : cells) line += (line.empty() ? "" : ",") + cell;
    SpecialTileService service;
    std::vector<MainMapInfo> rows;
    try {
      ReadMapInfoTable("header\n" + line + "\n", "t.csv", service, rows);
      return "";
    } catch (const TableError& e) {
      return e.what();
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case builds its own service and list inside the helper, so one refused row cannot
    // affect the next.
    const std::string error = errorOf(c.column, c.text);
    EXPECT_NE(error.find(c.message), std::string::npos) << (error.empty() ? "no error" : error);
  }
  // A refusal quotes at most 40 characters of its cell, whatever the cell's size.
  for (const std::string& huge : {std::string(10 << 20, '7'), "[" + std::string(10 << 20, 'x') + "]",
                                  "\"" + std::string(10 << 20, 'q')}) {
    // A number column, a list column and the name column, because each refuses its text in a
    // different place.
    for (const int column : {6, 3, 1}) {
      const std::string error = errorOf(column, huge);
      // Any text will do as a name unless it starts with a quotation mark, so the other two huge
      // texts are read without an error there.
      if (error.empty() && column == 1 && huge[0] != '"') continue;  // the name is not read
      EXPECT_LT(error.size(), 200u) << error.substr(0, 200);
      // The quote keeps 40 characters, and in two of the texts the first is a bracket or a
      // quotation mark. That leaves 39 repeated ones before the dots, a number that fits all
      // three; huge[1] is the repeated character.
      EXPECT_NE(error.find(std::string(39, huge[1]) + "...\""), std::string::npos) << error.substr(0, 200);
    }
  }
  // Cut on a character, not inside one: forty two-byte letters stay whole.
  std::string letters;
  for (int i = 0; i < 45; ++i) letters += "\xc3\xa9";  // é
  // Forty letters of two bytes are 80 bytes, cut from the 90 of the whole text.
  EXPECT_NE(errorOf(6, letters).find("\"" + letters.substr(0, 80) + "...\""), std::string::npos);
  // Bytes that are no UTF-8 (a lead byte, then a long run of continuation bytes) are cut all the same: a
  // character is at most four bytes.
  const std::string broken = "\xe5" + std::string(10 << 20, '\x8a');
  // The limit is wider than the 200 above because 40 characters of up to four bytes may take 160
  // bytes before the rest of the message is added.
  EXPECT_LT(errorOf(6, broken).size(), 300u);
  // Empty cells are 0; white space, a sign and a decimal point where a percentage belongs are fine.
  auto cells = Row();
  // An empty width is read as 0 without complaint. The range of 1 to 10 is not checked by the row
  // but by the creator, before it generates.
  cells[MainMapInfo::WidthRowIdx] = "";
  cells[MainMapInfo::Star1RowIdx] = " +12 ";
  cells[MainMapInfo::BaseFillRowIdx] = "62.5";
  SpecialTileService service;
  const MainMapInfo info(cells, service);
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(info.star1, 12);
  EXPECT_FLOAT_EQ(info.fillRate, 0.625f);
}

TEST(MainMapInfo, TablesWithoutRowsOrHeaderAreErrorsAndSkippedRowsAreReported) {
  SpecialTileService service;
  std::vector<MainMapInfo> rows;
  const std::string row = "1,a,0,,,,8,8,2,,,48,60,0,60,0,60,90,120,5\n";
  const std::pair<std::string, const char*> bad[] = {
      {"", "t.csv: the table is empty"},
      {" \n\n", "t.csv: the table is empty"},
      {row + row, "t.csv: line 1 is a row of level 1, but the first line must be the header"},
  };
  // A text of blank lines counts as empty. A first line that reads as a valid row is refused,
  // because taking it for the header would silently lose a level.
  for (const auto& [text, message] : bad) {
    SCOPED_TRACE(message);
    try {
      ReadMapInfoTable(text, "t.csv", service, rows);
      ADD_FAILURE() << "no error";
    } catch (const TableError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  // A header alone is no error. The list is still empty, which also shows that the refused tables
  // above added nothing to it.
  ReadMapInfoTable(std::string("id,name\n"), "t.csv", service, rows);
  EXPECT_TRUE(rows.empty());  // the caller says there is nothing to generate

  std::vector<std::string> notes;
  ReadMapInfoTable("h\n" + row + ",forgotten id,0,,,,8,8\n,,,\n\n" + row, "t.csv", service, rows,
                   [&notes](const std::string& n) { notes.push_back(n); });
  EXPECT_EQ(rows.size(), 2u);
  ASSERT_EQ(notes.size(), 1u);  // a line of empty cells is no forgotten row
  EXPECT_EQ(notes[0], "t.csv: line 3: no level id in column 1: the row is skipped");
}

TEST(SpecialTileService, TotalsAndFlags) {
  SpecialTileService s;
  s.Init(ParseObjectiveList("[0_4_1x1;3_2_1x1;6_2_2x2]"), {}, {});
  // Totals count tiles, not entries, and each tile goes into one group: big ones by their size,
  // and small ones by the stage that places them, with the chameleon (3) at the top, the ostrich
  // (5) in the middle and kind 0 at the base.
  EXPECT_EQ(s.totalBigTileNb, 2);
  EXPECT_EQ(s.totalSmallBaseTileNb, 4);
  EXPECT_EQ(s.totalSmallTopTileNb, 2);
  EXPECT_EQ(s.totalSmallMidTileNb, 0);
  EXPECT_TRUE(s.HasBigTile());
  EXPECT_FALSE(s.HasFence());
  EXPECT_EQ(s.currentSmallBaseTileNb, 4);

  s.Init(ParseObjectiveList("[5_2_1x1;0_2_1x1]"), {}, {});
  // An ostrich in the list is what calls for a fence. The second Init replaces the first list
  // completely, so the big tiles are gone.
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
  // The steps share one service and each uses up what it gets, so their order matters. Kind 0 has
  // an amount of 2: the first step takes one, the second-last takes the other, and the last finds
  // nothing.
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
    // The result is a null pointer when no objective suits the stage and size, which the next line
    // turns into -1.
    const ObjectiveData* o = s.Place(0, 0, 0, step.width, step.width);
    EXPECT_EQ(o ? int(o->type) : -1, step.expected);
  }
  EXPECT_EQ(s.currentBigTileNb, 0);
  EXPECT_EQ(s.currentSmallBaseTileNb, 0);
  EXPECT_EQ(s.currentSmallTopTileNb, 0);
  EXPECT_EQ(s.currentSmallMidTileNb, 0);

  // A normal tile may take a big objective, and then no counter moves.
  s.Refresh();
  // Index 2 is kind 0, the only small objective of the Base stage. Marking it as done makes Place
  // pass over it, so the elephant is the one left for a normal tile.
  s.objectives[2].isOk = true;
  s.buildType = SpecialBuildType::Base;
  EXPECT_EQ(s.Place(0, 0, 0, 2, 2)->type, O::ElephantTile);
  // Both counters keep the full values set by the refresh, 1 and 2, although an elephant was
  // handed out.
  EXPECT_EQ(s.currentBigTileNb, 1);
  EXPECT_EQ(s.currentSmallBaseTileNb, 2);
}

}  // namespace
}  // namespace Mahjong
