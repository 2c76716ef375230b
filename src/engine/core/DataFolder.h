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
  // Makes the latest changes to the data folder last: in the browser the folder lives in memory and
  // is copied to the page's storage in the background (every atomic write calls this; a removal
  // should too). Nothing to do on the desktop, where every write is on disk already.
  static void Flush();
};

}  // namespace Mahjong
