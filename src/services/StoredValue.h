#pragma once
// Stores a preference for a service. A disk that refuses the write (full, read-only) costs the stored copy,
// never the flow that wanted it: an advertisement's callback, the start-up's wait, a rating answer.
#include <spdlog/spdlog.h>

#include <string_view>

#include "engine/Preferences.h"

namespace Mahjong {

inline bool StoreInt(std::string_view key, int value) {
  try {
    Preferences::SetInt(key, value);
    return true;
  } catch (const std::exception& e) {
    spdlog::error("cannot store the preference {} = {}: {}", key, value, e.what());
    return false;
  }
}

}  // namespace Mahjong
