#include "solver/FlatLines.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace Mahjong {

namespace {

constexpr int None = -1;

// The second lowest bit of a mask: the face's second free tile, the smart move's tile.
std::uint64_t SecondOf(std::uint64_t m) {
  m &= m - 1;
  return m & (~m + 1);
}

// Takes a face's pair, the two lowest bits of its mask `m` (the second is the lowest of `seconds`), and keeps
// `seconds` in step; returns the first.
int TakePair(std::uint64_t& m, std::uint64_t& seconds) {
  const std::uint64_t before = m;
  const std::uint64_t rest = before & (before - 1);
  m = rest & (rest - 1);
  seconds ^= (rest & (~rest + 1)) ^ SecondOf(m);
  return std::countr_zero(before);
}

}  // namespace

bool FlatLines::Build(const FlatLayout& layout) {
  accepts = ordered = false;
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
  accepts = true;
  return true;
}

int FlatLines::Clears(const int* faces) {
  if (!accepts) return -1;
  unsigned all = 0;
  for (int s = 0; s < count; ++s) all |= static_cast<unsigned>(faces[s]);
  if (all >= 64u) return -1;
  return ordered ? PlayEnds(faces) : PlaySlots(faces);
}

// The smart move: in slot order the first free tile whose face was seen already, with the first of its
// face; that is the lowest of the faces' second free tiles, kept in seconds as the masks change.

bool FlatLines::PlayEnds(const int* faces) {
  // Ends, not slots: the free tiles of row r are at ends 2r and 2r + 1 (one of them once a single tile is
  // left), and ends keep the order of their tiles' slots. An end's tile changes as its row shrinks.
  std::uint64_t seconds = 0;
  auto join = [&](int end, int face) {
    endFace[size_t(end)] = std::uint8_t(face);
    std::uint64_t& m = masks[size_t(face)];
    const std::uint64_t before = m;
    m |= std::uint64_t(1) << end;
    seconds ^= SecondOf(before) ^ SecondOf(m);
  };
  for (int r = 0; r < rows; ++r) {
    const int first = rowFirst[size_t(r)], last = rowLast[size_t(r)];
    low[size_t(r)] = std::uint8_t(first);
    high[size_t(r)] = std::uint8_t(last);
    join(2 * r, faces[line[size_t(first)]]);
    if (last != first) join(2 * r + 1, faces[line[size_t(last)]]);
  }
  // A tile leaves at its end; the tile beside it there takes the end, unless it is the row's last tile
  // (already at the other end) or there is none.
  auto leave = [&](int end) {
    const int r = end >> 1;
    int l = low[size_t(r)], h = high[size_t(r)];
    const int next = end & 1 ? --h : ++l;
    low[size_t(r)] = std::uint8_t(l);
    high[size_t(r)] = std::uint8_t(h);
    if (l < h) join(end, faces[line[size_t(next)]]);
  };
  int left = count;
  while (seconds != 0) {
    const int a = std::countr_zero(seconds);
    // a is the face's second: the pair is its two lowest.
    const int b = TakePair(masks[endFace[size_t(a)]], seconds);
    leave(a);
    leave(b);
    left -= 2;
  }
  if (left == 0) return true;
  // Stuck: the masks of the faces still free are emptied for the next play.
  for (int r = 0; r < rows; ++r)
    if (low[size_t(r)] <= high[size_t(r)]) {
      masks[endFace[size_t(2 * r)]] = 0;
      masks[endFace[size_t(2 * r + 1)]] = 0;
    }
  return false;
}

bool FlatLines::PlaySlots(const int* faces) {
  // By slot: at most 64 of them.
  std::uint64_t seconds = 0;
  auto join = [&](int s) {
    std::uint64_t& m = masks[size_t(faces[s])];
    const std::uint64_t before = m;
    m |= std::uint64_t(1) << s;
    seconds ^= SecondOf(before) ^ SecondOf(m);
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
  int left = count;
  while (seconds != 0) {
    const int a = std::countr_zero(seconds);
    const int b = TakePair(masks[size_t(faces[a])], seconds);
    leave(a);
    leave(b);
    left -= 2;
  }
  if (left == 0) return true;
  for (int r = 0; r < rows; ++r)
    if (low[size_t(r)] <= high[size_t(r)]) {
      masks[size_t(faces[line[low[size_t(r)]]])] = 0;
      masks[size_t(faces[line[high[size_t(r)]]])] = 0;
    }
  return false;
}

}  // namespace Mahjong
