#pragma once
// Helpers every test program may use: temporary folders, the data and resources folders pointed at them,
// and a capture of the log.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

namespace Mahjong::testing {

// A new empty folder under the system's temporary folder, named after prefix.
std::filesystem::path MakeTempFolder(std::string_view prefix = "mahjong-test");

// The whole contents of a file; empty when it cannot be read.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);

// Points every resource read at folder while it lives, then back at the usual search.
class ResourceRootGuard {
 public:
  explicit ResourceRootGuard(const std::filesystem::path& folder);
  ~ResourceRootGuard();
  ResourceRootGuard(const ResourceRootGuard&) = delete;
  ResourceRootGuard& operator=(const ResourceRootGuard&) = delete;
};

// Collects what the default logger writes while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::string Text() const { return stream.str(); }

 private:
  std::ostringstream stream;
  std::shared_ptr<spdlog::logger> previous;
};

// Every test gets its own temporary root: the persistent data folder (MAHJONG_DATA_DIR) is
// root/persistent and resources are read from root/resources.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path Dat() const { return root / "persistent" / "dat"; }
  // Writes a resource file, given its name with the extension ("Packs/2/5.bytes").
  void WriteResource(const std::string& name, const std::string& content) const;

  std::filesystem::path root;

 private:
  std::unique_ptr<ResourceRootGuard> resources;
};

}  // namespace Mahjong::testing
