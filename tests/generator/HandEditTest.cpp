// Hand editing on the edit board: placing, picking and removing tiles, the history, moving the level,
// the displayed layer, and the level folders the tool browses.
#include <gtest/gtest.h>

#include <fstream>

#include "GeneratorFixture.h"
#include "generator/LevelFiles.h"

namespace Mahjong::testing {
namespace {

namespace fs = std::filesystem;
using O = ObjectiveType;
using B = BlockerType;
using P = PowerupType;

// Builds a normal tile, two by two nodes with its top left node at (x, y) on layer l. The sixth
// argument, 1, is the face, and FacesStepAndWrap starts counting from it.
TileData Plain(int x, int y, int l, O o = O::None, B b = B::None) {
  return TileData(x, y, 2, 2, l, 1, o, b, P::None, true, 0);
}

class HandEditTest : public GeneratorTest {
 protected:
  // The header values are fixed so that a test can look for them after a round trip:
  // OpenSaveOpenKeepsTheLevel expects level id 7, 40 moves and a third star of 3. The tiles are
  // taken by value and moved into the map.
  fs::path Write(std::vector<TileData> tiles, const std::string& name, int mapId = 7) {
    MapData map;
    map.tiles = std::move(tiles);
    ExtraMapInfo info;
    info.mapId = mapId;
    info.moveLimit = 40;
    info.timeLimit = 300;
    info.reward = 5;
    info.star1 = 1;
    info.star2 = 2;
    info.star3 = 3;
    const fs::path path = folder / name;
    DataUtils::WriteToFile(path, DataUtils::SaveTiles(info, map.tiles));
    return path;
  }
  // Goes through a real file, so each test starts from the state a loaded level leaves behind.
  // Opened tiles are not in the history; only those added by hand later are. The file name is
  // fixed, so a second call in one test would overwrite the first level.
  void Open(std::vector<TileData> tiles) {
    creator.LoadDataFromFile(Write(std::move(tiles), "level.bytes"), true, false);
  }
  // The browsing tests depend on file names alone, so one character of content is enough.
  void Touch(const std::string& name) { std::ofstream(folder / name) << "x"; }
};

TEST_F(HandEditTest, PlacingChecksEveryNodeOfTheNewTileAndTheBoardEdges) {
  Open({Plain(4, 4, 0)});
  struct Case {
    int x, y, size;
    bool fits;
  };
  // (3, 3) has no tile under the pointer but its tile would cover (4, 4).
  const Case cases[] = {{3, 3, 2, false},  {2, 2, 2, true},   {5, 5, 2, false},  {6, 4, 2, true},
                        {1, 1, 4, false},  {0, 0, 4, true},   {18, 20, 2, true}, {19, 0, 2, false},
                        {0, 21, 2, false}, {16, 18, 4, true}, {17, 0, 4, false}, {-1, 0, 2, false}};
  // The board is 20 nodes wide and 22 high, and a tile fits when its position plus its size stays
  // within that: 18 + 2 = 20 and 20 + 2 = 22 just fit, while 19 + 2 and 17 + 4 give 21 columns and
  // fail. A tile at (2, 2) covers nodes 2 and 3 and so only touches the one at (4, 4), which is
  // allowed.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " size " << c.size);
    EXPECT_EQ(creator.CanPlaceTile(c.x, c.y, 0, c.size), c.fits);
  }
  EXPECT_TRUE(creator.CanPlaceTile(3, 3, 1, 2));  // another layer is free
  // Adding makes the same check as CanPlaceTile: a refused tile gives a null pointer and leaves
  // the board as it was, so the count stays 1.
  EXPECT_EQ(creator.AddTileByHand(3, 3, 0, 2), nullptr);
  EXPECT_EQ(creator.editTiles.GetTiles().Count(), 1);
  Tile* big = creator.AddTileByHand(0, 0, 1, 4);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->width, 4);
  EXPECT_EQ(creator.layerTiles[1].size(), 1u);
  EXPECT_EQ(creator.AddTileByHand(2, 2, 1, 2), nullptr);  // under the big tile's lower right quarter
}

TEST_F(HandEditTest, HistoryHoldsAtMost101AndZRemovesTheNewest) {
  Open({});
  std::vector<Tile*> added;
  for (int i = 0; i < 110; ++i) {
    // The 110 tiles fill the bottom layer exactly, ten columns by eleven rows: i = 109 gives x =
    // 18, y = 20, l = 0. None overlaps another, so no addition may be refused.
    const int x = (i % 10) * 2, y = (i / 10 % 11) * 2, l = i / 110;
    added.push_back(creator.AddTileByHand(x, y, l, 2));
    ASSERT_NE(added.back(), nullptr) << i;
  }
  // With 110 additions and room for 101, the nine oldest entries drop out and added[9] becomes the
  // front. Dropping an entry does not remove its tile: after one undo the board still holds 109
  // tiles.
  ASSERT_EQ(creator.HistoryAddedTilesList.size(), LevelCreator::MaxHistory + 1);
  EXPECT_EQ(creator.HistoryAddedTilesList.front(), added[110 - 101]);
  EXPECT_TRUE(creator.RemoveLastAdded());
  EXPECT_EQ(creator.editTiles.FindTileAt(18, 20, 0), nullptr);  // the 110th tile
  EXPECT_EQ(creator.editTiles.GetTiles().Count(), 109);
}

TEST_F(HandEditTest, RemovedTileLeavesTheHistorySoZNeverTakesAReusedTile) {
  Open({Plain(10, 10, 0)});
  Tile* first = creator.AddTileByHand(0, 0, 0, 2);
  Tile* second = creator.AddTileByHand(4, 0, 0, 2);
  // A removed tile must vanish from every place that holds a pointer to it: the selection, the
  // list of its layer and the history. Otherwise a later undo or edit would act on a tile that is
  // no longer on the board.
  creator.currentTile = second;
  creator.RemoveTileByHand(second);  // X on the selection
  EXPECT_EQ(creator.currentTile, nullptr);
  EXPECT_EQ(creator.layerTiles[0].size(), 2u);
  ASSERT_EQ(creator.HistoryAddedTilesList.size(), 1u);
  EXPECT_EQ(creator.HistoryAddedTilesList.back(), first);

  // Removing the hand-added tile by Shift-click, then Z: the opened tile stays.
  creator.RemoveTileByHand(first);
  // Both hand-added tiles are gone, so the history is empty and the undo reports false instead of
  // falling back on the opened tile.
  EXPECT_FALSE(creator.RemoveLastAdded());
  EXPECT_NE(creator.editTiles.FindTileAt(10, 10, 0), nullptr);
}

TEST_F(HandEditTest, PickingFindsTheTopmostTileFromTheDisplayedLayerDown) {
  Open({Plain(4, 4, 0), Plain(5, 5, 1), Plain(12, 4, 0)});
  // The third argument is the displayed layer, where the search starts, and -1 stands for all
  // layers. Node (5, 5) lies under both of the first two tiles, so the answer depends on that
  // start: layer 1 from the top, layer 0 when only the bottom is displayed.
  EXPECT_EQ(creator.TileAtNode(5, 5, -1)->gridL, 1);
  EXPECT_EQ(creator.TileAtNode(5, 5, 0)->gridL, 0);
  // Only the tile on layer 1 covers (6, 6), and it is above the displayed layer, so nothing is
  // picked.
  EXPECT_EQ(creator.TileAtNode(6, 6, 0), nullptr);
  // Layer 3 is empty here, so the search goes down to layer 0, where the tile at (12, 4) covers
  // columns 12 and 13.
  EXPECT_EQ(creator.TileAtNode(13, 5, 3)->gridX, 12);
}

TEST_F(HandEditTest, MovingTheLevelStopsAtTheBoardEdgesAndKeepsTheLists) {
  Open({Plain(0, 4, 0), Plain(16, 4, 0)});
  Tile* added = creator.AddTileByHand(8, 4, 1, 2);
  creator.currentTile = added;
  // One tile at the edge is enough to refuse the move for the whole level: the tile at x = 0
  // blocks the way left, though the others have room.
  EXPECT_FALSE(creator.MoveLevel(Direction::Left));
  EXPECT_TRUE(creator.MoveLevel(Direction::Right));
  EXPECT_TRUE(creator.MoveLevel(Direction::Right));
  EXPECT_FALSE(creator.MoveLevel(Direction::Right));  // 18 + 2 reaches column 20
  // Bottom lowers y, so row 4 becomes row 3.
  EXPECT_TRUE(creator.MoveLevel(Direction::Bottom));
  EXPECT_TRUE(creator.editTiles.HasTileAt(2, 3, 0));
  EXPECT_TRUE(creator.editTiles.HasTileAt(18, 3, 0));
  ASSERT_EQ(creator.HistoryAddedTilesList.size(), 1u);
  // The history and the selection are checked by position (8 + 2 = 10), not against the old
  // pointer, so the test holds whether a move shifts the tiles or builds them again.
  EXPECT_EQ(creator.HistoryAddedTilesList.back()->gridX, 10);
  ASSERT_NE(creator.currentTile, nullptr);
  EXPECT_EQ(creator.currentTile->gridY, 3);
  EXPECT_EQ(creator.layerTiles[1].size(), 1u);
  EXPECT_TRUE(creator.RemoveLastAdded());
  EXPECT_EQ(creator.editTiles.GetTiles().Count(), 2);
}

TEST_F(HandEditTest, DisplayedLayerShowsItselfAndDimsTheOneBelow) {
  Open({Plain(0, 0, 0), Plain(0, 0, 1), Plain(0, 0, 2)});
  // The requested layer is clamped to -1 to 5 and the clamped value is returned. The second call
  // leaves -1 in force, which the loop below needs: in that state every layer is shown.
  EXPECT_EQ(creator.ShowTestLayer(9), 5);
  EXPECT_EQ(creator.ShowTestLayer(-4), -1);
  for (const Tile* t : creator.editTiles.GetTiles())
    EXPECT_EQ(creator.LookOf(*t), LevelCreator::LayerLook::Shown);
  creator.ShowTestLayer(1);
  using L = LevelCreator::LayerLook;
  // Indexed by layer: with layer 1 displayed, the one below is the reference and the one above is
  // hidden.
  const L expected[] = {L::Reference, L::Shown, L::Hidden};
  for (const Tile* t : creator.editTiles.GetTiles()) EXPECT_EQ(creator.LookOf(*t), expected[t->gridL]);
}

TEST_F(HandEditTest, RebuildFromEditsCountsObjectivesAndBlocksAnew) {
  Open({Plain(0, 0, 0), Plain(4, 0, 0)});
  // The new tile lies exactly over the opened tile at (0, 0), which the rebuild must therefore
  // find blocked.
  Tile* top = creator.AddTileByHand(0, 0, 1, 2);
  creator.SetObjective(*top, O::PandaTile);
  creator.SetBlocker(*creator.editTiles.FindTileAt(4, 0, 0), B::Flip);
  EXPECT_FALSE(creator.editTiles.FindTileAt(4, 0, 0)->IsUp());
  creator.RebuildFromEdits();
  // The objective was set on a tile already on the board, so the count has to come from the edited
  // tiles. The pointer top is not used after the rebuild; tiles are looked up again by position or
  // through the history.
  EXPECT_EQ(creator.editTiles.objectiveTileNb, 1);
  EXPECT_TRUE(creator.editTiles.FindTileAt(0, 0, 0)->IsBlock());
  EXPECT_EQ(creator.HistoryAddedTilesList.size(), 1u);
  EXPECT_EQ(creator.HistoryAddedTilesList.back()->objectiveType, O::PandaTile);
}

TEST_F(HandEditTest, FacesStepAndWrap) {
  Open({Plain(0, 0, 0)});
  Tile& t = *creator.editTiles.FindTileAt(0, 0, 0);
  // The last argument is the number of faces, so the range is 0 to 33: from 1 the steps give 0,
  // then 33, then 0 again.
  LevelCreator::StepFace(t, -1, 34);
  EXPECT_EQ(t.type, 0);
  LevelCreator::StepFace(t, -1, 34);
  EXPECT_EQ(t.type, 33);
  LevelCreator::StepFace(t, 1, 34);
  EXPECT_EQ(t.type, 0);
}

TEST_F(HandEditTest, OpenSaveOpenKeepsTheLevel) {
  const fs::path path = Write({Plain(0, 0, 0, O::RabbitTile), Plain(4, 0, 0, O::RabbitTile),
                               Plain(2, 2, 1, O::None, B::Frozen), Plain(8, 0, 0, O::None, B::Frozen)},
                              "round.bytes");
  creator.LoadDataFromFile(path, true, false);
  const std::string detail = creator.levelDetailText;
  // Must be read before the save, which writes to the same path.
  const MapData before = DataUtils::LoadMap(path);
  ASSERT_TRUE(creator.SaveDataToFile(path));
  const MapData after = DataUtils::LoadMap(path);
  EXPECT_EQ(after.tiles, before.tiles);
  EXPECT_EQ(after.Header(), before.Header());
  EXPECT_EQ(after.mapId, 7);
  EXPECT_EQ(after.moveLimit, 40);
  EXPECT_EQ(after.star3, 3);
  creator.LoadDataFromFile(path, true, false);
  EXPECT_EQ(creator.levelDetailText, detail);
}

// The creator keeps the header under its own names; every field must land on its own, none on another's.
TEST_F(HandEditTest, HeaderMapsEachFieldToTheCreatorsName) {
  // Every number is different, so two swapped fields show up as a mismatch.
  const LevelHeader h{.moveLimit = 11,
                      .timeLimit = 22,
                      .reward = 33,
                      .mapId = 44,
                      .star1 = 55,
                      .star2 = 66,
                      .star3 = 77,
                      .fenceDir = Direction::Right,
                      .playMode = PlayMode::Collect};
  creator.Header(h);
  EXPECT_EQ((std::vector<int>{creator.moveLimit, creator.timeLimit, creator.coinReward, creator.lvId,
                              creator.star1, creator.star2, creator.star3}),
            (std::vector<int>{11, 22, 33, 44, 55, 66, 77}));
  EXPECT_EQ(creator.fenceDoorDir, Direction::Right);
  EXPECT_EQ(creator.playMode, PlayMode::Collect);
  EXPECT_EQ(creator.Header(), h);
  EXPECT_EQ(creator.EditedLevel().Header(), h);
}

TEST_F(HandEditTest, BrowserOrdersByTheWinRateInTheName) {
  for (const char* name : {"map_3_1_60.bytes", "map_3_0_57.bytes", "map_3_2_41.bytes", "notes.bytes",
                           "map_3_4_x.bytes", "map_3_3_5.bytes", "data.csv"})
    Touch(name);
  std::vector<std::string> names;
  for (const fs::path& p : LevelFilesByWinRate(folder)) names.push_back(p.filename().string());
  // The rate is compared as a number: 5 comes before 41, which text order would reverse. Names
  // without a readable rate go last, in name order, and other extensions are left out.
  const std::vector<std::string> expected = {"map_3_3_5.bytes",  "map_3_2_41.bytes", "map_3_0_57.bytes",
                                             "map_3_1_60.bytes", "map_3_4_x.bytes",  "notes.bytes"};
  EXPECT_EQ(names, expected);
}

TEST_F(HandEditTest, NumberedFilesAndTheNextNumberAfterGaps) {
  EXPECT_EQ(NextLevelNumber(folder), 1);
  for (const char* name : {"1.bytes", "3.bytes", "10.bytes", "map.bytes", "7.png", "0.bytes"}) Touch(name);
  std::vector<std::string> names;
  for (const fs::path& p : NumberedLevelFiles(folder)) names.push_back(p.filename().string());
  // Only names that are a whole number from 1 upwards count, and they are sorted by value, so 10
  // follows 3.
  EXPECT_EQ(names, (std::vector<std::string>{"1.bytes", "3.bytes", "10.bytes"}));
  EXPECT_EQ(NextLevelNumber(folder), 11);  // the count + 1 would overwrite 3.bytes
}

TEST_F(HandEditTest, GeneratedFilesAreNumberedAfterThoseOfTheirLevel) {
  // A folder that does not exist counts as an empty one, so the first run can ask before anything
  // is written.
  EXPECT_EQ(NextLevelIndex(folder / "missing", 7), 0);
  EXPECT_EQ(NextLevelIndex(folder, 7), 0);
  for (const char* name : {"map_7_0_57.bytes", "map_7_4_60.bytes", "map_8_9_50.bytes", "map_7_12_3.bytes.png",
                           "map_7_x_40.bytes", "map_7_5.bytes"})
    Touch(name);
  // A second run with level 7 starts at 5: map_7_0_57.bytes stays, whatever rate its first file has.
  EXPECT_EQ(NextLevelIndex(folder, 7), 5);
  EXPECT_EQ(NextLevelIndex(folder, 8), 10);
  EXPECT_EQ(NextLevelIndex(folder, 1), 0);
}

}  // namespace
}  // namespace Mahjong::testing
