#include "TestSupport.h"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/Resources.h"

namespace Mahjong::testing {

namespace fs = std::filesystem;

fs::path MakeTempFolder(std::string_view prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  return pattern;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ResourceRootGuard::ResourceRootGuard(const fs::path& folder) {
  Resources::UseRoot(folder);
}

ResourceRootGuard::~ResourceRootGuard() {
  Resources::UseRoot({});
}

LogCapture::LogCapture() : previous(spdlog::default_logger()) {
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
}

LogCapture::~LogCapture() {
  spdlog::set_default_logger(previous);
}

void FolderTest::SetUp() {
  root = MakeTempFolder();
  setenv("MAHJONG_DATA_DIR", (root / "persistent").c_str(), 1);
  fs::create_directories(root / "resources");
  resources = std::make_unique<ResourceRootGuard>(root / "resources");
}

void FolderTest::TearDown() {
  resources.reset();
  unsetenv("MAHJONG_DATA_DIR");
  fs::remove_all(root);
}

void FolderTest::WriteResource(const std::string& name, const std::string& content) const {
  const fs::path path = root / "resources" / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace Mahjong::testing
