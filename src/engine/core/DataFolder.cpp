#include "engine/core/DataFolder.h"

#include <cstdlib>
#include <stdexcept>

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

}  // namespace Mahjong
