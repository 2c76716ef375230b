#include "solver/FlatDeal.h"

#include <algorithm>
#include <cstring>

#include "board/Config.h"
#include "board/Utils.h"
#include "solver/FlatBot.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong {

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
  work.assign(size_t(Config::MaxTiles), 0);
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

template <typename Next>
void FlatDealer::DealPair(TileData* tiles, Next& next) {
  // The first tile left and a uniformly chosen partner among the rest, the rest keeping their order.
  const int first = work[size_t(head++)];
  const int t = next();
  tiles[first].type = t;
  const int left = tail - head;
  if (left == 0) return;  // an odd group leaves its last tile without a partner; layouts never have one
  const int k = rand->Next(left);
  std::int16_t* w = work.data() + head;
  const int partner = w[k];
  // The shorter side moves up one place.
  if (k < left - 1 - k) {
    std::memmove(w + 1, w, size_t(k) * sizeof(std::int16_t));
    ++head;
  } else {
    std::memmove(w + k, w + k + 1, size_t(left - 1 - k) * sizeof(std::int16_t));
    --tail;
  }
  tiles[partner].type = t;
}

template <typename Next>
void FlatDealer::Quick(TileData* tiles, Next next) {
  rand = &Utils::Rand();
  for (int g = 0; g < GroupCount; ++g) {
    Refill(g);
    while (head < tail) DealPair(tiles, next);
  }
}

void FlatDealer::QuickDeal(TileData* tiles, int faces) {
  Random& random = Utils::Rand();
  Quick(tiles, [faces, &random] { return random.Next(faces); });
}

void FlatDealer::QuickDeal(TileData* tiles, const GetType& getType) {
  Quick(tiles, getType);
}

template <typename Next, typename Reset>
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
  while (remaining > 0) {
    if (head == tail) {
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
    DealPair(tiles, next);
    remaining -= 2;
  }
}

void FlatDealer::TestedDeal(FlatBot& bot, TileData* tiles, int faces) {
  // A new palette on every call, drawn as ShuffleUtils draws it.
  palette.clear();
  palette.reserve(size_t(std::max(faces, 0)));
  for (int t = 0; t < faces; ++t) palette.push_back(t);
  while (int(palette.size()) > Config::MaxTileType)
    palette.erase(palette.begin() + Utils::Rand().Next(int(palette.size())));
  Random& random = Utils::Rand();
  Tested(
      bot, tiles, [this, &random] { return palette[size_t(random.Next(int(palette.size())))]; }, [](int) {});
}

void FlatDealer::TestedDeal(FlatBot& bot, TileData* tiles, const GetType& getType,
                            const ResetGetType& resetGetType) {
  Tested(bot, tiles, getType, [&resetGetType](int g) {
    if (resetGetType) resetGetType(g);
  });
}

}  // namespace Mahjong
