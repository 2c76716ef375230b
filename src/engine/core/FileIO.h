#pragma once
// Whole-file reading and writing shared by every store: reads check for a regular file, writes replace the
// file atomically, and damaged files are kept aside instead of overwritten. Errors name the path.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace Mahjong {

struct FileIO {
  static std::vector<std::uint8_t> LoadFile(const std::filesystem::path& path);
  // Replaces the file atomically: a temporary file in the same folder is written, flushed to disk and
  // renamed over the path, so a crash or a full disk leaves the old file whole.
  static void WriteToFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
  static void SaveFile(const std::filesystem::path& path, std::string_view text);
  // Removes the temporary files that writes of processes no longer running left in folder (a crash in
  // the middle of a write); returns how many.
  static int RemoveLeftoverTemps(const std::filesystem::path& folder);
  // Renames a damaged file to "{name}.damaged-{n}" beside it, so that nothing writes over its bytes,
  // and returns the new path.
  static std::filesystem::path KeepAside(const std::filesystem::path& path);
};

}  // namespace Mahjong
