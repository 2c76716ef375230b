// Star tables: any text and line number gives three numbers or a clear error, never a crash.
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "FuzzCheck.h"
#include "data/DataUtils.h"

using namespace Mahjong;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int line = data[0] % 8;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const auto c = DataUtils::LoadStar(text, line, "fuzz");
    const StarInfo star = DataUtils::MakeStarInfo(c, 100);
    FUZZ_CHECK(star.star1Point == 0);
  } catch (const std::runtime_error&) {
  }
  float value = 0;
  if (DataUtils::ParseInvariantFloat(text, value)) FUZZ_CHECK(!std::isnan(value));
  return 0;
}
