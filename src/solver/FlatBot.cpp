#include "solver/FlatBot.h"

#include <bit>

#include "board/Extensions.h"

namespace Mahjong {

namespace {

// Whether any choosable slot carries a kind, over the words of the layout.
bool AnySpecial(const FlatState& st, int words) {
  std::uint64_t any = 0;
  for (int w = 0; w < words; ++w) any |= st.choosable[size_t(w)] & st.special[size_t(w)];
  return any != 0;
}

}  // namespace

bool FlatBot::PlaySmart(FlatBoard& board) {
  if (!board.Derived()) board.Derive();
  if (!onMove && board.Plain()) return board.PlaySmartPlain();
  for (;;) {
    if (board.IsWin()) return true;
    int a, b;
    const int quick = board.QuickPair(a, b);
    if (quick == -1 || (quick == -2 && !FindSmartMove(board, a, b))) return false;
    if (onMove)
      Make(board, a, b);
    else
      board.Move(a, b);
  }
}

bool FlatBot::Clears(FlatBoard& board) {
  if (!board.Derived()) board.Derive();
  if (!onMove && board.Plain()) return board.ClearsPlain();
  return PlaySmart(board);
}

bool FlatBot::FindSmartMove(const FlatBoard& board, int& a, int& b) {
  const int quick = board.QuickPair(a, b);
  if (quick != -2) return quick > 0;
  const FlatState& st = board.State();
  const int words = (st.count + 63) >> 6;
  if (st.smallFaces && !AnySpecial(st, words)) {
    // Only plain candidates: the last plain pair of the scan is, in slot order, the first tile whose face
    // was seen already, with the first tile of that face.
    std::uint64_t seen = 0;
    for (int w = 0; w < words; ++w)
      for (std::uint64_t bits = st.choosable[size_t(w)]; bits; bits &= bits - 1) {
        const int s = w * 64 + std::countr_zero(bits);
        const int f = st.slots[size_t(s)].face;
        if ((seen >> f) & 1) {
          a = s;
          b = firstOfFace[size_t(f)];
          return true;
        }
        seen |= std::uint64_t(1) << f;
        firstOfFace[size_t(f)] = std::int16_t(s);
      }
    return false;
  }
  // The candidates from the last tile of the list to the first.
  int n = 0;
  for (int w = words - 1; w >= 0; --w)
    for (std::uint64_t bits = st.choosable[size_t(w)]; bits;) {
      const int high = 63 - std::countl_zero(bits);
      bits &= ~(std::uint64_t(1) << high);
      candidates[size_t(n++)] = std::int16_t(w * 64 + high);
    }
  return Choose(board, n, a, b);
}

bool FlatBot::Choose(const FlatBoard& board, int n, int& a, int& b) {
  const FlatLayout& layout = board.Layout();
  const bool fenced = layout.Fence() >= 0;
  MoveCounts counts;
  for (int i = 0; i < n; ++i) {
    const int s = candidates[size_t(i)];
    const FlatSlot& slot = board.Slot(s);
    PrepareMove(slot.face, slot.Objective(), slot.Blocker(), slot.Powerup(), fenced, pairing[size_t(i)],
                counts);
  }
  int moveA, moveB;
  if (!ChooseMove(pairing.data(), n, counts, moveA, moveB)) return false;
  a = candidates[size_t(moveA)];
  b = candidates[size_t(moveB)];
  return true;
}

bool FlatBot::FindDumpMove(const FlatBoard& board, int& a, int& b) {
  const FlatState& st = board.State();
  const int words = (st.count + 63) >> 6;
  int n = 0;
  for (int w = 0; w < words; ++w)
    for (std::uint64_t bits = st.choosable[size_t(w)]; bits; bits &= bits - 1)
      candidates[size_t(n++)] = std::int16_t(w * 64 + std::countr_zero(bits));
  Extensions::Shuffle(candidates, n);
  if (st.smallFaces && !AnySpecial(st, words)) {
    // Only plain candidates: the last plain pair of the scan over the shuffled list.
    std::uint64_t seen = 0;
    for (int i = n - 1; i >= 0; --i) {
      const int f = st.slots[size_t(candidates[size_t(i)])].face;
      if ((seen >> f) & 1) {
        a = candidates[size_t(i)];
        b = candidates[size_t(firstOfFace[size_t(f)])];
        return true;
      }
      seen |= std::uint64_t(1) << f;
      firstOfFace[size_t(f)] = std::int16_t(i);
    }
    return false;
  }
  return Choose(board, n, a, b);
}

bool FlatBot::PlayDump(FlatBoard& board, int& move) {
  move = 0;
  for (;;) {
    ++move;
    if (board.IsWin()) return true;
    int a, b;
    if (!FindDumpMove(board, a, b)) {
      move = -1;
      return false;
    }
    Make(board, a, b);
  }
}

bool FlatBot::PlayDump(FlatBoard& board) {
  int move;
  return PlayDump(board, move);
}

void FlatBot::Make(FlatBoard& board, int a, int b) {
  if (!onMove) [[likely]] {
    board.Move(a, b);
    return;
  }
  const FlatLayout& layout = board.Layout();
  auto place = [&layout](int s) {
    const TileData& d = layout.Tile(s);
    return BotMove::Place{d.gridX, d.gridY, d.gridL};
  };
  BotMove m;
  m.a = place(a);
  m.b = place(b);
  m.thaw = board.Slot(a).Blocker() == BlockerType::Frozen && board.Slot(b).Blocker() == BlockerType::Frozen;
  trace.clear();
  board.destroyedTrace = &trace;
  board.Move(a, b);
  board.destroyedTrace = nullptr;
  for (const std::int16_t s : trace) m.selfDestructed.push_back(place(s));
  onMove(m);
}

}  // namespace Mahjong
