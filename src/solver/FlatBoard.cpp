#include "solver/FlatBoard.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#include "board/Extensions.h"
#include "board/TileFit.h"
#include "board/TileUtils.h"

namespace Mahjong {

namespace {

constexpr int NoSlot = -1;

bool IsWrapped(std::int8_t b) {
  return b == std::int8_t(BlockerType::NormalWrap) || b == std::int8_t(BlockerType::UpgradedWrap);
}

bool IsSpecial(const TileData& d) {
  return d.objectiveType != ObjectiveType::None || d.blockerType != BlockerType::None ||
         d.powerupType != PowerupType::None;
}

// The side rule of Tile::CheckBlock for a tile nothing lies on.
bool SidesBlock(const FlatSlot& slot) {
  constexpr std::uint32_t left = 15u << FlatSlot::LeftShift, right = 15u << FlatSlot::RightShift;
  constexpr std::uint32_t sides = left | right | 15u << FlatSlot::TopShift | 15u << FlatSlot::BottomShift;
  const std::uint32_t c = slot.counters;
  if (slot.blocker == std::int8_t(BlockerType::NormalWrap)) return (c & (left | right)) != 0;
  if (slot.blocker == std::int8_t(BlockerType::UpgradedWrap)) return (c & sides) != 0;
  return (c & left) != 0 && (c & right) != 0;
}

// The nodes of Tile::GetRelatedNodes (blockOnly false) of a tile, in its order, as grid coordinates; nodes
// outside the board are kept, as they hold no tile.
template <typename Out>
void RelatedNodes(const TileData& d, Out out) {
  const int x = d.gridX, y = d.gridY, w = d.width, h = d.height;
  if (w == 2 && h == 2) {
    out(x - 1, y), out(x, y - 1), out(x + 1, y - 1), out(x + 2, y);
    out(x - 1, y + 1), out(x, y + 2), out(x + 1, y + 2), out(x + 2, y + 1);
  } else if (w == 4 && h == 4) {
    out(x - 1, y);
    for (int c = 0; c < 4; ++c) out(x + c, y - 1);
    for (int r = 0; r < 3; ++r) out(x + 4, y + r);
    out(x - 1, y + 3);
    out(x, y + 4);
    out(x - 1, y + 1), out(x - 1, y + 2);
    out(x + 3, y + 4);
    out(x + 4, y + 3);
    out(x + 1, y + 4), out(x + 2, y + 4);
  } else {
    for (int r = 0; r < h; ++r) out(x - 1, y + r), out(x + w, y + r);
    for (int c = 0; c < w; ++c) out(x + c, y - 1), out(x + c, y + h);
  }
}

}  // namespace

// Layout

void FlatLayout::Build(const TileData* source, int length, Direction side, PlayMode playMode, int boardWidth,
                       int boardHeight, int boardLayers) {
  std::vector<std::int16_t> all(static_cast<size_t>(std::max(length, 0)));
  for (int i = 0; i < length; ++i) all[size_t(i)] = std::int16_t(i);
  Build(source, all.data(), length, side, playMode, boardWidth, boardHeight, boardLayers);
}

void FlatLayout::Build(const TileData* source, const std::int16_t* indexes, int length, Direction side,
                       PlayMode playMode, int W, int H, int L) {
  // As TileController::CreateTiles: the count of the largest board, then each tile in turn (a list longer
  // than a flat board holds has two tiles on one node).
  if (length > Config::MaxTiles)
    throw std::invalid_argument("a board holds at most " + std::to_string(Config::MaxTiles) + " tiles, not " +
                                std::to_string(length));
  length = std::max(length, 0);
  tiles.resize(size_t(length));
  for (int s = 0; s < length; ++s) tiles[size_t(s)] = source[indexes[s]];
  fenceDir = side;
  mode = playMode;

  // Which slot covers each node on each layer (one layer above the board reads as empty).
  const int layers = L + 1;
  std::vector<std::int16_t> occupant(size_t(W * H * layers), std::int16_t(NoSlot));
  auto at = [&](int x, int y, int l) -> int {
    if (x < 0 || y < 0 || x >= W || y >= H || l < 0 || l >= layers) return NoSlot;
    return occupant[size_t((l * H + y) * W + x)];
  };
  for (int s = 0; s < length; ++s) {
    const TileData& d = tiles[size_t(s)];
    const int own = LayersOf(d.objectiveType);
    CheckTileFitsBoard(d, indexes[s], W, H, L);
    for (int l = d.gridL; l < d.gridL + own; ++l)
      for (int y = d.gridY; y < d.gridY + d.height; ++y)
        for (int x = d.gridX; x < d.gridX + d.width; ++x) {
          std::int16_t& o = occupant[size_t((l * H + y) * W + x)];
          if (o != NoSlot)
            throw std::invalid_argument("tile " + std::to_string(indexes[s]) + " (" + d.Log() +
                                        ") lies on another tile");
          o = std::int16_t(s);
        }
  }
  if (length > FlatState::MaxSlots)
    throw std::logic_error("more tiles than the board's nodes hold: " + std::to_string(length));

  flips.clear();
  fence = NoSlot;
  anyKinds = false;
  start = FlatState{};
  start.count = length;
  start.tilesLeft = length;
  start.fenceOpen = true;
  // Per slot, its removal's steps: first the tiles collected, in the rules' order, then the others whose
  // counters it is in.
  std::vector<std::vector<Step>> stepsOf(static_cast<size_t>(length));
  auto stepFor = [&](int owner, int t) -> Step& {
    auto& list = stepsOf[size_t(owner)];
    for (Step& e : list)
      if (e.slot == t) return e;
    list.push_back({std::int16_t(t), Step::No, 0});
    return list.back();
  };
  for (int s = 0; s < length; ++s) {
    const TileData& d = tiles[size_t(s)];
    const int l = d.gridL;
    RelatedNodes(d, [&](int nx, int ny) {
      const int t = at(nx, ny, l);
      if (t != NoSlot) stepFor(s, t).collect = std::max(stepFor(s, t).collect, Step::Beside);
    });
    if (l > 0)
      for (int r = 0; r < d.height; ++r)
        for (int c = 0; c < d.width; ++c) {
          const int t = at(d.gridX + c, d.gridY + r, l - 1);
          if (t == NoSlot) continue;
          Step& e = stepFor(s, t);
          if (e.collect == Step::No) e.collect = Step::Beneath;
        }
  }
  for (int s = 0; s < length; ++s) {
    const TileData& d = tiles[size_t(s)];
    const int x = d.gridX, y = d.gridY, w = d.width, h = d.height, l = d.gridL;
    FlatSlot& slot = start.slots[size_t(s)];
    // Counters: the distinct tiles on each set of nodes; each of them holds a step of this slot.
    auto count = [&](int shift, auto&& nodes) {
      std::vector<int> seen;
      nodes([&](int nx, int ny, int nl) {
        const int t = at(nx, ny, nl);
        if (t != NoSlot && std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
      });
      if (seen.size() > 15) throw std::logic_error("a tile with more than 15 tiles on one side");
      slot.counters |= std::uint32_t(seen.size()) << shift;
      for (const int t : seen) stepFor(t, s).delta |= std::uint32_t(1) << shift;
    };
    const int aboveLayer = l + LayersOf(d.objectiveType);
    count(FlatSlot::AboveShift, [&](auto&& out) {
      for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) out(x + c, y + r, aboveLayer);
    });
    count(FlatSlot::LeftShift, [&](auto&& out) {
      for (int r = 0; r < h; ++r) out(x - 1, y + r, l);
    });
    count(FlatSlot::RightShift, [&](auto&& out) {
      for (int r = 0; r < h; ++r) out(x + w, y + r, l);
    });
    // Only the strong wrap and the fence's door look at the top and bottom rows: no other tile keeps them.
    if (d.blockerType == BlockerType::UpgradedWrap || d.objectiveType == ObjectiveType::FenceTile) {
      count(FlatSlot::TopShift, [&](auto&& out) {
        for (int c = 0; c < w; ++c) out(x + c, y + h, l);
      });
      count(FlatSlot::BottomShift, [&](auto&& out) {
        for (int c = 0; c < w; ++c) out(x + c, y - 1, l);
      });
    }

    slot.objective = std::int8_t(d.objectiveType);
    slot.blocker = std::int8_t(d.blockerType);
    slot.powerup = std::int8_t(d.powerupType);
    slot.face = d.type;
    slot.flags = FlatSlot::Present | (d.isUp ? FlatSlot::Up : 0) | (IsSpecial(d) ? FlatSlot::Special : 0);
    anyKinds = anyKinds || IsSpecial(d);
    if (d.blockerType == BlockerType::Flip) flips.push_back(std::int16_t(s));
    if (d.objectiveType == ObjectiveType::FenceTile) {
      fence = s;
      start.fenceOpen = false;
    } else if (d.objectiveType != ObjectiveType::None) {
      ++start.objectives;
    }
  }
  merged = true;
  for (int s = 0; s < length; ++s)
    if (tiles[size_t(s)].objectiveType != ObjectiveType::FenceTile)
      for (const Step& e : stepsOf[size_t(s)]) merged = merged && (e.delta == 0 || e.collect != Step::No);
  stepsAt.assign(size_t(length) + 1, 0);
  countingAt.assign(size_t(length) + 1, 0);
  steps.clear();
  counting.clear();
  for (int s = 0; s < length; ++s) {
    // Collected tiles keep the rules' order (beside, then beneath); the others follow.
    auto& list = stepsOf[size_t(s)];
    std::stable_partition(list.begin(), list.end(), [](const Step& e) { return e.collect == Step::Beside; });
    std::stable_partition(list.begin(), list.end(), [](const Step& e) { return e.collect != Step::No; });
    steps.insert(steps.end(), list.begin(), list.end());
    stepsAt[size_t(s) + 1] = int(steps.size());
    for (const Step& e : list)
      if (e.delta != 0) counting.push_back(e);
    countingAt[size_t(s) + 1] = int(counting.size());
  }
  BuildPlainSteps();

  // As a build: every tile checked (the wraps by their own rule, nothing unwrapped), then every free Flip
  // tile turned over.
  for (int s = 0; s < length; ++s) {
    FlatSlot& slot = start.slots[size_t(s)];
    if (slot.Above() > 0 || SidesBlock(slot)) slot.flags |= FlatSlot::Blocked;
  }
  for (const std::int16_t s : flips) {
    FlatSlot& slot = start.slots[size_t(s)];
    if (!slot.Has(FlatSlot::Blocked)) slot.flags ^= FlatSlot::Up;
  }
  start.smallFaces = true;
  for (int s = 0; s < length; ++s) {
    const FlatSlot& slot = start.slots[size_t(s)];
    const bool choosable = !slot.Has(FlatSlot::Blocked) && slot.Has(FlatSlot::Up);
    start.choosable[size_t(s) >> 6] |= std::uint64_t(choosable) << (s & 63);
    start.special[size_t(s) >> 6] |= std::uint64_t(slot.Has(FlatSlot::Special)) << (s & 63);
    start.smallFaces = start.smallFaces && static_cast<unsigned>(slot.face) < 64u;
  }
}

void FlatLayout::BuildPlainSteps() {
  plainWidth = 0;
  plainSteps.clear();
  plainExtra.clear();
  plainSpans.clear();
  plainCounters.clear();
  if (anyKinds || !merged) return;
  const int length = start.count;
  for (int s = 0; s < length; ++s) plainCounters.push_back(std::uint16_t(start.slots[size_t(s)].counters));
  auto stepsOf = [this](int s) { return countingAt[size_t(s) + 1] - countingAt[size_t(s)]; };
  // A padding step costs about what a loop's miscounted end costs an eighth of the time.
  auto cost = [&](int width) {
    long total = long(width) * 8 * length;
    for (int s = 0; s < length; ++s) total += stepsOf(s) > width ? 64 + 8 * (stepsOf(s) - width) : 0;
    return total;
  };
  int most = 0;
  for (int s = 0; s < length; ++s) most = std::max(most, stepsOf(s));
  for (int width = 1; width <= most; ++width)
    if (cost(width) < cost(plainWidth)) plainWidth = width;
  plainSteps.reserve(size_t(plainWidth) * size_t(length));
  plainSpans.reserve(size_t(length));
  for (int s = 0; s < length; ++s) {
    const int first = countingAt[size_t(s)], n = stepsOf(s);
    if (n - plainWidth > 255) throw std::logic_error("a tile whose removal counts for more than 255 others");
    plainSpans.push_back(std::uint32_t(plainExtra.size()) << 8 | std::uint32_t(std::max(n - plainWidth, 0)));
    for (int k = 0; k < std::max(n, plainWidth); ++k) {
      const PlainStep step = k < n ? PlainStep{counting[size_t(first + k)].slot,
                                               std::uint16_t(counting[size_t(first + k)].delta)}
                                   : PlainStep{std::int16_t(s), 0};
      (k < plainWidth ? plainSteps : plainExtra).push_back(step);
    }
  }
}

size_t FlatLayout::GeometryBytes() const {
  return tiles.capacity() * sizeof(TileData) +
         (stepsAt.capacity() + countingAt.capacity() + plainSpans.capacity()) * sizeof(int) +
         (steps.capacity() + counting.capacity()) * sizeof(Step) +
         (plainSteps.capacity() + plainExtra.capacity()) * sizeof(PlainStep) +
         plainCounters.capacity() * sizeof(std::uint16_t) + flips.capacity() * sizeof(std::int16_t);
}

// Board

FlatBoard::FlatBoard() {
  top.fill({NoTop, NoTop});
  plainFirst.fill(PlainNone);
}

void FlatBoard::Bind(const FlatLayout& l) {
  layout = &l;
  Reset();
}

void FlatBoard::Reset() {
  Load(layout->Start());
}

// The faces, then the quick choice's masks from the choosable slots (in slot order, so that the second of
// a face is seen as such).
template <typename FaceOf>
void FlatBoard::Rank(FaceOf faceOf) {
  const int n = state.count;
  FlatSlot* slots = state.slots.data();
  unsigned all = 0;  // every face in [0, 64) when the faces' bits together stay below 64
  // The plain play's bytes in the same pass: unread when the board turns out not to be plain.
  std::uint8_t* const bytes = faceBytes.data();
  for (int s = 0; s < n; ++s) {
    const int f = faceOf(s);
    slots[s].face = f;
    bytes[s] = std::uint8_t(f);
    all |= static_cast<unsigned>(f);
  }
  state.smallFaces = all < 64u;
  if (Plain()) {
    // The plain play scans the choosable bits: no tables to keep but the faces.
    derived = true;
    tracked = false;
    return;
  }
  for (std::uint64_t used = facesInUse; used; used &= used - 1) {
    const int f = std::countr_zero(used);
    std::uint64_t* m = FaceBits(f);
    for (int w = 0; w < words; ++w) m[w] = 0;
    top[size_t(f)] = {NoTop, NoTop};
  }
  for (int w = 0; w < words; ++w) second[size_t(w)] = 0;
  words = (n + 63) >> 6;
  const bool small = all < 64u;
  std::uint64_t used = 0;
  if (small)
    for (int w = 0; w < words; ++w)
      for (std::uint64_t bits = state.choosable[size_t(w)]; bits; bits &= bits - 1) {
        const int s = w * 64 + std::countr_zero(bits);
        const int f = slots[s].face;
        used |= std::uint64_t(1) << f;
        FaceBits(f)[w] |= bits & -bits;
        std::array<std::int16_t, 2>& t = top[size_t(f)];
        if (t[0] == NoTop) {
          t[0] = std::int16_t(s);
        } else if (t[1] == NoTop) {
          t[1] = std::int16_t(s);
          SetBit(second, s, true);
        }
      }
  facesInUse = used;
  state.smallFaces = small;
  derived = true;
  tracked = small;
}

template <typename FaceOf>
void FlatBoard::ResetWith(FaceOf faceOf) {
  Copy(layout->Start());
  Rank(faceOf);
}

void FlatBoard::Reset(const TileData* tiles) {
  ResetWith([tiles](int s) { return tiles[s].type; });
}

void FlatBoard::Reset(const TileData* tiles, const std::int16_t* indexes) {
  ResetWith([tiles, indexes](int s) { return tiles[indexes[s]].type; });
}

void FlatBoard::ResetFaces(const int* faces) {
  ResetWith([faces](int s) { return faces[s]; });
}

bool FlatBoard::ResetPlainFaces(const int* faces) {
  if (layout->AnyKinds() || !layout->Merged() || layout->Mode() != PlayMode::Classic) return false;
  // One pass the compilers turn into vector code: no slot record is written.
  const int n = layout->Start().count;
  std::uint8_t* const bytes = faceBytes.data();
  unsigned all = 0;
  for (int s = 0; s < n; ++s) {
    const int f = faces[s];
    all |= static_cast<unsigned>(f);
    bytes[s] = std::uint8_t(f);
  }
  if (all >= 64u) return false;
  Copy(layout->Start());
  state.smallFaces = true;
  derived = true;
  tracked = false;
  return true;
}

void FlatBoard::Save(FlatState& to) const {
  std::memcpy(static_cast<void*>(&to), &state, offsetof(FlatState, slots));
  std::memcpy(static_cast<void*>(to.slots.data()), state.slots.data(),
              size_t(state.count) * sizeof(FlatSlot));
}

void FlatBoard::Copy(const FlatState& from) {
  destroyedCount = 0;
  std::memcpy(static_cast<void*>(&state), &from, offsetof(FlatState, slots));
  std::memcpy(static_cast<void*>(state.slots.data()), from.slots.data(),
              size_t(from.count) * sizeof(FlatSlot));
}

void FlatBoard::Load(const FlatState& from) {
  Copy(from);
  Forget();
}

namespace {

// The plain play's steps in its loop, whatever the compiler thinks of the loop's size.
#define MAHJONG_INLINE __attribute__((always_inline))

// Whether a plain tile with these counters (above, left and right: a plain layout keeps no others) is
// free: nothing on it, and one side clear. One load instead of three tests.
constexpr int PlainCounterValues = 1 << FlatSlot::TopShift;
struct FreeTable {
  std::array<bool, PlainCounterValues> free{};
  constexpr FreeTable() {
    for (int c = 0; c < PlainCounterValues; ++c)
      free[size_t(c)] =
          (c & 15) == 0 && ((c >> FlatSlot::LeftShift & 15) == 0 || (c >> FlatSlot::RightShift & 15) == 0);
  }
};
constexpr FreeTable Frees;

}  // namespace

bool FlatBoard::PlaySmartPlain() {
  return PlainPlay<true>();
}

bool FlatBoard::ClearsPlain() {
  // From the start only: the play keeps nothing but what it needs.
  if (state.tilesLeft != state.count) return PlainPlay<true>();
  return PlainPlay<false>();
}

template <bool Full>
bool FlatBoard::PlainPlay() {
  if (layout->PlainExtraSteps() > 0) return PlainPlay<Full, true>();
  return PlainPlay<Full, false>();
}

template <bool Full, bool Extra>
bool FlatBoard::PlainPlay() {
  switch (layout->PlainWidth()) {
    case 1:
      return PlainPlay<1, Full, Extra>();
    case 2:
      return PlainPlay<2, Full, Extra>();
    case 3:
      return PlainPlay<3, Full, Extra>();
    case 4:
      return PlainPlay<4, Full, Extra>();
    default:
      return PlainPlay<0, Full, Extra>();
  }
}

template <int Width, bool Full, bool Extra>
bool FlatBoard::PlainPlay() {
  const unsigned words = unsigned(state.count + 63) >> 6;
  // The smart move: in slot order the first choosable tile whose face was seen already, with the first
  // of its face. Kept as the lowest choosable tile of each face and how many it has, and as one mask of
  // the choosable tiles that are not the lowest of their face: its lowest bit is the move's first tile
  // (the second of its face), and the pair is it and its face's lowest. A tile that joins a face only
  // adds to that mask (either it or the face's lowest so far is no longer the lowest); a pair that leaves
  // takes that mask's lowest bit and, if its face has a third, that one, the lowest now: the first of
  // the face in the mask. The tables are the board's own arrays, each a fixed offset from the board, so
  // that one register reaches them all; what lies outside (the layout's steps) is read into locals once:
  // a byte written (the flags) could be anything to the compiler, which would read it again after it.
  auto& slots = state.slots;
  auto& choosable = state.choosable;
  auto& later = plainLater;
  auto& count = plainCount;
  auto& first = plainFirst;
  const auto& faceOf = faceBytes;
  auto& counters = plainCounters;
  const int width = Width ? Width : layout->PlainWidth();
  const FlatLayout::PlainStep* const steps = layout->PlainSteps();
  const FlatLayout::PlainStep* const extra = layout->PlainExtra();
  const std::uint32_t* const spans = layout->PlainSpans();
  auto bit = [](unsigned s) MAHJONG_INLINE { return std::uint64_t(1) << (s & 63); };
  auto join = [&](unsigned s) MAHJONG_INLINE {
    const unsigned f = faceOf[s];
    ++count[f];
    const unsigned was = unsigned(first[f]);
    const unsigned low = s < was ? s : was, high = s < was ? was : s;
    first[f] = std::int16_t(low);
    later[high >> 6] |= bit(high);
  };
  for (unsigned w = 0; w < words; ++w)
    for (std::uint64_t bits = choosable[w]; bits; bits &= bits - 1)
      join(w * 64 + unsigned(std::countr_zero(bits)));
  int tilesLeft = state.tilesLeft;
  // The counters in one array of their own: from the start, the layout's, as no tile has left yet.
  const int n = state.count;
  if (tilesLeft == n)
    std::memcpy(counters.data(), layout->PlainCounters(), size_t(n) * sizeof(std::uint16_t));
  else
    for (int s = 0; s < n; ++s) counters[size_t(s)] = std::uint16_t(slots[size_t(s)].counters);
  // A removed tile's counters taken off the tiles they count for. Tiles only leave, so a tile's freedom
  // changes once, from blocked to free: the tiles the counters free are the ones to check again, and none
  // of them is leaving (those were free already). Whether a step frees its tile is a coin toss on a
  // board nobody played before: the play for the answer only notes the tiles its steps free, without a
  // branch, and joins them after the move's steps (the order of joins does not matter). The whole play,
  // as often played on the same board again, keeps the branch, which the processor then learns.
  auto& freed = plainFreed;
  unsigned freedCount = 0;
  auto step = [&](const FlatLayout::PlainStep& e) MAHJONG_INLINE {
    const unsigned u = unsigned(e.slot);
    const unsigned c = counters[u], now = c - e.delta;
    counters[u] = std::uint16_t(now);
    if (!Full) {
      freed[freedCount] = std::int16_t(u);
      freedCount += unsigned(Frees.free[now] > Frees.free[c]);
    } else if (Frees.free[now] > Frees.free[c]) {
      FlatSlot& t = slots[u];
      const std::uint8_t f = t.flags;
      t.flags = std::uint8_t(f & ~FlatSlot::Blocked);
      if (f & FlatSlot::Up) join(u);
    }
  };
  auto lift = [&](unsigned s) MAHJONG_INLINE {
    const FlatLayout::PlainStep* const own = steps + s * unsigned(width);
    for (int k = 0; k < width; ++k) step(own[k]);
    if (!Extra) return;
    if (const std::uint32_t span = spans[s]; span & 255) [[unlikely]]
      for (std::uint32_t k = span >> 8; k < (span >> 8) + (span & 255); ++k) step(extra[k]);
  };
  for (;;) {
    unsigned w = 0;
    while (w < words && later[w] == 0) ++w;
    if (w == words) break;
    const std::uint64_t lw = later[w];
    later[w] = lw & (lw - 1);
    const unsigned a = w * 64 + unsigned(__builtin_ctzll(lw));
    const unsigned f = faceOf[a];
    const unsigned b = unsigned(first[f]);
    const unsigned others = count[f] - 2u;
    count[f] = std::uint16_t(others);
    unsigned c = unsigned(PlainNone);
    if (others != 0) [[unlikely]] {
      // The face's third: its first tile in the mask, past a.
      for (unsigned v = w; v < words && c == unsigned(PlainNone); ++v)
        for (std::uint64_t bits = later[v]; bits; bits &= bits - 1)
          if (const unsigned s = v * 64 + unsigned(__builtin_ctzll(bits)); faceOf[s] == f) {
            c = s;
            later[v] &= ~bit(s);
            break;
          }
    }
    first[f] = std::int16_t(c);
    if (Full) {
      // A choosable tile is present and not marked: one flip marks it and takes it off.
      constexpr std::uint8_t gone = FlatSlot::Present | FlatSlot::Marked;
      slots[a].flags ^= gone;
      slots[b].flags ^= gone;
    }
    lift(a);
    lift(b);
    if (!Full) {
      for (unsigned k = 0; k < freedCount; ++k)
        if (const unsigned u = unsigned(freed[k]); slots[u].flags & FlatSlot::Up) join(u);
      freedCount = 0;
    }
    tilesLeft -= 2;
  }
  state.tilesLeft = tilesLeft;
  later[FlatState::Words] = 0;
  if (Full) {
    for (int s = 0; s < n; ++s) slots[size_t(s)].counters = counters[size_t(s)];
    // The choosable tiles are the tables' own, kept only here: the play stops when no face has two, so
    // they are the faces' lowest.
    for (unsigned w = 0; w < words; ++w) choosable[w] = 0;
    if (tilesLeft != 0)
      for (const std::int16_t low : first)
        if (low != PlainNone) choosable[size_t(low) >> 6] |= bit(unsigned(low));
  }
  if (tilesLeft == 0) return true;
  // Stuck: every face's count and lowest back to none for the next play.
  plainCount.fill(0);
  plainFirst.fill(PlainNone);
  return false;
}

void FlatBoard::Retop(int f) {
  const std::uint64_t* m = FaceBits(f);
  std::array<std::int16_t, 2>& t = top[size_t(f)];
  const int before = t[1];
  t = {NoTop, NoTop};
  int found = 0;
  for (int w = 0; w < words && found < 2; ++w)
    for (std::uint64_t bits = m[w]; bits && found < 2; bits &= bits - 1)
      t[size_t(found++)] = std::int16_t(w * 64 + std::countr_zero(bits));
  if (before != t[1]) MoveSecond(before, t[1]);
}

void FlatBoard::Derive() {
  Rank([this](int s) { return state.slots[size_t(s)].face; });
}

bool FlatBoard::CanMatch(int a, int b) const {
  const FlatSlot& x = Slot(a);
  const FlatSlot& y = Slot(b);
  if (!x.Has(FlatSlot::Up)) return false;
  if (x.powerup != -1 || y.powerup != -1) return false;
  const auto ostrich = std::int8_t(ObjectiveType::OstrichTile);
  if (layout->Fence() >= 0 && (x.objective == ostrich || y.objective == ostrich)) return false;
  const auto frozen = std::int8_t(BlockerType::Frozen);
  if (x.blocker == frozen || y.blocker == frozen) return x.blocker == frozen && y.blocker == frozen;
  auto special = [](std::int8_t o) {
    return o != std::int8_t(ObjectiveType::None) && o != std::int8_t(ObjectiveType::CharmeleonTile);
  };
  if (special(x.objective) || special(y.objective))
    return x.objective == y.objective && TileUtils::IsSpecifiedType(x.Objective());
  return x.face == y.face;
}

void FlatBoard::UpdateChoosable(int s) {
  const std::uint8_t f = Slot(s).flags;
  constexpr std::uint8_t mask = FlatSlot::Present | FlatSlot::Blocked | FlatSlot::Up | FlatSlot::Marked;
  SetChoosable(s, (f & mask) == (FlatSlot::Present | FlatSlot::Up));
}

void FlatBoard::UpdateSpecial(int s) {
  FlatSlot& slot = At(s);
  const bool special = slot.objective != -1 || slot.blocker != -1 || slot.powerup != -1;
  slot.flags = std::uint8_t(special ? slot.flags | FlatSlot::Special : slot.flags & ~FlatSlot::Special);
  SetBit(state.special, s, special);
}

void FlatBoard::Add(int s) {
  const FlatSlot& slot = Slot(s);
  if ((slot.flags & (FlatSlot::Present | FlatSlot::Marked)) != FlatSlot::Present ||
      stamp[size_t(s)] == removal)
    return;
  stamp[size_t(s)] = removal;
  affected[size_t(affectedCount++)] = std::int16_t(s);
}

void FlatBoard::Lift(int s) {
  for (const FlatLayout::Step& e : layout->StepsOf(s)) At(e.slot).counters -= e.delta;
  FlatSlot& slot = At(s);
  slot.flags = std::uint8_t(slot.flags & ~FlatSlot::Present);
  if (slot.objective != -1) --state.objectives;
  --state.tilesLeft;
}

void FlatBoard::Recheck(int s, bool& special) {
  for (const FlatLayout::Step& e : layout->StepsOf(s)) {
    if (e.collect == FlatLayout::Step::No) break;  // the collected steps come first
    special |= RecheckPlain(e.slot, At(e.slot));
  }
}

void FlatBoard::Collect(int s, FlatReport& report) {
  const int first = affectedCount;
  const FlatLayout::Steps steps = layout->StepsOf(s);
  const FlatLayout::Step* e = steps.begin();
  for (; e != steps.end() && e->collect == FlatLayout::Step::Beside; ++e) Add(e->slot);
  if (Slot(s).objective == std::int8_t(ObjectiveType::CharmeleonTile)) {
    // The shuffle covers the tiles of the pair's other tile too, as on the board of play; and, as there, a
    // tile the pair's other chameleon already passes to is not taken again.
    Extensions::Shuffle(affected, affectedCount);
    const auto taken = [&report](int t) {
      for (int k = 0; k < report.chameleonCount; ++k)
        if (report.chameleons[size_t(k)].next == t) return true;
      return false;
    };
    int candidate = NoSlot;
    for (int i = first; i < affectedCount; ++i) {
      const int t = affected[size_t(i)];
      const FlatSlot& a = Slot(t);
      if (a.objective == -1 && a.blocker == -1 && a.powerup == -1 && a.Above() == 0 && !taken(t))
        candidate = t;
    }
    report.chameleons[size_t(report.chameleonCount++)] = {std::int16_t(s), std::int16_t(candidate)};
    if (candidate != NoSlot) ++state.objectives;
  }
  for (; e != steps.end() && e->collect == FlatLayout::Step::Beneath; ++e) Add(e->slot);
}

void FlatBoard::CheckBlock(int s) {
  FlatSlot& slot = At(s);
  bool blocked = slot.Above() > 0;
  if (!blocked) {
    blocked = SidesBlock(slot);
    // A wrap that finds its sides clear is gone for good.
    if (!blocked && IsWrapped(slot.blocker)) {
      slot.blocker = -1;
      UpdateSpecial(s);
    }
  }
  slot.flags = std::uint8_t(blocked ? slot.flags | FlatSlot::Blocked : slot.flags & ~FlatSlot::Blocked);
  // Collected tiles are present and not marked.
  SetChoosable(s, !blocked && slot.Has(FlatSlot::Up));
}

void FlatBoard::CheckSelfDestructive(int s, FlatReport& report) {
  const FlatSlot& slot = Slot(s);
  if ((slot.flags & (FlatSlot::Blocked | FlatSlot::Up | FlatSlot::Marked)) != FlatSlot::Up) return;
  if (slot.blocker != -1) return;
  if (TileUtils::IsSelfDestructiveType(slot.Objective()) ||
      (slot.objective == std::int8_t(ObjectiveType::OstrichTile) && state.fenceOpen)) {
    destroyed[size_t(destroyedCount++)] = std::int16_t(s);
    ++report.destroyLast;
    Mark(s);
  }
}

bool FlatBoard::LiftPair(int a, int b) {
  Mark(a);
  if (b != NoSlot) Mark(b);
  // The plain tiles touched are checked in any order: only the kinds care about the rules' order.
  bool special = false;
  if (layout->Merged()) {
    special = LiftChecking<true>(a);
    if (b != NoSlot) special |= LiftChecking<true>(b);
  } else {
    Lift(a);
    if (b != NoSlot) Lift(b);
    Recheck(a, special);
    if (b != NoSlot) Recheck(b, special);
  }
  return special;
}

void FlatBoard::NewRemoval(FlatReport& report) {
  if (++removal == 0) {
    stamp.fill(0);
    removal = 1;
  }
  affectedCount = 0;
  report.destroyFirst = report.destroyLast = destroyedCount;
  report.hiddenCount = 0;
}

void FlatBoard::CollectTouched(int s) {
  for (const FlatLayout::Step& e : layout->StepsOf(s))
    if (e.collect != FlatLayout::Step::No) Add(e.slot);
}

bool FlatBoard::Chameleon(int a, int b) const {
  const auto chameleon = std::int8_t(ObjectiveType::CharmeleonTile);
  return Slot(a).objective == chameleon || (b != NoSlot && Slot(b).objective == chameleon);
}

FlatReport FlatBoard::Remove(int a, int b) {
  FlatReport report;
  auto suggests = [this](int t) {
    return t != NoSlot && (Slot(t).powerup == std::int8_t(PowerupType::Lightning) ||
                           Slot(t).powerup == std::int8_t(PowerupType::Guide));
  };
  report.suggest = suggests(a) || suggests(b);
  if (!Chameleon(a, b)) {
    const bool special = LiftPair(a, b);
    NewRemoval(report);
    if (!special) return report;
    CollectTouched(a);
    if (b != NoSlot) CollectTouched(b);
  } else {
    Mark(a);
    if (b != NoSlot) Mark(b);
    Lift(a);
    if (b != NoSlot) Lift(b);
    NewRemoval(report);
    Collect(a, report);
    if (b != NoSlot) Collect(b, report);
  }
  Finish(report);
  return report;
}

void FlatBoard::Finish(FlatReport& report) {
  const int fence = layout->Fence();
  bool fenceOpened = false, special = false;
  for (int i = 0; i < affectedCount; ++i) {
    const int t = affected[size_t(i)];
    CheckBlock(t);
    special = special || Slot(t).Has(FlatSlot::Special);
    if (t == fence && !state.fenceOpen) {
      const FlatSlot& f = Slot(fence);
      int side = 0;
      switch (layout->FenceDir()) {
        case Direction::Left:
          side = f.Left();
          break;
        case Direction::Top:
          side = f.Top();
          break;
        case Direction::Right:
          side = f.Right();
          break;
        case Direction::Bottom:
          side = f.Bottom();
          break;
      }
      if (side == 0 && f.Above() == 0) state.fenceOpen = true;
      fenceOpened = fenceOpened || state.fenceOpen;
    }
  }
  if (special) {
    for (int i = 0; i < affectedCount; ++i) {
      const int t = affected[size_t(i)];
      const FlatSlot& slot = Slot(t);
      if (!slot.Has(FlatSlot::Special)) continue;  // plain tiles neither leave by themselves nor hide
      CheckSelfDestructive(t, report);
      if ((slot.flags & (FlatSlot::Blocked | FlatSlot::Up | FlatSlot::Marked)) == FlatSlot::Up &&
          slot.blocker == std::int8_t(BlockerType::Hidden))
        hidden[size_t(report.hiddenCount++)] = std::int16_t(t);
    }
  }
  if (fenceOpened) {
    for (int t = 0; t < state.count; ++t) {
      const FlatSlot& slot = Slot(t);
      if ((slot.flags & (FlatSlot::Present | FlatSlot::Blocked | FlatSlot::Marked)) == FlatSlot::Present &&
          slot.objective == std::int8_t(ObjectiveType::OstrichTile)) {
        Mark(t);
        destroyed[size_t(destroyedCount++)] = std::int16_t(t);
        ++report.destroyLast;
      }
    }
  }
}

bool FlatBoard::RemoveFrozen(int a, int b, FlatReport& report) {
  At(a).blocker = -1;
  At(b).blocker = -1;
  UpdateSpecial(a);
  UpdateSpecial(b);
  auto mayLeave = [](const FlatSlot& t) {
    return TileUtils::IsSelfDestructiveType(t.Objective()) || t.Objective() == ObjectiveType::OstrichTile;
  };
  if (!mayLeave(Slot(a)) && !mayLeave(Slot(b))) return false;
  report = FlatReport{};
  report.destroyFirst = report.destroyLast = destroyedCount;
  CheckSelfDestructive(a, report);
  CheckSelfDestructive(b, report);
  return true;
}

void FlatBoard::PlayOut(const FlatReport& report) {
  for (int i = report.destroyFirst; i < report.destroyLast; ++i) {
    const int t = destroyed[size_t(i)];
    if (destroyedTrace) destroyedTrace->push_back(std::int16_t(t));
    PlayOut(Remove(t, NoSlot));
  }
  for (int i = 0; i < report.chameleonCount; ++i) {
    const int next = report.chameleons[size_t(i)].next;
    if (next == NoSlot) continue;
    At(next).objective = std::int8_t(ObjectiveType::CharmeleonTile);
    UpdateSpecial(next);
  }
}

void FlatBoard::Flip() {
  for (const std::int16_t s : layout->FlipSlots()) {
    FlatSlot& slot = At(s);
    if ((slot.flags & (FlatSlot::Present | FlatSlot::Blocked)) == FlatSlot::Present &&
        slot.blocker == std::int8_t(BlockerType::Flip)) {
      slot.flags ^= FlatSlot::Up;
      UpdateChoosable(s);
    }
  }
}

void FlatBoard::FinishMove(int a, int b) {
  FlatReport report;
  NewRemoval(report);
  CollectTouched(a);
  CollectTouched(b);
  Finish(report);
  PlayOut(report);
}

void FlatBoard::MoveSlow(int a, int b) {
  const auto frozen = std::int8_t(BlockerType::Frozen);
  if (Slot(a).blocker == frozen && Slot(b).blocker == frozen) {
    // A thaw is a move of its own: no flip follows it.
    FlatReport report;
    if (RemoveFrozen(a, b, report)) PlayOut(report);
    return;
  }
  if (!Chameleon(a, b)) {
    // Most moves: plain tiles touched, no report to play out.
    if (LiftPair(a, b)) {
      FlatReport report;
      NewRemoval(report);
      CollectTouched(a);
      CollectTouched(b);
      Finish(report);
      PlayOut(report);
    }
  } else {
    PlayOut(Remove(a, b));
  }
  if (!layout->FlipSlots().empty()) Flip();
}

}  // namespace Mahjong
