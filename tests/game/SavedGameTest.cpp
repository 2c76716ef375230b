// The game in progress on disk: what is written on leaving, what comes back on resuming, finished
// levels, damaged files, and quitting in the middle of set-up.
#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>

#include "PlayFixture.h"
#include "board/Config.h"
#include "data/DataUtils.h"
#include "engine/Preferences.h"
#include "engine/core/DataFolder.h"
#include "game/SavedGame.h"

namespace Mahjong {
namespace {

using testing::Plain;
using testing::Play;
using testing::Row;

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Face {
  int x, y, l, type;
  bool up;
  friend bool operator==(const Face&, const Face&) = default;
};

// Takes the board as it stands now, with cell, layer, type and side of each tile, and sorts it by
// layer, row and column, so two controllers holding the same tiles in another order still compare
// equal.
std::vector<Face> Faces(const TileController& c) {
  std::vector<Face> faces;
  for (const Tile* t : c.GetTiles()) faces.push_back({t->gridX, t->gridY, t->gridL, t->type, t->IsUp()});
  std::sort(faces.begin(), faces.end(),
            [](const Face& a, const Face& b) { return std::tie(a.l, a.y, a.x) < std::tie(b.l, b.y, b.x); });
  return faces;
}

TEST(ClockText, ShowsTotalMinutesAndRoundsPartSecondsUp) {
  // Minutes do not roll over into hours: 3725 seconds are 62 minutes and 5 seconds. 3724.5 is
  // rounded up to 3725 and gives the same text, and a time below zero reads as 00:00.
  const std::pair<float, const char*> cases[] = {
      {0, "00:00"},  {-3, "00:00"},   {0.2f, "00:01"},    {59, "00:59"},
      {60, "01:00"}, {3725, "62:05"}, {3724.5f, "62:05"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(ClockText(seconds), text) << seconds;
}

TEST(UndoFile, KeepsOrderReplaceRecordsAndRejectsDamage) {
  UndoDataStack stack;
  UndoData first;
  first.data = {Plain(0, 0, 0, 1), Plain(3, 0, 0, 1)};
  UndoData lone;
  lone.data = {Plain(6, 0, 0, 2, ObjectiveType::None, BlockerType::None, PowerupType::Lightning)};
  lone.replace = std::array<TileData, 2>{Plain(9, 0, 2, 3), Plain(9, 4, 0, 3)};
  stack.Push(first);
  stack.Push(lone);
  const std::string json = SavedGame::UndoToJson(stack);
  // Most recent first in the file.
  EXPECT_LT(json.find("\"gridX\":6"), json.find("\"gridX\":0"));
  EXPECT_NE(json.find("\"replace\":null"), std::string::npos);
  const UndoDataStack back = SavedGame::UndoFromJson(json, "undo");
  ASSERT_EQ(back.Count(), 2);
  // In memory the oldest step comes first, the reverse of the file, so reading has to turn the
  // order round: the pair pushed first is at 0 and the lone tile at 1.
  EXPECT_EQ(back.data[0].data, first.data);
  EXPECT_EQ(back.data[1].data, lone.data);
  EXPECT_EQ(back.data[1].replace, lone.replace);

  // In turn: a list where an object is expected, a number for the list of steps, a step with an
  // empty tile list and no replace, and a text for a coordinate.
  for (const char* bad :
       {"[1]", "{\"data\":3}", "{\"data\":[{\"data\":[]}]}", "{\"data\":[{\"data\":[{\"gridX\":\"a\"}]}]}"}) {
    EXPECT_THROW(SavedGame::UndoFromJson(bad, "undo"), std::runtime_error) << bad;
  }
}

// A save is one line holding the level, its place, the clock and the undo stack; each place has its
// own file, and what is written reads back whole.
TEST_F(Play, EachPlaceKeepsItsOwnSaveAndItReadsBackWhole) {
  MapData board = Row({1, 1, 2, 2});
  board.mapId = 4;
  // One tile is set face down, so a save that dropped isUp would fail the comparison of boards.
  board.tiles[0].isUp = false;
  UndoDataStack undo;
  UndoData pair;
  pair.data = {Plain(0, 3, 0, 5), Plain(3, 3, 0, 5)};
  UndoData moved;
  moved.data = {Plain(6, 3, 0, 6)};
  moved.replace = std::array<TileData, 2>{Plain(9, 0, 2, 3), Plain(9, 4, 0, 3)};
  undo.Push(pair);
  undo.Push(moved);
  constexpr std::int64_t March7 = 638'769'024'000'000'000;  // 2025-03-07 00:00 in ticks
  // The 123 ticks past midnight fall on the same day, so they change neither the name nor the
  // file.
  const SavePlace pack = SavePlace::Pack(2, 4), day = SavePlace::Daily(March7 + 123);
  EXPECT_EQ("daily 2025-03-07", day.Name());
  EXPECT_EQ("dailygame-2025-03-07", day.Path().filename());
  SavedGame::Write(pack, board, undo, 57.25f, true);
  SavedGame::Write(day, Row({7, 7}), UndoDataStack{}, 10, false);
  for (const SavePlace& place : {pack, day}) {
    SCOPED_TRACE(place.Name());
    const auto state = SavedGame::Read(place);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->place, place);
    if (place.isDaily) {
      EXPECT_EQ(state->board.tiles, Row({7, 7}).tiles);
      EXPECT_FALSE(state->started);
      continue;
    }
    EXPECT_EQ(state->board, board);
    // A save without a clock falls back to 0, which fails here against 57.25.
    EXPECT_FLOAT_EQ(state->time.value_or(0), 57.25f);
    EXPECT_TRUE(state->started);
    ASSERT_EQ(state->undo->Count(), 2);
    EXPECT_EQ(state->undo->data[0].data, pair.data);
    EXPECT_EQ(state->undo->data[1].data, moved.data);
    EXPECT_EQ(state->undo->data[1].replace, moved.replace);
  }
  // A line is the level description's JSON form with the save's members after it.
  const std::string line = ReadAll(pack.Path());
  // The plain level reader accepts the line too, passing over the members that belong to the save.
  EXPECT_EQ(MapData::FromJson(line, "save"), board);
  EXPECT_EQ(line.back(), '\n');
  // Days the calendar no longer reaches are removed.
  EXPECT_EQ(SavedGame::RemoveDailiesBefore(day.day + 1), 1);
  // With the day after as the limit, this daily falls before it and is the one file removed; the
  // pack's save has no day and stays.
  EXPECT_FALSE(SavedGame::Read(day));
  EXPECT_TRUE(SavedGame::Read(pack));
}

TEST_F(Play, LeavingAndResumingBringsBackTilesSidesUndoOrderAndClock) {
  // A free Flip tile (shown face up after the build) and a covered one, and three plain pairs.
  MapData level = Row({1, 1, 2, 2, 3, 3});
  TileData freeFlip = Plain(0, 6, 0, 4, ObjectiveType::None, BlockerType::Flip);
  freeFlip.isUp = false;
  level.tiles.push_back(freeFlip);
  level.tiles.push_back(Plain(6, 6, 0, 4, ObjectiveType::None, BlockerType::Flip));
  level.tiles.push_back(Plain(12, 6, 0, 6));
  level.tiles.push_back(Plain(6, 6, 1, 6));  // lies on the Flip tile
  level.mapId = 7;
  Start(level, false, {0, 30, 60, 300});
  TapTile(*At(0, 0));
  TapTile(*At(3, 0));
  // Waiting here keeps the two matches apart, so their order on the undo stack is certain.
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  TapTile(*At(6, 0));
  TapTile(*At(9, 0));
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  Frames(30);
  const auto faces = Faces(*manager->tileController);
  const float clock = playInfo.CurrentScore();
  Quit();

  const std::string board = ReadAll(SavedGame::LocalDataPathCurrentGame());
  EXPECT_EQ(board.back(), '\n');
  EXPECT_NE(board.find("\"mapId\":7"), std::string::npos);
  // The save is filed by the place the level was opened at, 1-1, and not by its mapId, which is 7
  // here.
  auto state = SavedGame::Read(SavePlace::Pack(1, 1));
  ASSERT_TRUE(state);
  // One file holds the whole game: its level, the clock, the undo stack.
  EXPECT_EQ(state->place, SavePlace::Pack(1, 1));
  EXPECT_TRUE(state->started);
  EXPECT_FALSE(std::filesystem::exists(SavedGame::LocalDataPathCurrentGameUndoData()));
  const MapData* saved = &state->board;
  EXPECT_EQ(saved->tiles.size(), faces.size());
  for (const TileData& t : saved->tiles) {
    if (t.blockerType != BlockerType::Flip) continue;
    // The free Flip tile is written with its other side up; the covered one as it is.
    const bool isFree = t.gridL == 0 && t.gridX == 0;
    const auto it = std::find_if(faces.begin(), faces.end(), [&t](const Face& f) {
      return f.x == t.gridX && f.y == t.gridY && f.l == t.gridL;
    });
    ASSERT_NE(it, faces.end());
    // Building a board turns a free Flip tile over, so saving the opposite side makes the resumed
    // board come out right: shown up, written down, turned up again by the build. The covered tile
    // is not turned and keeps its side.
    EXPECT_EQ(t.isUp, isFree ? !it->up : it->up);
  }

  Open(options);
  manager = std::make_unique<GameManager>(*app, &user);
  manager->Init();
  // Set before Start, whose last time is 300 again: the clock checked below has to come from the
  // save.
  manager->SetResume(*state);
  Start(*saved, true, {0, 30, 60, 300});
  EXPECT_EQ(Faces(*manager->tileController), faces);
  EXPECT_NEAR(playInfo.CurrentScore(), clock, 0.01f);
  ASSERT_EQ(manager->tileController->RemoveTiles().Count(), 2);
  // The first undo takes back the last pair matched before leaving.
  manager->ActivateUndoHelp();
  // The pair from 6 and 9 was matched second and so returns first. Had the stack come back in the
  // file's order, the tile at 0 would be here instead.
  EXPECT_NE(At(6, 0), nullptr);
  EXPECT_EQ(At(0, 0), nullptr);
}

TEST_F(Play, AWonLevelIsSavedFinishedEvenWithTilesLeft) {
  struct Case {
    const char* name;
    MapData level;
  };
  MapData collect;
  collect.playMode = PlayMode::Collect;
  // The 2s at 4 and 10 are the pair to play. Taking the one at 4 opens the panda's right side, and
  // the level is won while the 1s at 0 and 13 are still there.
  collect.tiles = {Plain(0, 0, 0, 1), Plain(2, 0, 0, 9, ObjectiveType::PandaTile), Plain(4, 0, 0, 2),
                   Plain(10, 0, 0, 2), Plain(13, 0, 0, 1)};
  MapData fence = Row({1, 1});
  fence.tiles.push_back(
      TileData(8, 6, 4, 4, 0, 0, ObjectiveType::FenceTile, BlockerType::None, PowerupType::None, true, 0));
  for (auto& [name, level] : {Case{"collect", collect}, Case{"fence", fence}}) {
    SCOPED_TRACE(name);
    Start(level);
    const Tile* a = At(level.playMode == PlayMode::Collect ? 4 : 0, 0);
    const Tile* b = At(level.playMode == PlayMode::Collect ? 10 : 3, 0);
    TapTile(*a);
    TapTile(*b);
    // Left while the tiles left still clear away before the result.
    ASSERT_TRUE(RunUntil([&] { return manager->tileController->IsWin(); }));
    EXPECT_GT(manager->tileController->GetTiles().Count(), 0);
    Quit();
    const auto saved = SavedGame::ReadBoard();
    ASSERT_TRUE(saved);
    // A finished level is saved with no tiles at all, whatever was still on the board.
    EXPECT_TRUE(saved->tiles.empty());
  }
}

TEST_F(Play, AnUnreadableSaveIsKeptAsideAndReadsAsNone) {
  std::filesystem::create_directories(DataFolder::Path());
  std::ofstream(SavedGame::LocalDataPathCurrentGame()) << "{\"tiles\": [ broken\n";
  std::ofstream(SavedGame::LocalDataPathCurrentGameUndoData()) << "{\"data\":[]}\n";
  EXPECT_FALSE(SavedGame::ReadBoard());
  EXPECT_FALSE(SavedGame::Exists());
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(DataFolder::Path()))
    if (e.path().filename().string().find("damaged") != std::string::npos) ++aside;
  // Board and undo file are set aside together, though the undo text by itself is not broken.
  EXPECT_EQ(aside, 2);
  // A damaged undo file alone resumes with an empty stack.
  std::ofstream(SavedGame::LocalDataPathCurrentGameUndoData()) << "nonsense\n";
  EXPECT_TRUE(SavedGame::ReadUndo()->Empty());
}

TEST_F(Play, QuittingDuringSetUpSavesTheLoadedLevel) {
  Open(options);
  manager = std::make_unique<GameManager>(*app, &user);
  manager->Init();
  MapData level = Row({1, 1, 2, 2});
  level.mapId = 3;
  // After the four times come the pack, the level, the map, whether it is resumed and whether it
  // is a daily.
  manager->Setup(playInfo, {0, 30, 60, 90}, 1, 3, level, false, false);
  Frames(2);
  // Without this the test could pass on an ordinary save made after set-up.
  ASSERT_TRUE(manager->IsSettingUp());
  Quit();
  const auto saved = SavedGame::Read(SavePlace::Pack(1, 3));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->place, SavePlace::Pack(1, 3));
  EXPECT_EQ(saved->board.tiles, level.tiles);
  // No time has been played, so the clock still stands at the last of the four times; -1 stands
  // for a save without a clock.
  EXPECT_FLOAT_EQ(saved->time.value_or(-1), 90);
  EXPECT_TRUE(saved->undo->Empty());
}

}  // namespace
}  // namespace Mahjong

namespace Mahjong {
namespace {

using testing::Play;
using testing::Row;

TEST_F(Play, EachLevelStartIsLoggedWithHowItOpens) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  // The default logger is shared by the whole program, so the sink is taken off again below, as
  // the last one in the list.
  spdlog::default_logger()->sinks().push_back(sink);
  Start(Row({1, 1, 2, 2}));
  manager->Setup(playInfo, {0, 30, 60, 90}, 3, 7, Row({1, 1}), true, false);
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  MapData daily = Row({1, 1});
  // A daily is named in the log by its mapId, 12, and not by the 1 and 1 passed for its place.
  daily.mapId = 12;
  manager->Setup(playInfo, {0, 30, 60, 90}, 1, 1, daily, false, true);
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  spdlog::default_logger()->sinks().pop_back();
  const auto lines = sink->last_formatted();
  const auto has = [&lines](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&text](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("open level 1-1 fresh"));
  EXPECT_TRUE(has("open level 3-7 resumed with 2 tiles"));
  EXPECT_TRUE(has("open level daily 12 fresh"));
}

}  // namespace
}  // namespace Mahjong
