#include "solver/FlatLines.h"

#include <bit>

namespace Mahjong {

namespace {

constexpr int None = -1;

int LowestSlot(std::uint64_t m) {
  return std::countr_zero(m);
}

int LowestSlot(unsigned __int128 m) {
  const auto low = std::uint64_t(m);
  return low ? std::countr_zero(low) : 64 + std::countr_zero(std::uint64_t(m >> 64));
}

// The second lowest slot of a mask, as a mask: the face's second free slot, the smart move's tile.
template <typename Mask>
Mask SecondOf(Mask m) {
  m &= m - 1;
  return m & (~m + 1);
}

}  // namespace

bool FlatLines::Build(const FlatLayout& layout) {
  accepts = false;
  count = layout.Count();
  rows = 0;
  if (layout.AnyKinds() || !layout.Merged() || layout.Mode() != PlayMode::Classic || count > MaxSlots)
    return false;
  const FlatState& start = layout.Start();
  // Beside whom each slot lies, from the counters its neighbours' removals take from.
  std::array<int, MaxSlots> leftOf, rightOf;
  leftOf.fill(None);
  rightOf.fill(None);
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
    if ((leftOf[size_t(s)] != None) != (slot.Left() == 1) || (rightOf[size_t(s)] != None) != (slot.Right() == 1))
      return false;
    if (leftOf[size_t(s)] != None && rightOf[size_t(leftOf[size_t(s)])] != s) return false;
    if (rightOf[size_t(s)] != None && leftOf[size_t(rightOf[size_t(s)])] != s) return false;
  }
  int places = 0;
  for (int s = 0; s < count; ++s) {
    if (leftOf[size_t(s)] != None) continue;
    rowFirst[size_t(rows)] = std::uint8_t(places);
    for (int t = s; t != None && places < count; t = rightOf[size_t(t)]) {
      line[size_t(places)] = std::uint8_t(t);
      placeOf[size_t(t)] = std::uint8_t(places);
      rowAt[size_t(places)] = std::uint8_t(rows);
      ++places;
    }
    rowLast[size_t(rows)] = std::uint8_t(places - 1);
    ++rows;
  }
  // A slot in no row from a left end lies on a ring.
  if (places != count) return false;
  accepts = true;
  return true;
}

int FlatLines::Clears(const int* faces) {
  if (!accepts) return -1;
  unsigned all = 0;
  for (int s = 0; s < count; ++s) all |= static_cast<unsigned>(faces[s]);
  if (all >= 64u) return -1;
  return count <= 64 ? Play(faces, narrow.data()) : Play(faces, wide.data());
}

template <typename Mask>
bool FlatLines::Play(const int* faces, Mask* masks) {
  // The smart move: in slot order the first free tile whose face was seen already, with the first of its
  // face; that is the lowest of the faces' second free slots, kept in seconds as the masks change.
  Mask seconds = 0;
  auto join = [&](int s) {
    Mask& m = masks[faces[s]];
    const Mask before = m;
    m |= Mask(1) << s;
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
    const int a = LowestSlot(seconds);
    Mask& m = masks[faces[a]];
    const Mask before = m;
    const int b = LowestSlot(before);
    m = before & ~((Mask(1) << a) | (Mask(1) << b));
    seconds ^= SecondOf(before) ^ SecondOf(m);
    leave(a);
    leave(b);
    left -= 2;
  }
  if (left == 0) return true;
  // Stuck: the masks of the faces still free are emptied for the next play.
  for (int r = 0; r < rows; ++r)
    if (low[size_t(r)] <= high[size_t(r)]) {
      masks[faces[line[low[size_t(r)]]]] = 0;
      masks[faces[line[high[size_t(r)]]]] = 0;
    }
  return false;
}

}  // namespace Mahjong
