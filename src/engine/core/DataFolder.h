#pragma once
// Where the game's writable files live: the persistent data folder is $MAHJONG_DATA_DIR when set, else
// $XDG_DATA_HOME/mahjong, else ~/.local/share/mahjong; the data folder is its "dat". Both are read anew on
// every call, so a test can point them at a temporary folder.
#include <filesystem>
#include <string_view>

namespace Mahjong {

struct DataFolder {
  static std::filesystem::path Persistent();
  static std::filesystem::path Path();  // Persistent() / "dat"
  static std::filesystem::path File(std::string_view name) { return Path() / name; }
};

}  // namespace Mahjong
