/*
 * Checks how star thresholds are read from comma-separated tables. Text goes from single numbers,
 * through the three cells of one line, to point limits, and the fixture test at the end runs that
 * whole path on files written as resources. A bad number counts as 0, while a missing line or too
 * few cells throws with the table's name in the message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DataFixtures.h"
#include "data/DataUtils.h"

namespace Mahjong {
namespace {

using ::testing::AllOf;
using testing::DataFolderTest;
using ::testing::HasSubstr;

TEST(StarTable, InvariantNumbers) {
  struct Case {
    const char* text;
    bool parses;
    float value;
  };
  const Case cases[] = {
      {"1.5", true, 1.5f},   {" 2 ", true, 2},       {"+0.25", true, 0.25f}, {"-3", true, -3},
      {"1e2", true, 100},    {"2.5E-1", true, .25f}, {".5", true, .5f},      {"5.", true, 5},
      {"0.4\r", true, 0.4f}, {"", false, 0},         {"1,5", false, 0},      {"abc", false, 0},
      {"1.2.3", false, 0},   {"--1", false, 0},      {"inf", false, 0},      {"nan", false, 0},
      {"0x10", false, 0},    {"1e", false, 0},       {"+", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects -99, so a parse that reports success without storing its result fails the
    // comparison below.
    float value = -99;
    EXPECT_EQ(DataUtils::ParseInvariantFloat(c.text, value), c.parses);
    if (c.parses) {
      EXPECT_FLOAT_EQ(value, c.value);
    }
  }
}

TEST(StarTable, LinesAndCells) {
  const std::string table = "id,a,b,c\n1,1.5,1,0.4\n2,x,2,3,extra\r\n3,1,2\n";
  EXPECT_EQ(DataUtils::LoadStar(table, 1), (std::array<float, 3>{1.5f, 1, 0.4f}));
  EXPECT_EQ(DataUtils::LoadStar(table, 2), (std::array<float, 3>{0, 2, 3})) << "a bad cell counts as 0";
  EXPECT_THAT([&] { DataUtils::LoadStar(table, 3, "Packs/1/star"); },
              ::testing::ThrowsMessage<std::runtime_error>(
                  AllOf(HasSubstr("Packs/1/star"), HasSubstr("line 3"), HasSubstr("3 cells"))));
  EXPECT_THAT(
      [&] { DataUtils::LoadStar(table, 9, "Packs/1/star"); },
      ::testing::ThrowsMessage<std::runtime_error>(AllOf(HasSubstr("Packs/1/star"), HasSubstr("no line 9"))));
  EXPECT_THROW(DataUtils::LoadStar(table, -1), std::runtime_error);
}

TEST(StarTable, Thresholds) {
  const StarInfo s = DataUtils::MakeStarInfo({1.5f, 1, 0.4f}, 100);
  EXPECT_EQ(s.star1Point, 0);
  EXPECT_FLOAT_EQ(s.star2Point, 150);
  EXPECT_FLOAT_EQ(s.star3Point, 250);
  // The maxima expected here fit (a + b + c + 0.6) * points: 3.5 * 100 = 350, and for the daily
  // table below 1.6 * 4 = 6.4.
  EXPECT_FLOAT_EQ(s.maxPoint, 350);
}

class StarTableResources : public DataFolderTest {};

TEST_F(StarTableResources, PackAndDailyTables) {
  WriteResource("Packs/2/star.txt", "id,a,b,c\n1,1,1,1\n2,2,1,0.4\n");
  WriteResource("DailyData/star.txt", "id,a,b,c\n1,0.5,0.5,0\n");
  const StarInfo pack = DataUtils::LoadStarFromCSV(2, 2, 10);
  EXPECT_FLOAT_EQ(pack.star2Point, 20);
  EXPECT_FLOAT_EQ(pack.maxPoint, 40);
  EXPECT_FLOAT_EQ(DataUtils::LoadStarDailyFromCSV(1, 4).maxPoint, 6.4f);
  EXPECT_THAT(
      [] { DataUtils::LoadStarFromCSV(2, 4, 10); },
      ::testing::ThrowsMessage<std::runtime_error>(AllOf(HasSubstr("Packs/2/star"), HasSubstr("no line 4"))));
  EXPECT_THAT([] { DataUtils::LoadStarFromCSV(2, 3, 10); },
              ::testing::ThrowsMessage<std::runtime_error>(
                  AllOf(HasSubstr("Packs/2/star"), HasSubstr("line 3 has 1"))));
  EXPECT_THAT([] { DataUtils::LoadStarFromCSV(5, 1, 10); },
              ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("Packs/5/star")));
}

}  // namespace
}  // namespace Mahjong
