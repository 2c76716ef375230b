/*
 * Checks how a GameConfig is read from JSON text and from a file, and how bad input is refused.
 * The damaged inputs start from a complete asset with one field changed, so a refusal can be
 * traced to that field. Parse and load failures are expected as std::runtime_error whose message
 * names the source. Other cases hold the shipped asset against constants that live in code.
 */
#include "data/GameConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "board/Config.h"

namespace Mahjong {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// A complete asset with one field replaced (or removed when value is empty).
std::string Asset(const std::string& field = "", const std::string& value = "") {
  // The values form a set that GameConfig accepts as it stands: themereward 5 lies just below
  // totalTileset 6, so changing either one can break the tests that expect a clean parse.
  std::string fields[][2] = {{"mapInPack", "[0, 30, 30, 40]"},
                             {"powerUpHintNb", "1"},
                             {"powerUpMatchNb", "2"},
                             {"matchedTilesScore", "2.5"},
                             {"undoCost", "5"},
                             {"shuffleCost", "15"},
                             {"hintCost", "10"},
                             {"totalTileset", "6"},
                             {"bgmNames", "[\"a\"]"},
                             {"androidStoreId", "\"s\""},
                             {"androidBannerId", "\"b\""},
                             {"androidInterstitialId", "\"i\""},
                             {"themereward", "5"}};
  std::string text = "{";
  for (auto& [key, v] : fields) {
    if (key == field && value.empty()) continue;
    // A length above 1 means a field already follows the brace, so the comma stays right even when
    // the first field is the removed one.
    if (text.size() > 1) text += ",";
    text += "\"" + key + "\":" + (key == field ? value : v);
  }
  return text + "}";
}

// Entry 0 of the table is a placeholder because packs count from 1: four entries make three packs.
// Pack 0 reads its stored 0, while 4 and -1 lie outside the table and give 0 instead of failing.
TEST(GameConfig, LevelsPerPackTable) {
  const GameConfig c = GameConfig::FromJson(Asset(), "test");
  EXPECT_EQ(c.GetTotalPack(), 3);
  struct Case {
    int pack, levels;
  };
  for (const Case& k : {Case{0, 0}, Case{1, 30}, Case{2, 30}, Case{3, 40}, Case{4, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(k.pack);
    EXPECT_EQ(c.GetTotalMapInPack(k.pack), k.levels);
  }
  EXPECT_FLOAT_EQ(c.matchedTilesScore, 2.5f);
}

TEST(GameConfig, ShippedAssetSuggestsAsManyPairsAsTheBoardByDefault) {
  // Boards built without the asset (solver, tools) suggest Config::SuggestionCount pairs.
  EXPECT_EQ(GameConfig::Asset().SuggestionCount(), Config::SuggestionCount);
}

TEST(GameConfig, TutorialIsPackOneLevelOne) {
  EXPECT_TRUE(Config::IsTutorial1(1, 1));
  EXPECT_FALSE(Config::IsTutorial1(1, 2));
  EXPECT_FALSE(Config::IsTutorial1(2, 1));
}

TEST(GameConfig, DamagedAssetNamesFileAndField) {
  struct Case {
    const char* name;
    std::string text;
    const char* field;
  };
  // The last column is the text the message must contain: a field name, or the parser's complaint
  // when there is no field to blame. A themereward of 6 fails because with 6 tile sets the highest
  // accepted value is 5.
  const Case cases[] = {
      {"missing field", Asset("hintCost", ""), "hintCost"},
      {"wrong kind", Asset("undoCost", "\"five\""), "undoCost"},
      {"negative cost", Asset("shuffleCost", "-1"), "shuffleCost"},
      {"empty pack table", Asset("mapInPack", "[]"), "mapInPack"},
      {"no hint suggestions", Asset("powerUpHintNb", "0"), "powerUpHintNb"},
      {"reward tile set beyond the sets", Asset("themereward", "6"), "themereward"},
      {"not JSON", "{\"mapInPack\": [0,", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      GameConfig::FromJson(c.text, "Config/GameConfig.json");
      // Reached only when nothing was thrown; without it an accepted bad asset would pass
      // silently.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), AllOf(HasSubstr("Config/GameConfig.json"), HasSubstr(c.field)));
    }
  }
}

TEST(GameConfig, MissingFileIsAnErrorNamingIt) {
  try {
    GameConfig::Load("/nonexistent/GameConfig.json");
    ADD_FAILURE() << "loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("/nonexistent/GameConfig.json"));
  }
}

TEST(GameConfig, ShippedAssetLoads) {
  const GameConfig c = GameConfig::Load(std::string(MAHJONG_SOURCE_RESOURCES) + "/Config/GameConfig.json");
  EXPECT_GE(c.GetTotalPack(), 1);
  EXPECT_LT(c.themereward, c.totalTileset);
  EXPECT_FALSE(c.bgmNames.empty());
}

}  // namespace
}  // namespace Mahjong
