#include "board/TileTypes.h"

#include <iterator>
#include <string_view>

namespace Mahjong {

namespace {

template <size_t N>
std::string NameOf(const std::string_view (&names)[N], int value) {
  const int i = value + 1;  // every enumeration here starts at None = -1
  return i >= 0 && i < int(N) ? std::string(names[i]) : std::to_string(value);
}

}  // namespace

std::string ToString(ObjectiveType value) {
  static constexpr std::string_view names[] = {"None",           "PandaTile",  "RabbitTile",  "MonkeyTile",
                                               "CharmeleonTile", "LionTile",   "OstrichTile", "ElephantTile",
                                               "PenguinTile",    "BeaverTile", "FenceTile"};
  return NameOf(names, int(value));
}

std::string ToString(BlockerType value) {
  static constexpr std::string_view names[] = {"None",       "Hidden",       "Frozen",
                                               "NormalWrap", "UpgradedWrap", "Flip"};
  return NameOf(names, int(value));
}

std::string ToString(PowerupType value) {
  static constexpr std::string_view names[] = {"None", "Lightning", "Guide", "Time", "Move"};
  return NameOf(names, int(value));
}

}  // namespace Mahjong
