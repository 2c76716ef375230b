/*
 * Isolates data tests from the real store and turns their output into values that can be compared.
 * The fixture redirects the data folder, the resources root and the database, and LogCapture swaps
 * the default logger. All of these are shared by the whole process, so such tests must not run
 * side by side in one process.
 */
#pragma once
// A temporary persistent data folder (MAHJONG_DATA_DIR) and resources folder for one test, and small
// builders of tiles and level files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

#include "board/FixedList.h"
#include "board/Tile.h"
#include "board/TileData.h"
#include "data/Database.h"
#include "engine/core/Resources.h"

namespace Mahjong::Testing {

// mkdtemp replaces the X characters in place, so it needs the string's own writable buffer;
// afterwards pattern holds the real path.
inline std::filesystem::path MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mahjong-data-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Every test gets its own data folder and resources folder; the store starts uninitialised.
class DataFolderTest : public ::testing::Test {
 protected:
  // Creates only the resources folder; the persistent one is merely named, so code under test must
  // cope with its absence.
  void SetUp() override {
    root = MakeTempFolder();
    setenv("MAHJONG_DATA_DIR", (root / "persistent").c_str(), 1);
    std::filesystem::create_directories(root / "resources");
    Resources::UseRoot(root / "resources");
    Database::Close();
  }
  // Closes the store while its folder and variable still exist; the folder goes last.
  void TearDown() override {
    Database::Close();
    Resources::UseRoot({});
    unsetenv("MAHJONG_DATA_DIR");
    std::filesystem::remove_all(root);
  }
  std::filesystem::path Dat() const { return root / "persistent" / "dat"; }
  // The name may contain subfolders, and the temporary stream closes before the function returns,
  // so the content can be read at once.
  void WriteResource(const std::string& name, const std::string& content) const {
    const auto path = root / "resources" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  std::filesystem::path root;
};

// Collects what the default logger writes while it lives.
class LogCapture {
 public:
  LogCapture() : previous(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
  }
  // Restores the logger before the members are destroyed, because the sink refers to stream.
  // Nested captures must end in reverse order.
  ~LogCapture() { spdlog::set_default_logger(previous); }
  std::string Text() const { return stream.str(); }

 private:
  std::ostringstream stream;
  std::shared_ptr<spdlog::logger> previous;
};

// A missing file gives an empty result, just like an empty one.
inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Live tiles for the writer that takes a FixedList<Tile*>; owns them.
struct TileList {
  explicit TileList(const std::vector<TileData>& data) : list(int(data.size()) + 4) {
    for (const TileData& d : data) {
      owned.push_back(std::make_unique<Tile>());
      owned.back()->Refresh(d.gridX, d.gridY, d.gridL, d.width, d.height, d.type, d.objectiveType,
                            d.blockerType, d.powerupType, false, d.isUp, d.unblockFlag);
      // The raw pointers survive growth of owned, since each tile has its own allocation, but not
      // the end of this TileList.
      list.Add(owned.back().get());
    }
  }
  std::vector<std::unique_ptr<Tile>> owned;
  FixedList<Tile*> list;
};

// The size serves as both width and height, so Plain(4, 4, 0, 1, 4) is a 4 by 4 tile.
inline TileData Plain(int x, int y, int l, int type = 1, int size = 2) {
  return TileData(x, y, size, size, l, type, ObjectiveType::None, BlockerType::None, PowerupType::None, true,
                  0);
}

}  // namespace Mahjong::Testing
