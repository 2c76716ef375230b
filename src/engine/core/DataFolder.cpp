#include "engine/core/DataFolder.h"

#include <cstdlib>
#include <stdexcept>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Mahjong {

std::filesystem::path DataFolder::Persistent() {
  if (const char* dir = std::getenv("MAHJONG_DATA_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "mahjong";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "mahjong";
  throw std::runtime_error("no data folder: set MAHJONG_DATA_DIR, XDG_DATA_HOME or HOME");
}

std::filesystem::path DataFolder::Path() {
  return Persistent() / "dat";
}

void DataFolder::Flush() {
#ifdef __EMSCRIPTEN__
  // The page's loader mounts the folder and coalesces the copies (one at a time, the last one wins).
  EM_ASM({
    if (Module.syncDataFolder) Module.syncDataFolder();
  });
#endif
}

}  // namespace Mahjong
