#include "solver/FlatDeal.h"

#include <algorithm>
#include <array>
#include <bit>

#include "board/Config.h"
#include "board/Utils.h"
#include "solver/FlatBot.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong {

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MAHJONG_DEPOSIT_BITS 1
// Early Zen cores deposit bits in microcode, slower than the portable count.
bool HasFastBits() {
  // Asked once, by the first dealer made (perhaps before main, or on any thread).
  static const bool fast = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi2") &&
           !__builtin_cpu_is("znver1") && !__builtin_cpu_is("znver2");
  }();
  return fast;
}
// The processor's deposit (pdep) of the bits of `from` into the set bits of w. Written out: a function of
// that target could not be inlined into the templates the portable deal shares, and this runs only once
// HasFastBits said so.
inline std::uint64_t DepositBits(std::uint64_t from, std::uint64_t w) {
  std::uint64_t bits;
  asm("pdep %[mask], %[from], %[to]" : [to] "=r"(bits) : [from] "r"(from), [mask] "rm"(w));
  return bits;
}
#else
bool HasFastBits() {
  return false;
}
#endif

// The set bit of rank r (0: the lowest) of w as a mask of it, r below the bits set.
inline std::uint64_t BitOfRank(std::uint64_t w, int r) {
  // The bytes' running counts, then the byte that holds it, then its bit within that byte.
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  std::uint64_t c = w - ((w >> 1) & 0x5555555555555555u);
  c = (c & 0x3333333333333333u) + ((c >> 2) & 0x3333333333333333u);
  c = ((c + (c >> 4)) & 0x0f0f0f0f0f0f0f0fu) * ones;
  // Bytes whose running count is at most r (their high bits): all bytes below the one wanted.
  const std::uint64_t below = ((std::uint64_t(r) * ones) | highs) - c;
  const int k = int((((below & highs) >> 7) * ones) >> 56);
  const int before = k == 0 ? 0 : int((c >> (8 * k - 8)) & 0xff);
  std::uint64_t byte = (w >> (8 * k)) & 0xff;
  for (int i = before; i < r; ++i) byte &= byte - 1;
  return (byte & (~byte + 1)) << (8 * k);
}

// The set bit of w whose rank is the place of pick's one bit: nothing when pick is 0 or w has fewer bits
// set. Fast: by the processor's deposit.
template <bool Fast>
[[gnu::always_inline]] inline std::uint64_t RankedBit(std::uint64_t pick, std::uint64_t w) {
#ifdef MAHJONG_DEPOSIT_BITS
  if constexpr (Fast) return DepositBits(pick, w);
#endif
  if (pick == 0) return 0;
  const int r = std::countr_zero(pick);
  return r < std::popcount(w) ? BitOfRank(w, r) : 0;
}

// Bit i - 64 at i in [64, 128), nothing elsewhere: a rank's bit in a word, or nothing when the rank lies
// below the word (i < 64) or above it (i >= 128), in one load, with no test.
constexpr auto RankBits = [] {
  std::array<std::uint64_t, 192> bits{};
  for (int i = 64; i < 128; ++i) bits[size_t(i)] = std::uint64_t(1) << (i - 64);
  return bits;
}();

// A tested or quick deal's pairs from the places left (set, `length` of them, a bit each in `words`
// words): `pairs` times the first place left and a uniformly drawn partner among the rest, then with
// single the first place left alone; faces from next, by place, into faceOf. The same draws and pairs as
// a list of the places that closes up behind each partner.
template <bool Fast, bool Own, typename Next>
[[gnu::always_inline]] inline void DealWords(std::uint64_t* set, int words, int length, int pairs,
                                             bool single, int* faceOf, Random& from, const Next& nextFace) {
  // Own: the draws come from nothing but this generator, so a copy of it may stay in registers; so may
  // a copy of what draws the faces (the faces written could otherwise be what it reads).
  Random local = from;
  Random& random = Own ? local : from;
  Next next = nextFace;
  if (words <= 2) {
    // In registers, and with no branch on where the partner lies (a coin toss to the processor): a pair
    // waits for little but the bits the pair before took. While the low word holds the first place, the
    // partner of rank r among all the places left (the first has rank 0) is the low word's bit of that
    // rank, or else the high word's of rank r less the low word's count: one of the two deposits finds it.
    std::uint64_t low = set[0], high = words > 1 ? set[1] : 0;
    const int end = length - 2 * pairs;
    for (; length > end && low != 0; length -= 2) {
      const int face = next(random);
      // 64 bits wide, as the bits are: no widening between the steps.
      const std::int64_t r = 1 + random.Next(length - 1);
      // The partner's rank in the high word: below 0 when it lies in the low word, where its rank is r
      // (which may pass 63 only when it does not).
      const std::int64_t above = r - std::popcount(low);
      const std::uint64_t a = low & (~low + 1);
      const std::uint64_t bLow = RankedBit<Fast>(RankBits[std::size_t(r + 64)], low);
      const std::uint64_t bHigh = RankedBit<Fast>(RankBits[std::size_t(above + 64)], high);
      low ^= a | bLow;
      high ^= bHigh;
      faceOf[std::size_t(std::countr_zero(a))] = face;
      faceOf[std::size_t(std::countr_zero(bLow | bHigh)) + (~std::uint64_t(above >> 63) & 64)] = face;
    }
    for (; length > end; length -= 2) {
      const int face = next(random);
      const int r = 1 + random.Next(length - 1);
      const std::uint64_t a = high & (~high + 1);
      const std::uint64_t b = RankedBit<Fast>(std::uint64_t(1) << r, high);
      high ^= a | b;
      faceOf[64 + std::countr_zero(a)] = face;
      faceOf[64 + std::countr_zero(b)] = face;
    }
    if (single) {
      std::uint64_t& word = low != 0 ? low : high;
      faceOf[(low != 0 ? 0 : 64) + std::countr_zero(word)] = next(random);
      word &= word - 1;
    }
    set[0] = low;
    if (words > 1) set[1] = high;
  } else {
    // Larger groups (more than one layer's tiles) walk the words.
    auto take = [set](int rank) {
      int w = 0;
      for (int c = std::popcount(set[0]); rank >= c; c = std::popcount(set[++w])) rank -= c;
      const std::uint64_t bit = RankedBit<Fast>(std::uint64_t(1) << rank, set[w]);
      set[w] ^= bit;
      return 64 * w + std::countr_zero(bit);
    };
    for (int pair = 0; pair < pairs; ++pair) {
      const int face = next(random);
      const int rank = random.Next(length - 1);
      length -= 2;
      faceOf[take(0)] = face;
      faceOf[take(rank)] = face;
    }
    if (single) faceOf[take(0)] = next(random);
  }
  if (Own) from = local;
}

template <bool Own, typename Next>
void DealPortable(std::uint64_t* set, int words, int length, int pairs, bool single, int* faceOf,
                  Random& random, const Next& next) {
  DealWords<false, Own>(set, words, length, pairs, single, faceOf, random, next);
}

#ifdef MAHJONG_DEPOSIT_BITS
template <bool Own, typename Next>
[[gnu::target("popcnt,bmi,bmi2")]] void DealDeposit(std::uint64_t* set, int words, int length, int pairs,
                                                    bool single, int* faceOf, Random& random,
                                                    const Next& next) {
  DealWords<true, Own>(set, words, length, pairs, single, faceOf, random, next);
}
#endif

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
    lines[size_t(k)].Build(layouts[size_t(k)]);
  }
  placeFaces.assign(size_t(FlatState::MaxSlots), 0);
}

FlatDealer::FlatDealer() : fastBits(HasFastBits()) {}

void FlatDealer::AllowFastBits(bool allowed) {
  fastBits = allowed && HasFastBits();
}

std::vector<std::int16_t> FlatDealer::GroupOf(int g) const {
  return {members.begin() + groupAt[size_t(g)], members.begin() + groupAt[size_t(g) + 1]};
}

void FlatDealer::Refill(int g) {
  const int first = groupAt[size_t(g)], size = groupAt[size_t(g) + 1] - first;
  left.fill(0);
  for (int p = 0; p < size; p += 64)
    left[size_t(p) >> 6] = ~std::uint64_t(0) >> (64 - std::min(size - p, 64));
  dealing = members.data() + first;
  dealingSize = size;
  placesLeft = size;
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

template <bool Own, typename Next>
void FlatDealer::DealPairs(Next& next, int& remaining) {
  Random& random = *rand;
  // A pair a round, while the count lasts; an odd group's last tile alone in a round of its own.
  const int length = placesLeft;
  const int rounds = std::min((std::max(remaining, 0) + 1) / 2, (length + 1) / 2);
  const int pairs = std::min(rounds, length / 2);
  const bool single = rounds > pairs;  // layouts never have one
  // The faces go by place only: the descriptions are written once the group is kept (Write).
  int* const faceOf = placeFaces.data();
  std::uint64_t* const set = left.data();
  const int words = (dealingSize + 63) >> 6;
#ifdef MAHJONG_DEPOSIT_BITS
  if (fastBits) {
    DealDeposit<Own>(set, words, length, pairs, single, faceOf, random, next);
  } else
#endif
  {
    DealPortable<Own>(set, words, length, pairs, single, faceOf, random, next);
  }
  placesLeft = length - 2 * pairs - single;
  remaining -= 2 * rounds;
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
  if (!bot.onMove)
    if (const int lined = lines[size_t(g)].Clears(placeFaces.data()); lined >= 0) return lined != 0;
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
  // A new palette on every call, drawn as ShuffleUtils draws it. Of no more faces than a palette takes,
  // it is all of them: nothing is drawn for it, and its face of index i is i, with no load to wait for.
  // The usual count is a constant to the draws, which then need one register less.
  if (faces == Config::MaxTileType) {
    Tested<true>(
        bot, tiles, [](Random& random) { return random.Next(Config::MaxTileType); }, [](int) {});
    return;
  }
  if (faces < Config::MaxTileType) {
    Tested<true>(
        bot, tiles, [faces](Random& random) { return random.Next(faces); }, [](int) {});
    return;
  }
  palette.clear();
  palette.reserve(size_t(faces));
  for (int t = 0; t < faces; ++t) palette.push_back(t);
  while (int(palette.size()) > Config::MaxTileType)
    palette.erase(palette.begin() + Utils::Rand().Next(int(palette.size())));
  const int* drawn = palette.data();
  Tested<true>(
      bot, tiles, [drawn](Random& random) { return drawn[random.Next(Config::MaxTileType)]; }, [](int) {});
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
