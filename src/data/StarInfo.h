#pragma once
// The star thresholds of one level, in seconds on the clock's scale.

namespace Mahjong {

struct StarInfo {
  StarInfo(float star1Point, float star2Point, float star3Point, float maxPoint)
      : star1Point(star1Point), star2Point(star2Point), star3Point(star3Point), maxPoint(maxPoint) {}

  const float star1Point;
  const float star2Point;
  const float star3Point;
  const float maxPoint;  // the clock's starting value, 100 % of the progress bar
};

}  // namespace Mahjong
