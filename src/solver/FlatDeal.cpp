#include "solver/FlatDeal.h"

#include <algorithm>
#include <cstring>

#include "board/Config.h"
#include "board/Utils.h"
#include "solver/FlatBot.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong {

namespace {

// Places of the dealer's work list moved in one step.
constexpr int Chunk = 8;

}  // namespace

void FlatDealer::Build(const TileData* tiles, int count) {
  total = count;
  // As ShuffleUtils groups: a new group starts only at an even count, after a tile lying higher than the
  // current group index has been seen.
  std::array<std::vector<std::int16_t>, GroupCount> groups;
  int g = 0, n = 0;
  bool pending = false;
  for (int i = 0; i < count; ++i) {
    const TileData& d = tiles[i];
    pending = pending || g < d.gridL;
    if (n % 2 == 0 && pending && g + 1 < GroupCount) {
      ++g;
      pending = false;
    }
    if (ShuffleUtils::IsDealt(d)) {
      groups[size_t(g)].push_back(std::int16_t(i));
      ++n;
    }
  }
  grouped = n;
  members.clear();
  for (int k = 0; k < GroupCount; ++k) {
    groupAt[size_t(k)] = int(members.size());
    members.insert(members.end(), groups[size_t(k)].begin(), groups[size_t(k)].end());
  }
  groupAt[GroupCount] = int(members.size());
  // Each group is tested alone, as if it floated on its layers: a Classic board of its tiles only.
  for (int k = 0; k < GroupCount; ++k) {
    const int size = groupAt[size_t(k) + 1] - groupAt[size_t(k)];
    layouts[size_t(k)].Build(tiles, members.data() + groupAt[size_t(k)], size, Direction::Left,
                             PlayMode::Classic, Config::MaxWidth, Config::MaxHeight, Config::MaxLayer);
    boards[size_t(k)].Bind(layouts[size_t(k)]);
  }
  work.assign(size_t(Config::MaxTiles) + Chunk + 1, 0);
  // Deals without a skin draw from this many faces: their palette never reallocates.
  palette.reserve(size_t(Config::MaxTileType) + 1);
}

std::vector<std::int16_t> FlatDealer::GroupOf(int g) const {
  return {members.begin() + groupAt[size_t(g)], members.begin() + groupAt[size_t(g) + 1]};
}

void FlatDealer::Refill(int g) {
  const int first = groupAt[size_t(g)], size = groupAt[size_t(g) + 1] - first;
  std::memcpy(work.data(), members.data() + first, size_t(size) * sizeof(std::int16_t));
  head = 0;
  tail = size;
}

namespace {

// The work list's shifts, eight places a step: the lists are short, and a library call costs more than the
// move. A shorter rest is written place by place from a copy (the list has room for a chunk past its end);
// a plain loop would be turned back into the call.
void WriteFew(std::int16_t* to, const std::int16_t* from, int n) {
  switch (n) {
    case 7: to[6] = from[6]; [[fallthrough]];
    case 6: to[5] = from[5]; [[fallthrough]];
    case 5: to[4] = from[4]; [[fallthrough]];
    case 4: to[3] = from[3]; [[fallthrough]];
    case 3: to[2] = from[2]; [[fallthrough]];
    case 2: to[1] = from[1]; [[fallthrough]];
    case 1: to[0] = from[0]; [[fallthrough]];
    default: break;
  }
}

// Up: w[1 .. n] = w[0 .. n); each chunk is read before the one below it is written over it.
void ShiftUp(std::int16_t* w, int n) {
  std::int16_t chunk[Chunk];
  int i = n;
  for (; i >= Chunk; i -= Chunk) {
    std::memcpy(chunk, w + i - Chunk, sizeof chunk);
    std::memcpy(w + i - Chunk + 1, chunk, sizeof chunk);
  }
  std::memcpy(chunk, w, sizeof chunk);
  WriteFew(w + 1, chunk, i);
}

// Down: w[0 .. n) = w[1 .. n].
void ShiftDown(std::int16_t* w, int n) {
  std::int16_t chunk[Chunk];
  int i = 0;
  for (; i + Chunk <= n; i += Chunk) {
    std::memcpy(chunk, w + i + 1, sizeof chunk);
    std::memcpy(w + i, chunk, sizeof chunk);
  }
  std::memcpy(chunk, w + i + 1, sizeof chunk);
  WriteFew(w + i, chunk, n - i);
}

}  // namespace

template <bool Own, typename Next>
void FlatDealer::DealPairs(TileData* tiles, Next& next, int& remaining) {
  // A copy of the generator does not have to be written back after every draw.
  Random local = *rand;
  Random& random = Own ? local : *rand;
  std::int16_t* w = work.data();
  int h = head, t = tail, left = remaining;
  while (left > 0 && h != t) {
    // The first tile left and a uniformly chosen partner among the rest, the rest keeping their order.
    const int first = w[h++];
    const int face = next(random);
    tiles[first].type = face;
    left -= 2;
    const int rest = t - h;
    if (rest == 0) break;  // an odd group leaves its last tile without a partner; layouts never have one
    const int k = random.Next(rest);
    const int partner = w[h + k];
    // The shorter side moves up one place.
    if (k < rest - 1 - k) {
      ShiftUp(w + h, k);
      ++h;
    } else {
      ShiftDown(w + h + k, rest - 1 - k);
      --t;
    }
    tiles[partner].type = face;
  }
  head = h;
  tail = t;
  remaining = left;
  if (Own) *rand = local;
}

template <bool Own, typename Next>
void FlatDealer::Quick(TileData* tiles, Next next) {
  rand = &Utils::Rand();
  for (int g = 0; g < GroupCount; ++g) {
    Refill(g);
    int unbounded = 2 * Config::MaxTiles;
    DealPairs<Own>(tiles, next, unbounded);
  }
}

void FlatDealer::QuickDeal(TileData* tiles, int faces) {
  Quick<true>(tiles, [faces](Random& random) { return random.Next(faces); });
}

void FlatDealer::QuickDeal(TileData* tiles, const GetType& getType) {
  Quick<false>(tiles, [&getType](Random&) { return getType(); });
}

template <bool Own, typename Next, typename Reset>
void FlatDealer::Tested(FlatBot& bot, TileData* tiles, Next next, Reset reset) {
  auto nextGroup = [this](int from) {
    for (int k = from; k < GroupCount; ++k)
      if (groupAt[size_t(k) + 1] > groupAt[size_t(k)]) return k;
    return -1;
  };
  rand = &Utils::Rand();
  int remaining = grouped;
  int g = nextGroup(0);
  if (g < 0) return;
  Refill(g);
  int failures = 0;
  for (;;) {
    // A group is tested once it is dealt, unless the deal's count runs out first.
    DealPairs<Own>(tiles, next, remaining);
    if (remaining <= 0) break;
    FlatBoard& board = boards[size_t(g)];
    board.Reset(tiles, members.data() + groupAt[size_t(g)]);
    const int size = groupAt[size_t(g) + 1] - groupAt[size_t(g)];
    if (failures > ShuffleUtils::FailureBudget || bot.PlaySmart(board)) {
      g = nextGroup(g + 1);
      if (g < 0) break;
      Refill(g);
    } else {
      Refill(g);
      ++failures;
      remaining += size;
      reset(g);
    }
  }
}

void FlatDealer::TestedDeal(FlatBot& bot, TileData* tiles, int faces) {
  // A new palette on every call, drawn as ShuffleUtils draws it.
  palette.clear();
  palette.reserve(size_t(std::max(faces, 0)));
  for (int t = 0; t < faces; ++t) palette.push_back(t);
  while (int(palette.size()) > Config::MaxTileType)
    palette.erase(palette.begin() + Utils::Rand().Next(int(palette.size())));
  const int* drawn = palette.data();
  const int count = int(palette.size());
  Tested<true>(
      bot, tiles, [drawn, count](Random& random) { return drawn[random.Next(count)]; }, [](int) {});
}

void FlatDealer::TestedDeal(FlatBot& bot, TileData* tiles, const GetType& getType,
                            const ResetGetType& resetGetType) {
  Tested<false>(
      bot, tiles, [&getType](Random&) { return getType(); },
      [&resetGetType](int g) {
        if (resetGetType) resetGetType(g);
      });
}

}  // namespace Mahjong
