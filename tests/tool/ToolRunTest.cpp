// The real mahjong-tool, run headless with input scripts at 1280 × 800: what the level designer does,
// checked by the files it writes and its log. Screenshots go to $MAHJONG_TOOL_SCREENS when it is set
// (make screens), else into the test's folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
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
  const RunResult run =
      Run("play.txt", {{"FILE", level.string()}, {"TILE1", "491 570"}, {"TILE2", "560 570"}}, "", "");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("Manual test: Win")) << run.output;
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
  if (std::getenv("MAHJONG_TOOL_SCREENS"))
    fs::copy_file(tool / "Screenshots" / "1280x800" / "1" / "2.png", shots / "tool-capture-pack1-2.png",
                  fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace Mahjong::testing
