#include "solver/FlatLines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace Mahjong {

namespace {

constexpr int None = -1;

}  // namespace

bool FlatLines::Build(const FlatLayout& layout) {
  accepts = ordered = straight = false;
  count = layout.Count();
  rows = 0;
  if (layout.AnyKinds() || !layout.Merged() || layout.Mode() != PlayMode::Classic || count > MaxSlots)
    return false;
  const FlatState& start = layout.Start();
  // Beside whom each slot lies, from the counters its neighbours' removals take from.
  std::vector<int> leftOf(size_t(count), None), rightOf(size_t(count), None);
  constexpr std::uint32_t leftBit = 1u << FlatSlot::LeftShift, rightBit = 1u << FlatSlot::RightShift;
  for (int t = 0; t < count; ++t) {
    const FlatSlot& slot = start.slots[size_t(t)];
    if (!slot.Has(FlatSlot::Up) || slot.Above() != 0 || slot.Left() > 1 || slot.Right() > 1) return false;
    for (const FlatLayout::Step& e : layout.CountingStepsOf(t)) {
      // Only side counters: a slot that covers another is no line.
      if ((e.delta & ~(leftBit | rightBit)) != 0) return false;
      if (e.delta & leftBit) {
        if (leftOf[size_t(e.slot)] != None) return false;
        leftOf[size_t(e.slot)] = t;
      }
      if (e.delta & rightBit) {
        if (rightOf[size_t(e.slot)] != None) return false;
        rightOf[size_t(e.slot)] = t;
      }
    }
  }
  // Each side is seen from both tiles, and the rows are chains, not rings.
  for (int s = 0; s < count; ++s) {
    const FlatSlot& slot = start.slots[size_t(s)];
    const int l = leftOf[size_t(s)], r = rightOf[size_t(s)];
    if ((l != None) != (slot.Left() == 1) || (r != None) != (slot.Right() == 1)) return false;
    if ((l != None && rightOf[size_t(l)] != s) || (r != None && leftOf[size_t(r)] != s)) return false;
  }
  std::vector<std::vector<int>> chains;
  int placed = 0;
  for (int s = 0; s < count; ++s) {
    if (leftOf[size_t(s)] != None) continue;
    chains.emplace_back();
    for (int t = s; t != None && placed < count; t = rightOf[size_t(t)], ++placed) chains.back().push_back(t);
  }
  // A slot in no row from a left end lies on a ring.
  if (placed != count) return false;
  // The rows follow the slot order when each rises (or, turned round, falls) and they do not interleave.
  ordered = int(chains.size()) <= MaxOrderedRows;
  for (std::vector<int>& c : chains) {
    if (c.front() > c.back()) std::reverse(c.begin(), c.end());
    ordered = ordered && std::is_sorted(c.begin(), c.end());
  }
  std::sort(chains.begin(), chains.end());
  for (size_t k = 1; k < chains.size(); ++k) ordered = ordered && chains[k - 1].back() < chains[k].front();
  if (!ordered && count > MaxUnorderedSlots) return false;
  int places = 0;
  for (const std::vector<int>& c : chains) {
    rowFirst[size_t(rows)] = std::uint8_t(places);
    for (const int t : c) {
      line[size_t(places)] = std::uint8_t(t);
      placeOf[size_t(t)] = std::uint8_t(places);
      rowAt[size_t(places)] = std::uint8_t(rows);
      ++places;
    }
    rowLast[size_t(rows)] = std::uint8_t(places - 1);
    ++rows;
  }
  // Where a play starts: both ends of every row, and the tiles at them (one for a row of one tile).
  startCount = 0;
  for (int r = 0; r < rows && ordered; ++r) {
    const int first = rowFirst[size_t(r)], last = rowLast[size_t(r)];
    startEnds[size_t(2 * r)] = std::int16_t(first);
    startEnds[size_t(2 * r + 1)] = std::int16_t(-last);
    startEnd[size_t(startCount)] = std::uint8_t(2 * r);
    startPlace[size_t(startCount++)] = std::uint8_t(first);
    if (last == first) continue;
    startEnd[size_t(startCount)] = std::uint8_t(2 * r + 1);
    startPlace[size_t(startCount++)] = std::uint8_t(last);
  }
  straight = true;
  for (int p = 0; p < count; ++p) straight = straight && line[size_t(p)] == p;
  accepts = true;
  return true;
}

int FlatLines::Clears(const int* faces) {
  if (!accepts) return -1;
  unsigned all = 0;
  for (int s = 0; s < count; ++s) all |= static_cast<unsigned>(faces[s]);
  if (all >= 64u) return -1;
  if (!ordered) return PlaySlots(faces);
  return straight ? PlayEnds<true>(faces) : PlayEnds<false>(faces);
}

// The smart move: in slot order the first free tile whose face was seen already, with the first of its
// face. Kept as one mask: the free tiles that are not the first free tile of their face (every face's mask
// but its lowest bit). Its lowest bit is the move's first tile, the second of its face, and the pair is its
// face's two lowest. A tile that joins a face's mask only adds to it (either it or the face's first so far
// is no longer first), and a pair that leaves takes the mask's lowest bit and its face's third, now first.

template <bool Straight>
bool FlatLines::PlayEnds(const int* faces) {
  // Ends, not slots: the free tiles of row r are at ends 2r and 2r + 1 (one of them once a single tile is
  // left), and ends keep the order of their tiles' slots. An end's tile changes as its row shrinks. Per end
  // its tile's place, the high end's negated, so that both ends move by one up and a row holds two tiles
  // or more while its ends' sum is negative.
  // The tables are the play's own arrays, each a fixed offset from it: one register reaches them all.
  auto& m = masks;
  auto& faceAt = endFace;
  auto& at = ends;
  const auto& slotAt = line;
  std::uint64_t later = 0;
  auto join = [&](unsigned end, unsigned place) {
    const unsigned f = unsigned(faces[Straight ? place : slotAt[place]]);
    faceAt[end] = std::uint8_t(f);
    const std::uint64_t now = m[f] | std::uint64_t(1) << end;
    m[f] = now;
    later |= now & (now - 1);
  };
  // The whole array in one copy the compiler lays out: cheaper than a call for the rows alone.
  at = startEnds;
  const int starts = startCount;
  for (int k = 0; k < starts; ++k) join(startEnd[size_t(k)], startPlace[size_t(k)]);
  // A tile leaves at its end; the tile beside it there takes the end, unless it is the row's last tile
  // (already at the other end) or there is none.
  auto leave = [&](unsigned end) {
    const int p = at[end] + 1;
    at[end] = std::int16_t(p);
    if (p + at[end ^ 1] < 0) join(end, unsigned(p < 0 ? -p : p));
  };
  int pairs = 0;
  while (later != 0) {
    // Neither mask is empty here: the compiler's count without the test for none.
    const unsigned a = unsigned(__builtin_ctzll(later));
    const unsigned f = faceAt[a];
    const std::uint64_t both = m[f];
    const unsigned b = unsigned(__builtin_ctzll(both));
    const std::uint64_t one = both & (both - 1), rest = one & (one - 1);
    m[f] = rest;
    later = (later & (later - 1)) & ~(rest & (~rest + 1));
    leave(a);
    leave(b);
    ++pairs;
  }
  if (2 * pairs == count) return true;
  // Stuck: the masks of the faces still free are emptied for the next play. Every bit left is an end's,
  // whose face is the one noted for that end; the faces noted for the other ends (emptied, or never
  // joined in this play) are some face's too, and emptying one more mask costs less than a test.
  for (int e = 0; e < 2 * rows; ++e) m[faceAt[size_t(e)]] = 0;
  return false;
}

bool FlatLines::PlaySlots(const int* faces) {
  // By slot: at most 64 of them.
  std::uint64_t* const m = masks.data();
  std::uint64_t later = 0;
  auto join = [&](int s) {
    const std::uint64_t now = m[faces[s]] | std::uint64_t(1) << s;
    m[faces[s]] = now;
    later |= now & (now - 1);
  };
  for (int r = 0; r < rows; ++r) {
    low[size_t(r)] = rowFirst[size_t(r)];
    high[size_t(r)] = rowLast[size_t(r)];
    join(line[rowFirst[size_t(r)]]);
    if (rowLast[size_t(r)] != rowFirst[size_t(r)]) join(line[rowLast[size_t(r)]]);
  }
  // A tile leaves its row at an end; the tile beside it there is free now, unless it was the row's other
  // end already (or the row is empty).
  auto leave = [&](int s) {
    const int place = placeOf[size_t(s)], r = rowAt[size_t(place)];
    int l = low[size_t(r)], h = high[size_t(r)];
    const int next = place == l ? ++l : --h;
    low[size_t(r)] = std::uint8_t(l);
    high[size_t(r)] = std::uint8_t(h);
    if (l < h) join(line[size_t(next)]);
  };
  int pairs = 0;
  while (later != 0) {
    const int a = std::countr_zero(later);
    const std::uint64_t both = m[faces[a]];
    const int b = std::countr_zero(both);
    const std::uint64_t one = both & (both - 1), rest = one & (one - 1);
    m[faces[a]] = rest;
    later = (later & (later - 1)) & ~(rest & (~rest + 1));
    leave(a);
    leave(b);
    ++pairs;
  }
  if (2 * pairs == count) return true;
  for (int r = 0; r < rows; ++r)
    if (low[size_t(r)] <= high[size_t(r)]) {
      m[faces[line[low[size_t(r)]]]] = 0;
      m[faces[line[high[size_t(r)]]]] = 0;
    }
  return false;
}

}  // namespace Mahjong
