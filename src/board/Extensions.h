#pragma once
// The list shuffle and its generator.
#include <utility>

#include "engine/core/Random.h"

namespace Mahjong {

struct Extensions {
  // This thread's generator of the list shuffle.
  static Random& rng();

  // Fisher-Yates over the first length entries of an indexable list; entries beyond are untouched.
  template <typename List>
  static void Shuffle(List& list, int length) {
    Random& random = rng();
    while (length > 1) {
      const int k = random.Next(length);
      --length;
      using std::swap;
      swap(list[k], list[length]);
    }
  }
};

}  // namespace Mahjong
