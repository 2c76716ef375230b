#pragma once
// The persistent data folder and whole-file writes that never leave a half-written file behind.
#include <filesystem>
#include <string>
#include <string_view>

namespace Mahjong {

struct Files {
  // $MAHJONG_DATA_DIR when set, else $XDG_DATA_HOME/mahjong, else ~/.local/share/mahjong.
  // Created on first use; throws with the path when it cannot be created.
  static std::filesystem::path PersistentDataPath();

  // Writes `content` to a temporary file in the same folder and renames it over `path`, so a crash
  // or a full disk keeps the old file. Creates missing parent folders. Throws naming the path.
  static void WriteAtomic(const std::filesystem::path& path, std::string_view content);

  // Reads a file whole; throws naming the path when it cannot be read.
  static std::string Read(const std::filesystem::path& path);
};

}  // namespace Mahjong
