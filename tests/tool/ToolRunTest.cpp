// The real mahjong-tool, run headless with input scripts at 1280 × 800: what the level designer does,
// checked by the files it writes and its log. Screenshots go to $MAHJONG_TOOL_SCREENS when it is set
// (make screens), else into the test's folder.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>
#include "TestSupport.h"

#include "data/DataUtils.h"
#include "generator/LevelFiles.h"

namespace Mahjong::testing {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string output;
  bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }
  // Where text first appears in the output (npos when it does not).
  size_t At(const std::string& text) const { return output.find(text); }
};

TileData Tile(int x, int y, int type) {
  return TileData(x, y, 2, 2, 0, type, ObjectiveType::None, BlockerType::None, PowerupType::None, true, 0);
}

// A picture's pixels as RGBA bytes.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint8_t Alpha(int x, int y) const { return rgba[size_t(y * width + x) * 4 + 3]; }
  // How many pixels of the columns x0 to x1 differ from other's by more than tolerance in a channel, and
  // the box around them; empty when none does.
  std::string Difference(const Picture& other, int tolerance, int x0 = 0, int x1 = -1) const {
    if (width != other.width || height != other.height) return "another size";
    if (x1 < 0) x1 = width - 1;
    auto differs = [&](size_t at) {
      for (size_t c = 0; c < 4; ++c)
        if (std::abs(int(rgba[at + c]) - int(other.rgba[at + c])) > tolerance) return true;
      return false;
    };
    int count = 0, left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
      for (int x = x0; x <= x1; ++x)
        if (differs(size_t(y * width + x) * 4)) {
          ++count;
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
          bottom = std::max(bottom, y);
        }
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ, within x " + std::to_string(left) + ".." +
           std::to_string(right) + ", y " + std::to_string(top) + ".." + std::to_string(bottom);
  }
};

Picture Load(const fs::path& png) {
  Picture picture;
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (!loaded) return picture;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return picture;
  picture.width = rgba->w;
  picture.height = rgba->h;
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    picture.rgba.insert(picture.rgba.end(), row, row + rgba->w * 4);
  }
  SDL_FreeSurface(rgba);
  return picture;
}

// The level parameter table's header and a row of a level id, size, layers and tile count.
const char* const TableHeader =
    "LevelId,Name,Mode,Objectives,Note,Note2,Width,Height,Layers,Blockers,Powerups,Amount,WinRate,Symmetry,"
    "BaseFill,OddPriority,Star1,Star2,Star3,Reward\n";
std::string TableRow(int id, int width, int height, int layers, int amount) {
  return std::to_string(id) + ",row,0,,,," + std::to_string(width) + "," + std::to_string(height) + "," +
         std::to_string(layers) + ",,," + std::to_string(amount) + ",50,0,60,0,60,90,120,5\n";
}

class ToolRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTempFolder("mahjong-tool-run");
    levels = folder / "levels";
    fs::create_directories(levels);
    const char* screens = std::getenv("MAHJONG_TOOL_SCREENS");
    shots = screens ? fs::path(screens) : folder / "shots";
    fs::create_directories(shots);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path WriteLevel(const std::string& name, std::vector<TileData> tiles, int mapId = 1) {
    ExtraMapInfo info;
    info.mapId = mapId;
    info.moveLimit = 30;
    info.star1 = 10;
    const fs::path path = levels / name;
    DataUtils::WriteToFile(path, DataUtils::SaveTiles(info, tiles));
    return path;
  }
  fs::path CopyDefaultMap(const std::string& name) {
    const fs::path path = levels / name;
    fs::copy_file(fs::path(MAHJONG_SOURCE_RESOURCES) / "Tool" / "defaultmap.bytes", path);
    return path;
  }

  // Runs the tool with a script of tests/tool/scripts, its words replaced.
  RunResult Run(const std::string& scriptName, std::map<std::string, std::string> words,
                const std::string& args = "", const std::string& env = "") {
    words.try_emplace("SHOTS", shots.string());
    words.try_emplace("LEVELS", levels.string());
    std::ifstream in(fs::path(MAHJONG_TOOL_SCRIPTS) / scriptName);
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    for (const auto& [word, value] : words)
      for (size_t at; (at = script.find(word)) != std::string::npos;) script.replace(at, word.size(), value);
    const fs::path scriptPath = folder / scriptName;
    std::ofstream(scriptPath) << script;
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MAHJONG_DATA_DIR='" +
                                (folder / "data").string() + "' " + env + " '" + MAHJONG_TOOL +
                                "' --size 1280x800 --fixed-dt 0.016 --frames 3000 --input '" +
                                scriptPath.string() + "' " + args + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  fs::path folder, levels, shots;
};

TEST_F(ToolRun, OpenAndSaveLeavesTheFileAsItWas) {
  const fs::path level = CopyDefaultMap("round.bytes");
  const auto before = ReadAll(level);
  const RunResult run = Run("roundtrip.txt", {{"FILE", level.string()}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("save round.bytes")) << run.output;
  EXPECT_EQ(ReadAll(level), before);
}

TEST_F(ToolRun, HandEditingAddsRemovesAndSavesOnlyAnEvenBoard) {
  const fs::path level = CopyDefaultMap("edit.bytes");
  const size_t tiles = DataUtils::LoadMap(level).tiles.size();
  const RunResult run = Run("edit.txt", {{"FILE", level.string()}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Two normal tiles and a big one added, the middle one Shift-clicked away, the big one undone by Z:
  // the odd board is refused, one more tile makes it even and it saves.
  EXPECT_TRUE(run.Has("add 2x2 at 16,0 layer 0")) << run.output;
  EXPECT_TRUE(run.Has("add 4x4 at 15,6 layer 0")) << run.output;
  EXPECT_TRUE(run.Has("remove 2x2 at 16,3 layer 0")) << run.output;
  EXPECT_TRUE(run.Has("remove 4x4 at 15,6 layer 0")) << run.output;
  EXPECT_TRUE(run.Has("Số Tile Lẻ")) << run.output;
  const MapData saved = DataUtils::LoadMap(level);
  EXPECT_EQ(saved.tiles.size(), tiles + 2);
  EXPECT_EQ(saved.moveLimit,
            DataUtils::LoadMap(fs::path(MAHJONG_SOURCE_RESOURCES) / "Tool" / "defaultmap.bytes").moveLimit);
}

TEST_F(ToolRun, HandPlayToAWin) {
  // Three pairs in a row; the bomb clears one of them, the taps match the others (a tap where a pair is
  // gone lands on the empty board).
  const fs::path level = WriteLevel("play.bytes", {Tile(0, 0, 1), Tile(4, 0, 1), Tile(8, 0, 2),
                                                   Tile(12, 0, 2), Tile(16, 0, 3), Tile(16, 4, 3)});
  std::string script;
  const auto before = ReadAll(level);
  const RunResult run =
      Run("play.txt", {{"FILE", level.string()}, {"TILE1", "491 570"}, {"TILE2", "560 570"}}, "", "");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("Manual test: Win")) << run.output;
  // The board comes back as it was before play, so what play left is never what a save writes.
  EXPECT_TRUE(run.Has("hand play over: the board is back as it was before play")) << run.output;
  EXPECT_EQ(ReadAll(level), before);
}

TEST_F(ToolRun, AiTestShowsItsResult) {
  const fs::path level = CopyDefaultMap("ai.bytes");
  const RunResult run = Run("ai.txt", {}, "'" + level.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("AI test: win rate")) << run.output;
}

TEST_F(ToolRun, FolderIsBrowsedByWinRate) {
  for (const char* name : {"map_1_0_57.bytes", "map_1_1_60.bytes", "map_1_2_41.bytes", "other.bytes"})
    CopyDefaultMap(name);
  std::ofstream(levels / "data.csv") << "not a level\n";
  const RunResult run = Run("browse.txt", {});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const size_t first = run.At("open map_1_2_41.bytes"), second = run.At("open map_1_0_57.bytes");
  ASSERT_NE(first, std::string::npos) << run.output;
  ASSERT_NE(second, std::string::npos) << run.output;
  EXPECT_LT(first, second);
  EXPECT_LT(first, run.At("AI test: win rate"));
}

TEST_F(ToolRun, SaveWritesTheBrowsedFileNotTheOneOpenedBefore) {
  const fs::path alone = CopyDefaultMap("alone.bytes");
  fs::create_directories(levels / "browse");
  const fs::path browsed = levels / "browse" / "map_1_0_50.bytes";
  fs::copy_file(alone, browsed);
  const auto aloneBefore = ReadAll(alone), browsedBefore = ReadAll(browsed);
  const RunResult run =
      Run("browse-save.txt", {{"FILE", alone.string()}, {"LEVELS", (levels / "browse").string()}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("save map_1_0_50.bytes")) << run.output;
  EXPECT_EQ(ReadAll(alone), aloneBefore);
  // Browsing deals the faces, and those are what the save wrote.
  EXPECT_NE(ReadAll(browsed), browsedBefore);
  EXPECT_EQ(DataUtils::LoadMap(browsed).tiles.size(), DataUtils::LoadMap(alone).tiles.size());
}

TEST_F(ToolRun, TableExportAndArtThumbnailsOfLevelFilesOnly) {
  CopyDefaultMap("map_1_0_57.bytes");
  CopyDefaultMap("map_1_1_60.bytes");
  const RunResult run = Run("export.txt", {});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::ifstream csv(levels / "data.csv");
  std::string header, line;
  std::getline(csv, header);
  EXPECT_EQ(header, "Name,ModeId,Objective,Moves,TimeLimit,Blockers,PowerUps,Amount,WinRate,WxHxL");
  int lines = 0;
  while (std::getline(csv, line)) ++lines;
  EXPECT_EQ(lines, 2);
  EXPECT_TRUE(run.Has("save")) << run.output;
  EXPECT_TRUE(fs::exists(levels / "map_1_0_57.bytes.png"));
  EXPECT_TRUE(fs::exists(levels / "map_1_1_60.bytes.png"));
  EXPECT_FALSE(fs::exists(levels / "data.csv.png"));
  EXPECT_TRUE(run.Has("Done: 2 thumbnails")) << run.output;
  if (std::getenv("MAHJONG_TOOL_SCREENS"))
    fs::copy_file(levels / "map_1_0_57.bytes.png", shots / "tool-thumbnail.png",
                  fs::copy_options::overwrite_existing);
}

TEST_F(ToolRun, AFileThatIsNoLevelIsReportedAndTheToolStaysOpen) {
  std::ofstream(levels / "notes.bytes") << "no level here";
  const RunResult run = Run("ai.txt", {}, "'" + (levels / "notes.bytes").string() + "'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("notes.bytes")) << run.output;
  EXPECT_TRUE(run.Has("could not be opened")) << run.output;
  EXPECT_FALSE(run.Has("AI test: win rate")) << run.output;  // nothing on the board to test
}

TEST_F(ToolRun, NumberedFilesNeverOverwriteAfterAGap) {
  CopyDefaultMap("1.bytes");
  const fs::path three = WriteLevel("3.bytes", {Tile(0, 0, 1), Tile(4, 0, 1)});
  const auto threeBefore = ReadAll(three);
  const RunResult run = Run("numbered.txt", {}, "--numbered '" + levels.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("open 1.bytes")) << run.output;
  EXPECT_TRUE(run.Has("Save: Done")) << run.output;
  EXPECT_TRUE(run.Has("New map 4.bytes")) << run.output;
  EXPECT_EQ(ReadAll(three), threeBefore);
  EXPECT_EQ(DataUtils::LoadMap(levels / "4.bytes").tiles.size(),
            DataUtils::LoadMap(levels / "1.bytes").tiles.size());
}

TEST_F(ToolRun, NumberedFolderWithoutMapsStartsOne) {
  const RunResult run = Run("numbered.txt", {}, "--numbered '" + (levels / "new").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("no Map in Folder => auto Create New one")) << run.output;
  EXPECT_TRUE(fs::exists(levels / "new" / "1.bytes"));
  EXPECT_TRUE(fs::exists(levels / "new" / "2.bytes"));  // the New after it
}

TEST_F(ToolRun, CaptureOfPack1) {
  // A resources folder of the game's art with a pack of three levels of our own.
  const fs::path resources = folder / "resources", source = MAHJONG_SOURCE_RESOURCES;
  fs::create_directories(resources / "Config");
  for (const fs::directory_entry& e : fs::directory_iterator(source))
    if (e.path().filename() != "Config" && e.path().filename() != "Packs")
      fs::create_directory_symlink(e.path(), resources / e.path().filename());
  for (const fs::directory_entry& e : fs::directory_iterator(source / "Config"))
    fs::copy_file(e.path(), resources / "Config" / e.path().filename());
  nlohmann::json config = nlohmann::json::parse(std::ifstream(source / "Config" / "GameConfig.json"));
  config["mapInPack"] = {0, 3};
  std::ofstream(resources / "Config" / "GameConfig.json") << config.dump();
  fs::create_directories(resources / "Packs" / "1");
  for (int level = 1; level <= 3; ++level)
    fs::copy_file(
        WriteLevel("p" + std::to_string(level) + ".bytes",
                   {Tile(0, 0, 1), Tile(4, 0, 1), Tile(0, 4, 2), Tile(4, 4, 2), Tile(2, 2, 3), Tile(6, 2, 3)},
                   level),
        resources / "Packs" / "1" / (std::to_string(level) + ".bytes"));

  const RunResult run = Run("capture.txt", {}, "", "MAHJONG_RESOURCES='" + resources.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const fs::path tool = folder / "data" / "tool";
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    EXPECT_TRUE(fs::exists(tool / "Screenshots" / "1280x800" / "1" / (std::to_string(level) + ".png")));
    const fs::path json = tool / "leveljson" / "1" / (std::to_string(level) + ".json");
    ASSERT_TRUE(fs::exists(json));
    std::ifstream in(json);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find('\n'), std::string::npos);  // one line
    EXPECT_EQ(MapData::FromJson(text, json.string()).tiles.size(), 6u);
  }
  // Pre-generated with dealt faces: same places, each face now one of a pair.
  const MapData pregen = DataUtils::LoadMap(tool / "LvPreGen" / "1" / "1.bytes");
  ASSERT_EQ(pregen.tiles.size(), 6u);
  EXPECT_TRUE(run.Has("Done")) << run.output;
  // The three levels lie alike, so their captures are one picture: the board alone on a clear background.
  const fs::path pictures = tool / "Screenshots" / "1280x800" / "1";
  const Picture bare = Load(pictures / "2.png");
  ASSERT_EQ(bare.width, 1280);
  ASSERT_EQ(bare.height, 800);
  EXPECT_EQ(bare.Alpha(100, 400), 0) << "the left panel's place";
  EXPECT_EQ(bare.Alpha(1180, 400), 0) << "the right panel's place";
  EXPECT_EQ(bare.Alpha(20, 790), 0) << "the log's place";
  // Level 1 was captured in the frame "Screenshot all" started in, when the panels had been drawn before,
  // and level 3 by Manual 2 a few frames after Manual 1 showed it; a tile of each was selected. Their
  // pictures are the bare board's but for the edges' smoothing.
  for (const char* name : {"1.png", "3.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Load(pictures / name).Difference(bare, 2), "");
  }
  // The board holds a game level: no file to save to.
  EXPECT_TRUE(run.Has("board: pack 1 level 3 of the game (no file")) << run.output;
  EXPECT_TRUE(run.Has("can't save: the level on the board has no file")) << run.output;
  if (std::getenv("MAHJONG_TOOL_SCREENS"))
    fs::copy_file(tool / "Screenshots" / "1280x800" / "1" / "2.png", shots / "tool-capture-pack1-2.png",
                  fs::copy_options::overwrite_existing);
}

TEST_F(ToolRun, ChoosingATableIsOffWhileABatchRuns) {
  // A row large enough that its batch still runs when the table is chosen again.
  std::ofstream(levels / "table.csv") << TableHeader << TableRow(9, 10, 10, 3, 110);
  std::ofstream(levels / "table2.csv") << TableHeader << TableRow(8, 4, 4, 1, 8);
  const RunResult run = Run("batch-table.txt", {{"TABLE2", (levels / "table2.csv").string()},
                                                {"TABLE", (levels / "table.csv").string()}});
  // Replacing the rows under the worker crashed the tool; now the button is off and the batch keeps them.
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("table table.csv: 1 rows")) << run.output;
  EXPECT_TRUE(run.Has("Generate: 1 rows of table.csv")) << run.output;
  EXPECT_FALSE(run.Has("table2.csv")) << run.output;
}

TEST_F(ToolRun, ABatchTestsWithAThousandGamesKeepsTheRowsBeforeABadLineAndShowsItsEnd) {
  std::ofstream(levels / "table.csv") << TableHeader << TableRow(5, 6, 6, 1, 16) << "6,too few cells\n"
                                      << TableRow(7, 6, 6, 1, 16);
  const RunResult run = Run("batch-end.txt", {{"TABLE", (levels / "table.csv").string()}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("line 3")) << run.output;
  EXPECT_TRUE(run.Has("table table.csv: 1 rows (those before the bad line)")) << run.output;
  // The AI test's field says 10 games; the batch plays the rules' 1000.
  EXPECT_TRUE(run.Has("1 rows of table.csv, 100 attempts each, 1000 games per level")) << run.output;
  EXPECT_TRUE(run.Has("Generate: done ")) << run.output;
  EXPECT_TRUE(run.Has(" 100/100, ")) << run.output;
  const fs::path row = folder / "data" / "tool" / "export" / "5";
  ASSERT_TRUE(fs::is_directory(row)) << run.output;
  EXPECT_FALSE(fs::exists(folder / "data" / "tool" / "export" / "7"));
  // With 10 games every rate would be a multiple of 10.
  std::vector<int> rates;
  for (const fs::path& file : LevelFilesIn(row)) rates.push_back(int(*WinRateOfName(file)));
  ASSERT_GE(rates.size(), 3u) << run.output;
  EXPECT_TRUE(std::any_of(rates.begin(), rates.end(), [](int rate) { return rate % 10 != 0; }))
      << ::testing::PrintToString(rates);
}

TEST_F(ToolRun, TheNumberedFileIsNeverSavedWithAnotherLevel) {
  fs::create_directories(levels / "numbered");
  const fs::path one = levels / "numbered" / "1.bytes";
  fs::copy_file(fs::path(MAHJONG_SOURCE_RESOURCES) / "Tool" / "defaultmap.bytes", one);
  const fs::path other = WriteLevel("other.bytes", {Tile(0, 0, 1), Tile(4, 0, 1)});
  const auto before = ReadAll(one);
  const RunResult run = Run("numbered-other.txt", {{"OTHER", other.string()}},
                            "--numbered '" + (levels / "numbered").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("open 1.bytes")) << run.output;
  EXPECT_TRUE(run.Has("1.bytes is no longer on the board and will not be saved")) << run.output;
  EXPECT_TRUE(run.Has("New map 2.bytes")) << run.output;
  EXPECT_FALSE(run.Has("Save: Done")) << run.output;
  EXPECT_EQ(ReadAll(one), before);
  EXPECT_EQ(ReadAll(levels / "numbered" / "2.bytes"), before);  // the default map, as New made it
}

TEST_F(ToolRun, SaveAfterATableExportOrACaptureWritesNothing) {
  const fs::path alone = WriteLevel("alone.bytes", {Tile(0, 0, 1), Tile(4, 0, 1)}, 7);
  fs::create_directories(levels / "export");
  fs::copy_file(fs::path(MAHJONG_SOURCE_RESOURCES) / "Tool" / "defaultmap.bytes",
                levels / "export" / "map_1_0_57.bytes");
  const auto before = ReadAll(alone);
  const RunResult run =
      Run("export-save.txt", {{"LEVELS", (levels / "export").string()}}, "'" + alone.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("board: " + alone.string())) << run.output;
  EXPECT_TRUE(run.Has("board: the last level of the table export (no file")) << run.output;
  EXPECT_TRUE(run.Has("board: pack 1 level 1 of the game (no file")) << run.output;
  EXPECT_FALSE(run.Has("save alone.bytes")) << run.output;
  EXPECT_EQ(ReadAll(alone), before);
}

TEST_F(ToolRun, GenerateOneWritesLevelsOrSaysItWroteNone) {
  const fs::path level = WriteLevel("board.bytes", {Tile(0, 0, 1), Tile(4, 0, 1)}, 3);
  const auto before = ReadAll(level);
  const RunResult run = Run("generate-one.txt", {{"FILE", level.string()}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("Generate one: 1 attempt(s) wrote no level")) << run.output;
  // Each run's files follow the last's numbers: none is replaced.
  int written = 0;
  // "Generate one: N level(s) written", read without <regex> (GCC's sanitizer build warns inside it).
  const std::string lead = "Generate one: ", tail = " level(s) written";
  for (size_t at = run.output.find(lead); at != std::string::npos; at = run.output.find(lead, at + 1)) {
    const size_t digits = at + lead.size();
    size_t end = digits;
    while (end < run.output.size() && std::isdigit(static_cast<unsigned char>(run.output[end]))) ++end;
    if (end > digits && run.output.compare(end, tail.size(), tail) == 0)
      written += std::stoi(run.output.substr(digits, end - digits));
  }
  EXPECT_GT(written, 0) << run.output;
  const fs::path row = folder / "data" / "tool" / "export" / "7";
  EXPECT_EQ(int(LevelFilesIn(row).size()), written) << run.output;
  // Generation left the board's level alone: saved, it is the file as it was opened.
  EXPECT_TRUE(run.Has("save board.bytes")) << run.output;
  EXPECT_EQ(ReadAll(level), before);
}

TEST_F(ToolRun, TheAiTestsGamesAreKeptForTheNextRun) {
  const fs::path level = CopyDefaultMap("ai.bytes");
  const RunResult first = Run("ai-games.txt", {}, "'" + level.string() + "'");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_TRUE(first.Has("over 37 games")) << first.output;
  const RunResult second = Run("ai.txt", {}, "'" + level.string() + "'");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_TRUE(second.Has("over 37 games")) << second.output;
}

TEST_F(ToolRun, ADesignersRunLosesNoFile) {
  fs::create_directories(levels / "export");
  fs::create_directories(levels / "numbered");
  for (const char* name :
       {"export/map_1_0_57.bytes", "export/map_1_1_60.bytes", "numbered/1.bytes", "numbered/2.bytes"})
    CopyDefaultMap(name);
  const fs::path other = WriteLevel("other.bytes", {Tile(0, 0, 1), Tile(4, 0, 1)}, 4);
  std::ofstream(levels / "table.csv") << TableHeader << TableRow(5, 6, 6, 1, 16);
  std::map<fs::path, std::vector<std::uint8_t>> before;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(levels))
    if (e.is_regular_file()) before[e.path()] = ReadAll(e.path());
  const size_t tiles = DataUtils::LoadMap(levels / "numbered" / "1.bytes").tiles.size();

  const RunResult run = Run("designer.txt",
                            {{"EXPORT", (levels / "export").string()},
                             {"OTHER", other.string()},
                             {"TABLE", (levels / "table.csv").string()}},
                            "--numbered '" + (levels / "numbered").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The two files saved on purpose have the tiles added; every other file is as it was.
  const std::set<fs::path> saved = {levels / "export" / "map_1_1_60.bytes", levels / "numbered" / "1.bytes"};
  for (const auto& [path, bytes] : before) {
    SCOPED_TRACE(path.string());
    ASSERT_TRUE(fs::exists(path)) << run.output;
    if (saved.count(path))
      EXPECT_EQ(DataUtils::LoadMap(path).tiles.size(), tiles + 2) << run.output;
    else
      EXPECT_EQ(ReadAll(path), bytes) << run.output;
  }
  EXPECT_TRUE(run.Has("Save: Done")) << run.output;
  EXPECT_TRUE(run.Has("can't save: the level on the board has no file")) << run.output;
  EXPECT_TRUE(fs::exists(levels / "export" / "data.csv")) << run.output;
  EXPECT_TRUE(run.Has("Generate: 1 rows of table.csv")) << run.output;
  EXPECT_FALSE(fs::exists(levels / "numbered" / "1.unsaved.bytes"));
}

}  // namespace
}  // namespace Mahjong::testing
