#pragma once
// A small, fast pseudo-random generator with unbiased integer draws.
// Each thread has its own instances (see Utils::Rand and Extensions::rng), seeded from the system
// unless a tool seeds them for a reproducible run.
#include <cstdint>

namespace Mahjong {

class Random {
 public:
  Random();  // seeded from the system
  explicit Random(std::uint64_t seed);

  void Seed(std::uint64_t seed);

  // Uniform in [0, n); 0 when n <= 1.
  int Next(int n);
  // Uniform in [a, b); a when b <= a.
  int Next(int a, int b);
  // Uniform 64-bit value.
  std::uint64_t NextUInt64();
  // Uniform in [0, 1).
  double NextDouble();

 private:
  std::uint64_t s[4];
};

}  // namespace Mahjong
