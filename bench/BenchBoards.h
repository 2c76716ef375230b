#pragma once
// Fixed boards for the benchmarks: a 144-tile level on four layers, faces dealt from a seed.
#include <vector>

#include "board/TileData.h"

namespace Mahjong::bench {

// 80 + 40 + 18 + 6 tiles; the top layer lies half over the tiles below. With rabbits, some tiles are
// rabbits (the suggestion search then counts objective neighbours).
std::vector<TileData> Board144(unsigned seed, bool rabbits = false);

}  // namespace Mahjong::bench
