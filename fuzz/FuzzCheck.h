#pragma once
// Shared by the fuzz targets: a failed property is a finding, so it stops the run the way a crash does.
#include <spdlog/spdlog.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

namespace FuzzSupport {

// Error logs of damaged inputs are expected by the thousand: keep them quiet.
inline void QuietLogs() {
  static const bool once = [] {
    spdlog::set_level(spdlog::level::off);
    return true;
  }();
  (void)once;
}

// A folder of this process's own for targets that read through files; emptied by each run.
inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "mahjong-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Scratch(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

inline void ClearScratch() {
  for (const auto& entry : std::filesystem::directory_iterator(Scratch()))
    std::filesystem::remove_all(entry.path());
}

}  // namespace FuzzSupport
