#include "solver/FlatDeal.h"

#include <algorithm>
#include <cstring>

#include "board/Config.h"
#include "board/Utils.h"
#include "solver/FlatBot.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong {

namespace {

// Bytes of the dealer's work list moved in one step: sixteen places of a group of up to 256 tiles, eight
// of a larger one.
constexpr int ChunkBytes = 16;
constexpr int BytePlaces = 256;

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
  tileFaces.resize(size_t(count));
  for (int i = 0; i < count; ++i) tileFaces[size_t(i)] = tiles[i].type;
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
  // The lists have room for the steps that run past their end.
  smallWork.assign(BytePlaces + 4 * ChunkBytes + 2, 0);
  work.assign(2 * size_t(Config::MaxTiles) + ChunkBytes + 1, 0);
  placeFaces.assign(size_t(Config::MaxTiles), 0);
  places.resize(size_t(Config::MaxTiles));
  for (int i = 0; i < Config::MaxTiles; ++i) places[size_t(i)] = std::int16_t(i);
  for (int i = 0; i < BytePlaces; ++i) smallPlaces[size_t(i)] = std::uint8_t(i);
  // Deals without a skin draw from this many faces: their palette never reallocates.
  palette.reserve(size_t(Config::MaxTileType) + 1);
}

std::vector<std::int16_t> FlatDealer::GroupOf(int g) const {
  return {members.begin() + groupAt[size_t(g)], members.begin() + groupAt[size_t(g) + 1]};
}

void FlatDealer::Refill(int g) {
  const int first = groupAt[size_t(g)], size = groupAt[size_t(g) + 1] - first;
  if (size <= BytePlaces)
    std::memcpy(smallWork.data(), smallPlaces.data(), size_t(size));
  else
    std::memcpy(work.data(), places.data(), size_t(size) * sizeof(std::int16_t));
  dealing = members.data() + first;
  dealingSize = size;
  head = 0;
  tail = size;
}

void FlatDealer::Write(TileData* tiles, int g) {
  const int size = groupAt[size_t(g) + 1] - groupAt[size_t(g)];
  const int* const faces = placeFaces.data();
  const std::int16_t* const tileOf = dealing;
  if (!tiles) {
    int* const to = tileFaces.data();
    for (int p = 0; p < size; ++p) to[tileOf[p]] = faces[p];
    return;
  }
  for (int p = 0; p < size; ++p) tiles[tileOf[p]].type = faces[p];
}

namespace {

// The work list closes up after the partner, a chunk a step: the lists are short, and a library call
// costs more than the move. Steps run on past the list's end, where nothing is kept (the list has room for
// it), as many as the whole list would take: so many steps for so long a list, the same from one pair to
// the next, is a loop the processor foresees, where the partner's place would be a coin toss. A list of
// bytes moves its first 64 places without a loop at all.
template <typename Place>
void ShiftDown(Place* w, int n) {
  constexpr int step = ChunkBytes / int(sizeof(Place));
  auto move = [w](int i) {
    unsigned char chunk[ChunkBytes];
    std::memcpy(chunk, w + i + 1, sizeof chunk);
    std::memcpy(w + i, chunk, sizeof chunk);
  };
  int i = 0;
  if constexpr (sizeof(Place) == 1) {
    move(0);
    move(16);
    move(32);
    move(48);
    i = 64;
  }
  for (; i < n; i += step) move(i);
}

}  // namespace

template <bool Own, typename Next>
void FlatDealer::DealPairs(Next& next, int& remaining) {
  if (dealingSize <= BytePlaces)
    DealPairs<Own>(smallWork.data(), next, remaining);
  else
    DealPairs<Own>(work.data(), next, remaining);
}

template <bool Own, typename Place, typename Next>
void FlatDealer::DealPairs(Place* const w, Next& next, int& remaining) {
  // A copy of the generator does not have to be written back after every draw.
  Random local = *rand;
  Random& random = Own ? local : *rand;
  // The faces go by place only: the descriptions are written once the group is kept (Write).
  int* const faceOf = placeFaces.data();
  Place* first = w + head;  // the list's first place
  Place* last = w + tail;   // past its last
  const int left = remaining;
  // A pair a round, while the count lasts; an odd group's last tile alone in a round of its own.
  const int length = int(last - first);
  const int rounds = std::min((std::max(left, 0) + 1) / 2, (length + 1) / 2);
  const int pairs = std::min(rounds, length / 2);
  for (int pair = 0; pair < pairs; ++pair) {
    // The first tile left and a uniformly chosen partner among the rest, the rest keeping their order.
    const int a = *first++;
    const int face = next(random);
    faceOf[a] = face;
    const int rest = int(last - first);
    Place* const at = first + random.Next(rest);
    const int b = *at;
    // The rest after the partner closes up behind it.
    ShiftDown(at, rest);
    --last;
    faceOf[b] = face;
  }
  if (rounds > pairs) faceOf[*first++] = next(random);  // layouts never have one
  head = int(first - w);
  tail = int(last - w);
  remaining = left - 2 * rounds;
  if (Own) *rand = local;
}

template <bool Own, typename Next>
void FlatDealer::Quick(TileData* tiles, Next next) {
  rand = &Utils::Rand();
  for (int g = 0; g < GroupCount; ++g) {
    Refill(g);
    int unbounded = 2 * Config::MaxTiles;
    DealPairs<Own>(next, unbounded);
    Write(tiles, g);
  }
}

void FlatDealer::QuickDeal(TileData* tiles, int faces) {
  Quick<true>(tiles, [faces](Random& random) { return random.Next(faces); });
}

void FlatDealer::QuickDeal(int faces) {
  QuickDeal(nullptr, faces);
}

void FlatDealer::QuickDeal(TileData* tiles, const GetType& getType) {
  Quick<false>(tiles, [&getType](Random&) { return getType(); });
}

bool FlatDealer::Passes(FlatBot& bot, int g) {
  FlatBoard& board = boards[size_t(g)];
  // Without a move reporter the smart play of a plain group reads nothing but its faces and freedom.
  if (bot.onMove || !board.ResetPlainFaces(placeFaces.data())) board.ResetFaces(placeFaces.data());
  return bot.Clears(board);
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
    DealPairs<Own>(next, remaining);
    if (remaining <= 0) {
      Write(tiles, g);
      break;
    }
    const int size = groupAt[size_t(g) + 1] - groupAt[size_t(g)];
    if (failures > ShuffleUtils::FailureBudget || Passes(bot, g)) {
      Write(tiles, g);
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
