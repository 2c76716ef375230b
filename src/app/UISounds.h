#pragma once
// The interface's sound effects by name ("clickBtn", "popUpShow"), played once each through one
// shared effect source. Silent when no application runs or the player has turned sound off.
#include <string_view>

namespace Mahjong {

struct UISounds {
  static void Play(std::string_view name);
  // Turned off by the sound setting; clips are still looked up so a missing one is reported.
  static void SetEnabled(bool enabled);
  static bool Enabled();
  // Every request so far, heard or not (tests follow the flow by it).
  static int RequestCount(std::string_view name);
};

}  // namespace Mahjong
