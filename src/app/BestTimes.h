#pragma once
// Best times of levels in the preferences, as the seconds left on the clock (more is better): under
// "<pack>_<level>" for a pack level and "Daily<Month>_<dd>_<yyyy>" for the day of a daily level.
#include <string>

#include "data/PlayInfo.h"

namespace Mahjong {

struct BestTimes {
  static std::string Key(const ResultInfo& result);
  struct Outcome {
    float best;  // the best after this result
    bool isNew;  // this result is the new best
  };
  // Stores the result's time when it beats the stored best (an absent best reads 0).
  static Outcome Save(const ResultInfo& result);
};

}  // namespace Mahjong
