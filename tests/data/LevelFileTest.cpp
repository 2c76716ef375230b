/*
 * Pins the binary level format: tiles and level info go through DataUtils::SaveTiles into a
 * FlatBuffers buffer, and LoadMap turns it back into a MapData with the tiles sorted by layer. A
 * golden buffer fixes the exact bytes, and altered copies of it show what the loader refuses.
 * Loading has two separate barriers, the buffer check and the board check, and only the second can
 * be switched off with BoardCheck::None. The on-disk tests then cover the resource folders and the
 * exported file names.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DataFixtures.h"
#include "data/DataUtils.h"
#include "data/schema/Board_generated.h"

namespace Mahjong {
namespace {

using ::testing::AllOf;
using testing::DataFolderTest;
using ::testing::HasSubstr;
using testing::Plain;
using testing::ReadAll;
using testing::TileList;

// Part of the golden bytes: a changed value here needs a new kGoldenLevel. The map id 12 also
// appears in the exported path further down.
const ExtraMapInfo kInfo{.moveLimit = 0,
                         .timeLimit = 90,
                         .reward = 20,
                         .mapId = 12,
                         .star1 = 1,
                         .star2 = 2,
                         .star3 = 3,
                         .fenceDir = Direction::Bottom,
                         .playMode = PlayMode::Collect};

// Written out of layer order: the plain tile on layer 1 first, then a rabbit with a blocker and a power-up.
std::vector<TileData> GoldenTiles() {
  // TileData takes column, row, width, height, layer, type, objective, blocker, power-up, isUp and
  // unblockFlag; Plain takes column, row, layer, type and size. So the first tile sits on layer 1
  // with type 5, the second on layer 0 with type 7.
  return {Plain(0, 0, 1, 5), TileData(2, 0, 2, 2, 0, 7, ObjectiveType::RabbitTile, BlockerType::Hidden,
                                      PowerupType::Lightning, true, 0)};
}

// The level file of GoldenTiles and kInfo, byte for byte: the same bytes as flatc -b gives from the
// JSON of this level, so other FlatBuffers readers and writers agree with ours.
const std::vector<std::uint8_t> kGoldenLevel = {
    0x1c, 0x00, 0x00, 0x00, 0x18, 0x00, 0x28, 0x00, 0x08, 0x00, 0x07, 0x00, 0x0c, 0x00, 0x10, 0x00,
    0x14, 0x00, 0x00, 0x00, 0x18, 0x00, 0x1c, 0x00, 0x20, 0x00, 0x24, 0x00, 0x18, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x03, 0x20, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x14, 0x00, 0x00, 0x00, 0x5a, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x4c, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x16, 0x00, 0x1a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x0c, 0x00, 0x10, 0x00,
    0x14, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff,
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x12, 0x00, 0x18, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x10, 0x00,
    0x14, 0x00, 0x07, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,
};

TEST(LevelFile, GoldenBytesAndRoundTrip) {
  TileList tiles(GoldenTiles());
  const std::vector<std::uint8_t> bytes = DataUtils::SaveTiles(kInfo, tiles.list, tiles.list.Count());
  EXPECT_EQ(bytes, kGoldenLevel);
  // A second save of the same list must give equal bytes, so saving may neither reorder the
  // caller's list nor write anything that varies between runs.
  EXPECT_EQ(DataUtils::SaveTiles(kInfo, tiles.list, tiles.list.Count()), bytes) << "same board, same bytes";

  const MapData map = DataUtils::LoadMap(bytes);
  ASSERT_EQ(map.tiles.size(), 2u);
  // The layer 0 tile was written second but comes back first. Code that keeps tile indexes across
  // a save must expect this.
  EXPECT_EQ(map.tiles[0], GoldenTiles()[1]) << "sorted by layer";
  EXPECT_EQ(map.tiles[1], GoldenTiles()[0]);
  EXPECT_EQ(map.playMode, PlayMode::Collect);
  EXPECT_EQ(map.fenceDir, Direction::Bottom);
  EXPECT_EQ((std::vector<int>{map.mapId, map.moveLimit, map.timeLimit, map.reward, map.star1, map.star2,
                              map.star3}),
            (std::vector<int>{12, 0, 90, 20, 1, 2, 3}));
}

// The sort has to be stable. Layer 0 holds types 2, 4 and 6 in written order, layer 1 holds 5 and
// layer 2 holds 1 and 3, which gives 2, 4, 6, 5, 1, 3.
TEST(LevelFile, LayerSortKeepsWrittenOrderWithinALayer) {
  const std::vector<TileData> written = {Plain(0, 0, 2, 1), Plain(0, 0, 0, 2), Plain(4, 0, 2, 3),
                                         Plain(4, 0, 0, 4), Plain(0, 0, 1, 5), Plain(8, 0, 0, 6)};
  TileList tiles(written);
  const MapData map = DataUtils::LoadMap(DataUtils::SaveTiles(kInfo, tiles.list, 6));
  std::vector<int> types;
  for (const TileData& t : map.tiles) types.push_back(t.type);
  EXPECT_EQ(types, (std::vector<int>{2, 4, 6, 5, 1, 3}));
  // Only the first count tiles are written.
  EXPECT_EQ(DataUtils::LoadMap(DataUtils::SaveTiles(kInfo, tiles.list, 2)).tiles.size(), 2u);
  // The list holds six tiles, so a count of 7 is refused rather than cut down to what is there.
  EXPECT_THROW(DataUtils::SaveTiles(kInfo, tiles.list, 7), std::out_of_range);
}

TEST(LevelFile, NoneKindsAreStoredAndAbsentKindsReadAsZero) {
  const std::vector<std::uint8_t> plain = DataUtils::SaveTiles(kInfo, std::vector<TileData>{Plain(0, 0, 0)});
  // Reads the raw table, past LoadMap, to see what is really stored. The pointer leads into
  // plain's bytes and is valid only while plain lives unchanged.
  const Data::DTile* stored = Data::GetDBoard(plain.data())->tiles()->Get(0);
  // None is -1 while an absent field reads as 0, which is a real kind. Were None left out of the
  // file, a plain tile would come back as a panda tile with a blocker and a power-up.
  EXPECT_EQ(stored->objectiveType(), -1);
  EXPECT_EQ(stored->blockerType(), -1);
  EXPECT_EQ(stored->powerupType(), -1);
  const MapData none = DataUtils::LoadMap(plain);
  EXPECT_EQ(none.tiles[0].objectiveType, ObjectiveType::None);
  EXPECT_TRUE(none.tiles[0].isUp);
  EXPECT_EQ(none.tiles[0].unblockFlag, 0);

  flatbuffers::FlatBufferBuilder builder(1024);
  // Built by hand because SaveTiles writes the None kinds out. The arguments after the type are
  // left at their defaults, and FlatBuffers does not store fields that equal their default.
  const auto tile = Data::CreateDTile(builder, 0, 0, 0, 2, 2, 3);
  builder.Finish(Data::CreateDBoard(builder, builder.CreateVector(&tile, 1)));
  const MapData absent = DataUtils::LoadMap({builder.GetBufferPointer(), builder.GetSize()});
  // These enumerators have the value 0, so renumbering the enums would change the meaning of
  // existing level files.
  EXPECT_EQ(absent.tiles[0].objectiveType, ObjectiveType::PandaTile);
  EXPECT_EQ(absent.tiles[0].blockerType, BlockerType::Hidden);
  EXPECT_EQ(absent.tiles[0].powerupType, PowerupType::Lightning);
  EXPECT_EQ(absent.fenceDir, Direction::Left);
  EXPECT_EQ(absent.mapId, 0);
}

TEST(LevelFile, EmptyLevelHasNoTilesField) {
  const std::vector<std::uint8_t> bytes = DataUtils::SaveTiles(kInfo, std::vector<TileData>{});
  // An empty level has no vector at all, not one of length 0, so a reader must test for null
  // before it walks the tiles.
  EXPECT_EQ(Data::GetDBoard(bytes.data())->tiles(), nullptr);
  EXPECT_TRUE(DataUtils::LoadMap(bytes).tiles.empty());
}

TEST(LevelFile, DamagedBuffersAreRefusedNamingTheSource) {
  std::vector<std::uint8_t> pointsOutside = kGoldenLevel;
  // FlatBuffers keeps the offset of the root table in the first four bytes, low byte first.
  pointsOutside[0] = 0xf0;  // root offset beyond the end
  std::vector<std::uint8_t> badVector = kGoldenLevel;
  badVector[0x45] = 0xff;  // the tiles vector's length (2, at 0x44) becomes 65282
  const std::vector<std::vector<std::uint8_t>> damaged = {
      {},
      {1, 2, 3},
      std::vector<std::uint8_t>(kGoldenLevel.begin(), kGoldenLevel.begin() + 40),
      pointsOutside,
      badVector};
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    try {
      // BoardCheck::None shows that the buffer check does not depend on the board check: even a
      // caller who wants no check of the tiles gets an exception instead of a read outside the
      // bytes.
      DataUtils::LoadMap(damaged[i], "Packs/9/9", BoardCheck::None);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), AllOf(HasSubstr("Packs/9/9"), HasSubstr("not a valid level buffer")));
    }
  }
}

TEST(LevelFile, BoardCheckRefusesTilesThatDoNotFit) {
  struct Case {
    const char* name;
    TileData bad;
    const char* problem;
  };
  // The board has 20 columns, 22 rows and layers 0 to 5, and a tile must fit with its whole size:
  // column 19 plus width 2 ends at 21, row 19 plus height 4 at 23. In each case the tile breaks
  // one rule only, so the expected problem is the one reported.
  const Case cases[] = {
      {"size 3",
       TileData(4, 4, 3, 2, 0, 1, ObjectiveType::None, BlockerType::None, PowerupType::None, true, 0),
       "size other than 2 or 4"},
      {"past the right edge", Plain(19, 0, 0), "outside the board"},
      {"past the top", Plain(0, 21, 0), "outside the board"},
      {"big tile past the top", Plain(0, 19, 0, 1, 4), "outside the board"},
      {"negative column", Plain(-2, 0, 0), "outside the board"},
      {"layer 6", Plain(4, 4, 6), "outside layers"},
      {"negative layer", Plain(4, 4, -1), "outside layers"},
      {"fence on layer 5 needs 6 and 7",
       TileData(8, 8, 4, 4, 5, 0, ObjectiveType::FenceTile, BlockerType::None, PowerupType::None, true, 0),
       "outside layers"},
      {"objective 10",
       TileData(4, 4, 2, 2, 0, 1, ObjectiveType(10), BlockerType::None, PowerupType::None, true, 0),
       "unknown objective 10"},
      {"blocker -2",
       TileData(4, 4, 2, 2, 0, 1, ObjectiveType::None, BlockerType(-2), PowerupType::None, true, 0),
       "unknown blocker -2"},
      {"power-up 4",
       TileData(4, 4, 2, 2, 0, 1, ObjectiveType::None, BlockerType::None, PowerupType(4), true, 0),
       "unknown power-up 4"},
      {"on the first tile", Plain(1, 1, 0), "lies on tile 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes =
        DataUtils::SaveTiles(kInfo, std::vector<TileData>{Plain(0, 0, 0), c.bad});
    try {
      DataUtils::LoadMap(bytes, "Packs/1/3");
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      // The message is matched by the tile's own description and not by its index, since the layer
      // sort moves tiles: the one on layer -1 ends up before the good one.
      EXPECT_THAT(e.what(),
                  AllOf(HasSubstr("Packs/1/3"), HasSubstr("(" + c.bad.Log() + ")"), HasSubstr(c.problem)));
    }
    // The level tool can still open it for repair.
    EXPECT_EQ(DataUtils::LoadMap(bytes, "Packs/1/3", BoardCheck::None).tiles.size(), 2u);
  }
  // The largest fitting places pass: a big tile in the top right corner, the fence on layers 4 and 5.
  const std::vector<TileData> edges = {
      Plain(16, 18, 5, 1, 4), Plain(0, 0, 0),
      TileData(8, 8, 4, 4, 4, 0, ObjectiveType::FenceTile, BlockerType::None, PowerupType::None, true, 0)};
  EXPECT_EQ(DataUtils::LoadMap(DataUtils::SaveTiles(kInfo, edges)).tiles.size(), 3u);
  ExtraMapInfo badSide = kInfo;
  badSide.fenceDir = Direction(4);
  // The same tiles have just loaded, so only the fence side can cause the refusal.
  EXPECT_THROW(DataUtils::LoadMap(DataUtils::SaveTiles(badSide, edges)), std::runtime_error);
}

TEST(DailyLevels, OneLevelForEachDayOfTheYearInTurn) {
  struct Case {
    int dayOfYear, level;
  };
  // Numbered 1 ... 90, the same level again 90 days later; a leap year's last day goes on counting.
  for (const Case c : {Case{1, 2}, Case{88, 89}, Case{89, 90}, Case{90, 1}, Case{91, 2}, Case{179, 90},
                       Case{180, 1}, Case{365, 6}, Case{366, 7}}) {
    SCOPED_TRACE(c.dayOfYear);
    EXPECT_EQ(DataUtils::DailyMapId(c.dayOfYear), c.level);
  }
  // Evaluated while compiling, so DailyMapId has to stay constexpr. Day 89 must reach the last
  // level, 90.
  static_assert(DataUtils::DailyMapId(DataUtils::DailyLevelCount - 1) == DataUtils::DailyLevelCount);
}

class LevelFileOnDisk : public DataFolderTest {};

TEST_F(LevelFileOnDisk, ResourcesDailyAndBatchFiles) {
  const std::vector<std::uint8_t> bytes = DataUtils::SaveTiles(kInfo, GoldenTiles());
  // The string is built from an iterator pair because the buffer contains zero bytes, at which a C
  // string would end.
  WriteResource("Packs/2/5.bytes", std::string(bytes.begin(), bytes.end()));
  WriteResource("DailyData/7.bytes", std::string(bytes.begin(), bytes.end()));
  // The overload with two numbers takes pack and level and finds Packs/2/5.bytes; LoadDaily takes
  // the number of a file in DailyData. Comparing with the level loaded from memory shows that the
  // source makes no difference to the result.
  EXPECT_EQ(DataUtils::LoadMap(2, 5), DataUtils::LoadMap(bytes));
  EXPECT_EQ(DataUtils::LoadDaily(7), DataUtils::LoadMap(bytes));
  EXPECT_THAT([] { DataUtils::LoadMap(2, 6); },
              ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("Packs/2/6")));
  EXPECT_THAT([] { DataUtils::LoadDaily(8); },
              ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("DailyData/8")));

  TileList tiles(GoldenTiles());
  const auto path = DataUtils::SaveTiles(root / "out", kInfo, 57, tiles.list, 2, 3);
  // The folder is the map id from kInfo. The file name repeats it, followed by the last argument,
  // 3, and then the 57 given before the tiles.
  EXPECT_EQ(path, root / "out" / "12" / "map_12_3_57.bytes");
  EXPECT_EQ(ReadAll(path), kGoldenLevel);
  EXPECT_EQ(DataUtils::LoadMap(path), DataUtils::LoadMap(bytes));
  DataUtils::SaveTiles(root / "level.bytes", kInfo, tiles.list, 2);
  // LoadFile returns the raw bytes without decoding them, so they can be held against the golden
  // buffer directly.
  EXPECT_EQ(DataUtils::LoadFile(root / "level.bytes"), kGoldenLevel);
}

}  // namespace
}  // namespace Mahjong
