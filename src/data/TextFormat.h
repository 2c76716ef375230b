#pragma once
// Fills the "{0}" and "{1}" placeholders of Config's path patterns ("Packs/{0}/{1}") with numbers.
#include <string>
#include <string_view>

namespace Mahjong {

inline std::string FormatPath(std::string_view pattern, int a, int b = 0) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
        (pattern[i + 1] == '0' || pattern[i + 1] == '1')) {
      out += std::to_string(pattern[i + 1] == '0' ? a : b);
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace Mahjong
