#pragma once
// The statistics of a win-rate test, and the roundings its reports use.
#include <climits>
#include <cmath>

namespace Mahjong {

struct TestInfo {
  int minTile = INT_MAX;
  int maxTile = INT_MIN;
  int totalTile = 0;  // tiles removed in won games
  int minMove = INT_MAX;
  int maxMove = INT_MIN;
  int totalMove = 0;  // moves of won games
  int totalWin = 0;

  void Init() { *this = TestInfo{}; }
  // One won game; totalWin is the caller's.
  void Add(int tileNb, int move) {
    if (tileNb < minTile) minTile = tileNb;
    if (tileNb > maxTile) maxTile = tileNb;
    totalTile += tileNb;
    if (move < minMove) minMove = move;
    if (move > maxMove) maxMove = move;
    totalMove += move;
  }
};

// The nearest integer, halves to even (43.5 gives 44, 42.5 gives 42).
inline int RoundHalfEven(double value) {
  const double r = std::round(value);
  if (std::fabs(value - std::trunc(value)) == 0.5) return int(2 * std::round(value / 2));
  return int(r);
}

// One decimal, halves to even, in single precision as the reports show it.
inline float RoundOneDecimal(float value) {
  if (!std::isfinite(value)) return value;
  const double scaled = double(value) * 10;
  const double r =
      std::fabs(scaled - std::trunc(scaled)) == 0.5 ? 2 * std::round(scaled / 2) : std::round(scaled);
  return float(r / 10);
}

// A batch file's rate in whole percent: the single-precision rate times 100, halves to even.
inline int WinRatePercent(int totalWin, int games) {
  return games > 0 ? RoundHalfEven(float(totalWin) / float(games) * 100.0f) : 0;
}

// The Collect re-test's rate in whole percent: truncated.
inline int TruncatedWinRatePercent(int totalWin, int games) {
  return games > 0 ? int(float(totalWin * 100) / float(games)) : 0;
}

}  // namespace Mahjong
