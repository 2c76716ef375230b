// Pieces of the level tool that need no window: the file chooser's listing, the log panel's lines, the
// folders of the settings and the capture paths.
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/Preferences.h"
#include "tool/FileChooser.h"
#include "tool/LevelTool.h"
#include "tool/ScreenshotTool.h"
#include "tool/ToolLog.h"

namespace Mahjong::testing {
namespace {

namespace fs = std::filesystem;

class ToolParts : public FolderTest {};

TEST_F(ToolParts, ChooserListsFoldersFirstThenMatchingFiles) {
  fs::create_directories(root / "list" / "zeta");
  fs::create_directories(root / "list" / "alpha");
  for (const char* name : {"b.csv", "a.bytes", "c.csv", "csv"}) std::ofstream(root / "list" / name) << "x";
  auto names = [](const std::vector<fs::directory_entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.path().filename().string());
    return out;
  };
  EXPECT_EQ(names(FileChooser::Entries(root / "list", FileChooser::Kind::File, ".csv")),
            (std::vector<std::string>{"alpha", "zeta", "b.csv", "c.csv"}));
  EXPECT_EQ(names(FileChooser::Entries(root / "list", FileChooser::Kind::File, "")).size(), 6u);
  EXPECT_EQ(names(FileChooser::Entries(root / "list", FileChooser::Kind::Folder, "")),
            (std::vector<std::string>{"alpha", "zeta"}));
  EXPECT_TRUE(FileChooser::Entries(root / "missing", FileChooser::Kind::File, "").empty());
}

TEST_F(ToolParts, LogPanelKeepsTheLastLinesFromInfoUp) {
  ToolLog log;
  spdlog::debug("hidden");
  spdlog::info("save");
  spdlog::error("Số Tile Lẻ");
  EXPECT_TRUE(log.Contains("save"));
  EXPECT_FALSE(log.Contains("hidden"));
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].level, spdlog::level::err);
  for (size_t i = 0; i < ToolLog::MaxLines + 5; ++i) spdlog::info("line {}", i);
  EXPECT_EQ(log.Lines().size(), ToolLog::MaxLines);
  EXPECT_FALSE(log.Contains("save"));
}

TEST_F(ToolParts, FoldersAreSettingsWithDefaultsUnderTheDataFolder) {
  Preferences::Reload();
  const fs::path persistent = root / "persistent";
  EXPECT_EQ(ToolSettings::ExportFolder(), persistent / "tool" / "export");
  EXPECT_EQ(ScreenshotTool::ScreenshotPath(1280, 800, 2, 7),
            persistent / "tool" / "Screenshots" / "1280x800" / "2" / "7.png");
  EXPECT_EQ(ScreenshotTool::JsonPath(1, 3), persistent / "tool" / "leveljson" / "1" / "3.json");
  EXPECT_EQ(ScreenshotTool::PregenPath(1, 3), persistent / "tool" / "LvPreGen" / "1" / "3.bytes");
  ToolSettings::ExportFolder(root / "mine");
  ToolSettings::PregenFolder(root / "pregen");
  Preferences::Reload();
  EXPECT_EQ(Preferences::GetString("exportKey"), (root / "mine").string());
  EXPECT_EQ(ToolSettings::ExportFolder(), root / "mine");
  EXPECT_EQ(ScreenshotTool::PregenPath(4, 1), root / "pregen" / "4" / "1.bytes");
}

}  // namespace
}  // namespace Mahjong::testing
