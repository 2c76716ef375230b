#include "engine/core/Random.h"

#include <random>

namespace Mahjong {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

Random::Random() {
  std::random_device device;
  Seed((std::uint64_t(device()) << 32) ^ device());
}

Random::Random(std::uint64_t seed) {
  Seed(seed);
}

void Random::Seed(std::uint64_t seed) {
  for (auto& word : s) word = SplitMix64(seed);
}

// xoshiro256++
std::uint64_t Random::NextUInt64() {
  const std::uint64_t result = Rotl(s[0] + s[3], 23) + s[0];
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

// Lemire's multiply-and-reject: exact uniformity without a division in the common case.
int Random::Next(int n) {
  if (n <= 1) return 0;
  const std::uint32_t range = static_cast<std::uint32_t>(n);
  std::uint64_t m = std::uint64_t(std::uint32_t(NextUInt64() >> 32)) * range;
  std::uint32_t low = std::uint32_t(m);
  if (low < range) {
    const std::uint32_t threshold = std::uint32_t(-range) % range;
    while (low < threshold) {
      m = std::uint64_t(std::uint32_t(NextUInt64() >> 32)) * range;
      low = std::uint32_t(m);
    }
  }
  return static_cast<int>(m >> 32);
}

int Random::Next(int a, int b) {
  return b <= a ? a : a + Next(b - a);
}

double Random::NextDouble() {
  return double(NextUInt64() >> 11) * 0x1.0p-53;
}

}  // namespace Mahjong
