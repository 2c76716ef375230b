/*
 * Pins the JSON form of a level, which MapData::ToJson writes and MapData::FromJson reads back.
 * The output is compared as exact text, so key order and spacing count, while the reader is
 * tolerant of null, missing and unknown keys. A value of the wrong kind is refused with a message
 * that names the source and the key. Tiles read from JSON pass the same board check as those of a
 * level file unless the caller turns it off.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DataFixtures.h"
#include "data/DataUtils.h"

namespace Mahjong {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using testing::Plain;

TEST(LevelJson, KeyOrderAndValues) {
  MapData map;
  // The numbers 1 to 7 all differ, so two swapped fields would show in the text.
  map.moveLimit = 1;
  map.timeLimit = 2;
  map.reward = 3;
  map.mapId = 4;
  map.star1 = 5;
  map.star2 = 6;
  map.star3 = 7;
  map.fenceDir = Direction::Right;
  map.playMode = PlayMode::Collect;
  map.tiles = {TileData(8, 9, 4, 4, 1, 12, ObjectiveType::FenceTile, BlockerType::UpgradedWrap,
                        PowerupType::None, false, 5)};
  // Enums are written as their numbers: Right is 2, Collect 1, FenceTile 9, UpgradedWrap 3 and
  // None -1. Renumbering one would change the meaning of saved text.
  const std::string expected =
      R"({"moveLimit":1,"timeLimit":2,"reward":3,"mapId":4,"star1":5,"star2":6,"star3":7,"fenceDir":2,"playMode":1,)"
      R"("tiles":[{"width":4,"height":4,"gridX":8,"gridY":9,"gridL":1,"type":12,"unblockFlag":5,"objectiveType":9,)"
      R"("blockerType":3,"powerupType":-1,"isUp":false}]})";
  EXPECT_EQ(map.ToJson(), expected);
  // The tile is a 4 by 4 fence at column 8, row 9 and layer 1, which fits the board, so the
  // default check lets it through.
  EXPECT_EQ(MapData::FromJson(expected, "saved game"), map);
}

TEST(LevelJson, LoadedLevelHasEveryTileUpAndWrapped) {
  const ExtraMapInfo info{};
  const MapData map =
      DataUtils::LoadMap(DataUtils::SaveTiles(info, std::vector<TileData>{Plain(0, 0, 0), Plain(2, 0, 0)}));
  const std::string json = map.ToJson();
  EXPECT_THAT(
      json,
      HasSubstr(R"("unblockFlag":0,"objectiveType":-1,"blockerType":-1,"powerupType":-1,"isUp":true})"));
  // The match above is satisfied by a single tile; the absence of "false" covers both. The text
  // must also stay on one line.
  EXPECT_EQ(json.find("false"), std::string::npos);
  EXPECT_EQ(json.find('\n'), std::string::npos);
}

TEST(LevelJson, ReadingToleratesNullAndUnknownKeysButNotWrongKinds) {
  EXPECT_TRUE(MapData::FromJson(R"({"mapId":3,"tiles":null,"extra":{"a":1}})", "s").tiles.empty());
  EXPECT_EQ(MapData::FromJson(R"({"mapId":3})", "s").mapId, 3);
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {"[1,2]", "not a JSON object"},
      {R"({"mapId":"3"})", "\"mapId\" is not a whole number"},
      {R"({"mapId":2147483648})", "\"mapId\" is out of range"},
      {R"({"reward":1.5})", "\"reward\" is not a whole number"},
      {R"({"tiles":{}})", "\"tiles\" is not an array"},
      {R"({"tiles":[{"width":2,"height":2},7]})", "tile 1: not a JSON object"},
      {R"({"tiles":[{"width":2,"height":2,"isUp":1}]})", "tile 0: \"isUp\" is not true or false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(
        [&] { MapData::FromJson(c.text, "currentgame", BoardCheck::None); },
        ::testing::ThrowsMessage<std::runtime_error>(AllOf(HasSubstr("currentgame"), HasSubstr(c.problem))));
  }
  // A saved game whose tiles do not fit the board is refused unless the caller asks for no check.
  const char* offBoard =
      R"({"tiles":[{"width":2,"height":2,"gridX":19,"gridY":0,"gridL":0,"objectiveType":-1,)"
      R"("blockerType":-1,"powerupType":-1}]})";
  EXPECT_THROW(MapData::FromJson(offBoard, "currentgame"), std::runtime_error);
  // Column 19 plus width 2 passes the 20 columns, yet without the check the value is returned as
  // written, not moved onto the board.
  EXPECT_EQ(MapData::FromJson(offBoard, "currentgame", BoardCheck::None).tiles[0].gridX, 19);
}

}  // namespace
}  // namespace Mahjong
