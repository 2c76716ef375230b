#include "solver/ExactSolver.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "board/Config.h"
#include "board/Extensions.h"
#include "board/TileFit.h"
#include "data/MapData.h"
#include "engine/core/Random.h"
#include "solver/FlatBoard.h"
#include "solver/FlatBot.h"

namespace Mahjong {

namespace {

using Word = std::uint64_t;

bool TestBit(const Word* bits, int i) {
  return (bits[i >> 6] >> (i & 63)) & 1;
}
void SetBit(Word* bits, int i) {
  bits[i >> 6] |= Word(1) << (i & 63);
}
void ClearBit(Word* bits, int i) {
  bits[i >> 6] &= ~(Word(1) << (i & 63));
}

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// How a tile of the simple boards is freed: the plain rule wants one long side clear, a wrap both, the
// upgraded wrap all four.
enum class Rule : std::uint8_t { Plain, Wrap, UpgradedWrap };

// Sides counted per tile: the tiles lying on it, and its neighbours on its own layer.
enum Side : int { Above, Left, Right, Top, Bottom, SideCount };

// Positions found lost, by hash: two slots a bucket, a new key taking the second when the first is held.
class LostTable {
 public:
  explicit LostTable(int bits) : keys(size_t(1) << bits), mask((std::uint64_t(1) << bits) - 1) {}
  bool Known(std::uint64_t key) const {
    const std::uint64_t k = key | 1;
    return keys[size_t(key & mask)] == k || keys[size_t((key & mask) ^ 1)] == k;
  }
  void Store(std::uint64_t key) {
    const size_t i = size_t(key & mask);
    const std::uint64_t k = key | 1;
    if (keys[i] == 0 || keys[i] == k)
      keys[i] = k;
    else
      keys[i ^ 1] = k;
  }
  void Clear() { std::fill(keys.begin(), keys.end(), 0); }

 private:
  std::vector<std::uint64_t> keys;
  std::uint64_t mask;
};

}  // namespace

const char* ProofVerdictName(ProofVerdict verdict) {
  switch (verdict) {
    case ProofVerdict::Solvable:
      return "solvable";
    case ProofVerdict::Unsolvable:
      return "unsolvable";
    case ProofVerdict::Undecided:
      break;
  }
  return "undecided";
}

// The search on boards whose tiles pair by face alone and only ever become free as tiles leave: plain,
// hidden (the designer sees the face) and wrapped tiles, in Classic mode. There removing tiles never hurts
// another tile's chances, so once it is settled which tile goes with which (a unit), a unit whose two tiles
// are free can be matched at once, and a board whose tiles are all in units is won exactly when matching free
// units clears it. The search therefore decides partners only: where no unit is free, it takes a free tile of
// a face whose tiles are not all settled and tries each partner in turn. A face's last two unsettled tiles
// settle by themselves, and so do four whose other pairings bury a tile under its own partner. A unit that
// must wait for itself (through what lies over its tiles and the rows beyond them) is lost at once.
struct ExactSolver::Plain {
  Plain(int maxTiles, int tableBits);

  // False when the board is not one of these.
  bool Setup(const ProofBoard& board);
  Proof Run(std::int64_t budget, const std::function<void(int, int)>& onPosition);

 private:
  enum class Result { Win, Loss, Abort };
  // Per tile, five bits a side: the present tiles on it, and beside it on its layer (left, right, top,
  // bottom), packed so that a removal takes its one bit off and a block test is two masks.
  using Counts = std::uint32_t;
  static constexpr int SideBits = 5;
  static constexpr Counts SideMask(Side s) { return Counts(31) << (SideBits * int(s)); }
  // A tile face down for good (only Flip tiles turn) never leaves: it counts as covered for ever.
  static constexpr Counts Never = Counts(1) << 31;
  // Free when none of the must bits is set and the either or the or bits are all clear: the plain rule
  // wants one long side clear, a wrap both, the upgraded wrap all four.
  struct FreeRule {
    Counts must, either, other;
  };
  static FreeRule RuleOf(Rule r) {
    const Counts above = SideMask(Above) | Never, sides = SideMask(Left) | SideMask(Right);
    switch (r) {
      case Rule::Plain:
        return {above, SideMask(Left), SideMask(Right)};
      case Rule::Wrap:
        return {above | sides, 0, 0};
      case Rule::UpgradedWrap:
        break;
    }
    return {above | sides | SideMask(Top) | SideMask(Bottom), 0, 0};
  }
  static bool FreeBy(const FreeRule& r, Counts c) {
    return (c & r.must) == 0 && ((c & r.either) == 0 || (c & r.other) == 0);
  }
  struct Event {
    int a, b;
    bool removal;  // else the pair was settled as partners
  };
  bool IsFree(int t) const { return FreeBy(freeRule[size_t(t)], counts[size_t(t)]); }
  void UpdateFree(int t) {
    if (TestBit(present.data(), t) && IsFree(t))
      SetBit(freeBits.data(), t);
    else
      ClearBit(freeBits.data(), t);
  }
  void Lift(int t);
  void Put(int t);

  Word* Bits(std::vector<Word>& v, int t) { return v.data() + size_t(t) * size_t(words); }
  const Word* Bits(const std::vector<Word>& v, int t) const { return v.data() + size_t(t) * size_t(words); }
  // What must have left the board before a and b can go together: what lies over either (and, for a wrap,
  // its rows), and when one lies further along the row than the other, the row beyond each of them.
  void PreOf(int a, int b, Word* out) const;
  bool Pairable(int a, int b) {
    PreOf(a, b, scratch.data());
    return !TestBit(scratch.data(), a) && !TestBit(scratch.data(), b);
  }
  bool Meets(const Word* pre, int a, int b) const { return TestBit(pre, a) || TestBit(pre, b); }
  // Whether pairing a with b and c with d can work, as far as these four tiles tell.
  bool Pairing(int a, int b, int c, int d) {
    Word* p = scratch.data() + words;
    Word* q = scratch.data() + 2 * words;
    PreOf(a, b, p);
    PreOf(c, d, q);
    return !Meets(p, a, b) && !Meets(q, c, d) && !(Meets(p, c, d) && Meets(q, a, b));
  }
  // Settles a and b as partners; false when they can never go together.
  bool Commit(int a, int b);
  // Settles what a face's unsettled tiles leave no choice about; false when they cannot all be paired.
  bool Settle(int f);
  // Whether unit u must wait for itself through the units that must go before it.
  bool OnCycle(int u);
  void RemoveUnit(int a, int b);
  void UndoTo(int mark);
  // A test that a position is lost, looser than the game: a settled pair goes once both its tiles are free,
  // an unsettled tile once it is free and another unsettled tile of its face is free or gone. Any winning
  // line is a line of this looser game too, and in it taking a tile never spoils another, so if taking
  // whatever can go does not clear the board, nothing will.
  bool LooselyClears();
  // Whether settling t with p passes the loose test; nothing is changed.
  bool Probe(int t, int p);
  static std::uint64_t UnitKey(int a, int b) {
    std::uint64_t x = std::uint64_t(std::min(a, b)) << 32 | std::uint64_t(std::max(a, b));
    return SplitMix(x);
  }

  Result Search(int depth);
  bool Known(std::uint64_t key) const { return table.Known(key); }
  void Store(std::uint64_t key) { table.Store(key); }

  const int maxTiles;
  int n = 0, words = 0, faces = 0, left = 0;
  std::vector<std::int16_t> grid;  // per node and layer: the tile there, -1 for none
  std::vector<int> face;           // per tile, dense
  std::vector<Rule> rule;
  std::vector<int> weight;  // per tile: how much its removal opens up
  std::vector<Counts> counts;
  std::vector<FreeRule> freeRule;
  std::vector<int> depStart, deps;  // per tile: (tile << 3 | side) of the tiles it counts for
  std::vector<Counts> depDelta;     // per entry of deps: the bit its tile takes off the other's counts
  std::vector<Word> present, freeBits, unitBits, scratch;
  // Per tile: what lies over it, however high (over); its row beyond it on either side with what lies over
  // that (leftPre, rightPre); the row to its right (rightOf); what must go before it alone (ownPre). Per
  // unit, named by its lower tile: what must go before it (unitPre).
  std::vector<Word> over, leftPre, rightPre, rightOf, ownPre, unitPre;
  std::vector<int> open, faceStart, faceTiles;
  std::vector<int> partner, unitOf, unitSeen, unitStack;
  int unitEpoch = 0;
  std::vector<Event> trail;
  int trailTop = 0;
  std::vector<std::uint64_t> zobrist;
  std::uint64_t hash = 0;
  LostTable table;
  std::vector<int> candidates;  // partners to try, of every depth at once
  int candidateTop = 0;
  std::vector<int> freeOpen, bucket, touched;
  std::vector<std::pair<int, int>> safe;
  std::vector<int> looseFree, looseBucket, looseTouched, looseStack;
  std::vector<Counts> looseCounts;
  std::vector<Word> loosePresent;
  std::vector<ProofMove::Place> place;
  std::vector<std::pair<int, int>> line;
  int lineTop = 0;
  std::int64_t nodes = 0, limit = 0;
  // Restarts of the search try the choices in other orders (the positions found lost stay known): one
  // unlucky early choice then costs a restart, not the whole budget.
  std::vector<int> jitter;
  int Weight(int t) const { return 8 * weight[size_t(t)] + jitter[size_t(t)]; }
  const std::function<void(int, int)>* onPosition = nullptr;
  std::vector<int> order;  // scratch of the set-up
};

ExactSolver::Plain::Plain(int maxTiles, int tableBits)
    : maxTiles(maxTiles),
      grid(size_t(Config::MaxWidth * Config::MaxHeight * Config::MaxLayer), -1),
      face(size_t(maxTiles)),
      rule(size_t(maxTiles)),
      weight(size_t(maxTiles)),
      counts(size_t(maxTiles)),
      freeRule(size_t(maxTiles)),
      depStart(size_t(maxTiles) + 1),
      // A tile counts for at most the 16 side nodes of its four sides and the 16 nodes beneath it.
      deps(size_t(maxTiles) * 32),
      depDelta(deps.size()),
      present(size_t((maxTiles + 63) / 64)),
      freeBits(size_t((maxTiles + 63) / 64)),
      unitBits(size_t((maxTiles + 63) / 64)),
      scratch(size_t((maxTiles + 63) / 64) * 3),
      over(size_t(maxTiles) * size_t((maxTiles + 63) / 64)),
      leftPre(over.size()),
      rightPre(over.size()),
      rightOf(over.size()),
      ownPre(over.size()),
      unitPre(over.size()),
      open(size_t(maxTiles)),
      faceStart(size_t(maxTiles) + 1),
      faceTiles(size_t(maxTiles)),
      partner(size_t(maxTiles)),
      unitOf(size_t(maxTiles)),
      unitSeen(size_t(maxTiles)),
      unitStack(size_t(maxTiles)),
      // Each tile is settled once and removed once along a line.
      trail(size_t(maxTiles) + 1),
      zobrist(size_t(maxTiles)),
      table(tableBits),
      // Each depth settles one tile, trying at most all the others.
      candidates(size_t(maxTiles) * size_t(maxTiles) / 2 + 16),
      freeOpen(size_t(maxTiles)),
      bucket(size_t(maxTiles)),
      touched(size_t(maxTiles)),
      safe(size_t(maxTiles)),
      looseFree(size_t(maxTiles)),
      looseBucket(size_t(maxTiles)),
      looseTouched(size_t(maxTiles)),
      // A tile goes on the stack when it is free at the start or becomes free, once.
      looseStack(size_t(maxTiles)),
      looseCounts(size_t(maxTiles)),
      loosePresent(size_t((maxTiles + 63) / 64)),
      place(size_t(maxTiles)),
      line(size_t(maxTiles)),
      jitter(size_t(maxTiles)),
      order(size_t(maxTiles)) {
  std::uint64_t seed = 0x5EED0F5011EDull;
  for (auto& z : zobrist) z = SplitMix(seed);
}

bool ExactSolver::Plain::Setup(const ProofBoard& board) {
  if (board.count > maxTiles) return false;
  if (board.playMode != PlayMode::Classic) return false;
  for (int i = 0; i < board.count; ++i) {
    const TileData& d = board.tiles[i];
    if (d.objectiveType != ObjectiveType::None || d.powerupType != PowerupType::None) return false;
    if (d.blockerType != BlockerType::None && d.blockerType != BlockerType::Hidden &&
        d.blockerType != BlockerType::NormalWrap && d.blockerType != BlockerType::UpgradedWrap)
      return false;
    if (CheckTileFits(d.gridX, d.gridY, d.gridL, d.width, d.height, 1, Config::MaxWidth, Config::MaxHeight,
                      Config::MaxLayer) != TileMisfit::None)
      throw std::invalid_argument("tile " + std::to_string(i) + " (" + d.Log() + ") does not fit the board");
  }
  n = board.count;
  words = (n + 63) / 64;
  auto node = [](int x, int y, int l) { return size_t((l * Config::MaxHeight + y) * Config::MaxWidth + x); };
  std::fill(grid.begin(), grid.end(), std::int16_t(-1));
  for (int i = 0; i < n; ++i) {
    const TileData& d = board.tiles[i];
    for (int y = d.gridY; y < d.gridY + d.height; ++y)
      for (int x = d.gridX; x < d.gridX + d.width; ++x) {
        std::int16_t& g = grid[node(x, y, d.gridL)];
        if (g >= 0)
          throw std::invalid_argument("tile " + std::to_string(i) + " (" + d.Log() +
                                      ") lies on another tile");
        g = std::int16_t(i);
      }
  }

  // Dense faces.
  for (int i = 0; i < n; ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.begin() + n,
                   [&](int a, int b) { return board.tiles[a].type < board.tiles[b].type; });
  faces = 0;
  for (int k = 0; k < n; ++k) {
    const int t = order[size_t(k)];
    if (k == 0 || board.tiles[order[size_t(k - 1)]].type != board.tiles[t].type) {
      faceStart[size_t(faces)] = k;
      open[size_t(faces)] = 0;
      ++faces;
    }
    face[size_t(t)] = faces - 1;
    faceTiles[size_t(k)] = t;
    ++open[size_t(faces - 1)];
  }
  faceStart[size_t(faces)] = n;

  // Who counts for whom.
  std::fill(present.begin(), present.begin() + words, 0);
  for (int i = 0; i < n; ++i) {
    counts[size_t(i)] = 0;
    SetBit(present.data(), i);
    const TileData& d = board.tiles[i];
    rule[size_t(i)] = d.blockerType == BlockerType::NormalWrap     ? Rule::Wrap
                      : d.blockerType == BlockerType::UpgradedWrap ? Rule::UpgradedWrap
                                                                   : Rule::Plain;
  }
  int dep = 0;
  for (int t = 0; t < n; ++t) {
    depStart[size_t(t)] = dep;
    const TileData& d = board.tiles[t];
    // The tiles t counts for: those it lies on, and those it touches on its layer (t is the right neighbour
    // of the tile at its left, and so on). Each once.
    auto add = [&](int x, int y, int l, Side side) {
      if (x < 0 || y < 0 || x >= Config::MaxWidth || y >= Config::MaxHeight || l < 0) return;
      const int other = grid[node(x, y, l)];
      if (other < 0 || other == t) return;
      for (int k = depStart[size_t(t)]; k < dep; ++k)
        if (deps[size_t(k)] == (other << 3 | side)) return;
      depDelta[size_t(dep)] = Counts(1) << (SideBits * int(side));
      deps[size_t(dep++)] = other << 3 | side;
      counts[size_t(other)] += Counts(1) << (SideBits * int(side));
    };
    for (int y = d.gridY; y < d.gridY + d.height; ++y)
      for (int x = d.gridX; x < d.gridX + d.width; ++x) add(x, y, d.gridL - 1, Above);
    for (int y = d.gridY; y < d.gridY + d.height; ++y) {
      add(d.gridX - 1, y, d.gridL, Right);
      add(d.gridX + d.width, y, d.gridL, Left);
    }
    for (int x = d.gridX; x < d.gridX + d.width; ++x) {
      add(x, d.gridY - 1, d.gridL, Top);
      add(x, d.gridY + d.height, d.gridL, Bottom);
    }
  }
  depStart[size_t(n)] = dep;

  // The closures. A tile's neighbour of some side is one it counts for with the opposite side.
  const size_t bitsetWords = size_t(n) * size_t(words);
  for (auto* v : {&over, &leftPre, &rightPre, &rightOf, &ownPre})
    std::fill(v->begin(), v->begin() + std::ptrdiff_t(bitsetWords), 0);
  auto unite = [&](Word* into, const Word* from) {
    for (int w = 0; w < words; ++w) into[w] |= from[w];
  };
  auto byKey = [&](auto key) {
    for (int i = 0; i < n; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.begin() + n, [&](int a, int b) { return key(a) < key(b); });
  };
  // Over: from the highest layer down, each tile hands what lies over it, and itself, to what it lies on.
  byKey([&](int t) { return -board.tiles[t].gridL; });
  for (int k = 0; k < n; ++k) {
    const int u = order[size_t(k)];
    for (int e = depStart[size_t(u)]; e < depStart[size_t(u) + 1]; ++e) {
      if ((deps[size_t(e)] & 7) != Above) continue;
      Word* under = Bits(over, deps[size_t(e)] >> 3);
      SetBit(under, u);
      unite(under, Bits(over, u));
    }
  }
  // The rows: leftward first, from the left (a tile's row to the left is its left neighbours' and theirs).
  std::vector<Word>& leftOf = ownPre;  // scratch until ownPre is made
  byKey([&](int t) { return board.tiles[t].gridX; });
  for (int k = 0; k < n; ++k) {
    const int t = order[size_t(k)];
    for (int e = depStart[size_t(t)]; e < depStart[size_t(t) + 1]; ++e)
      if ((deps[size_t(e)] & 7) == Left) {  // t is the left neighbour of this tile
        Word* row = Bits(leftOf, deps[size_t(e)] >> 3);
        SetBit(row, t);
        unite(row, Bits(leftOf, t));
      }
  }
  for (int k = n - 1; k >= 0; --k) {
    const int t = order[size_t(k)];
    for (int e = depStart[size_t(t)]; e < depStart[size_t(t) + 1]; ++e)
      if ((deps[size_t(e)] & 7) == Right) {  // t is the right neighbour of this tile
        Word* row = Bits(rightOf, deps[size_t(e)] >> 3);
        SetBit(row, t);
        unite(row, Bits(rightOf, t));
      }
  }
  for (int t = 0; t < n; ++t) {
    for (auto [row, pre] : {std::pair{&leftOf, &leftPre}, std::pair{&rightOf, &rightPre}}) {
      Word* into = Bits(*pre, t);
      const Word* r = Bits(*row, t);
      unite(into, r);
      for (int w = 0; w < words; ++w)
        for (Word m = r[w]; m; m &= m - 1) unite(into, Bits(over, w * 64 + std::countr_zero(m)));
    }
  }
  for (int t = 0; t < n; ++t) {
    Word* own = Bits(ownPre, t);
    std::copy_n(Bits(over, t), words, own);
    if (rule[size_t(t)] == Rule::Plain) continue;
    // A wrap waits for both of its rows; an upgraded wrap for its neighbours above and below too.
    unite(own, Bits(leftPre, t));
    unite(own, Bits(rightPre, t));
    if (rule[size_t(t)] != Rule::UpgradedWrap) continue;
    for (int u = 0; u < n; ++u)
      for (int e = depStart[size_t(u)]; e < depStart[size_t(u) + 1]; ++e)
        if (deps[size_t(e)] >> 3 == t && ((deps[size_t(e)] & 7) == Top || (deps[size_t(e)] & 7) == Bottom)) {
          SetBit(own, u);
          unite(own, Bits(over, u));
        }
  }

  for (int t = 0; t < n; ++t) {
    int sides = 0, buried = 0;
    for (int e = depStart[size_t(t)]; e < depStart[size_t(t) + 1]; ++e)
      ((deps[size_t(e)] & 7) == Above ? buried : sides) += 1;
    weight[size_t(t)] = 4 * buried + sides;
    const TileData& d = board.tiles[t];
    place[size_t(t)] = {d.gridX, d.gridY, d.gridL};
    // A tile face down for good (only Flip tiles turn) never leaves: it counts as covered.
    if (!d.isUp) counts[size_t(t)] |= Never;
    freeRule[size_t(t)] = RuleOf(rule[size_t(t)]);
  }
  for (int t = 0; t < n; ++t) UpdateFree(t);
  left = n;
  hash = 0;
  table.Clear();
  std::fill(unitBits.begin(), unitBits.begin() + words, 0);
  std::fill(partner.begin(), partner.begin() + n, -1);
  std::fill(freeOpen.begin(), freeOpen.begin() + n, 0);
  std::fill(looseFree.begin(), looseFree.begin() + n, 0);
  return true;
}

bool ExactSolver::Plain::LooselyClears() {
  // On copies of the counts, taking each tile once; the tiles that become free go on a stack.
  std::copy_n(counts.begin(), n, looseCounts.begin());
  std::copy_n(present.begin(), words, loosePresent.begin());
  int top = 0, taken = 0, faceCount = 0;
  for (int w = 0; w < words; ++w)
    for (Word m = freeBits[size_t(w)]; m; m &= m - 1)
      looseStack[size_t(top++)] = w * 64 + std::countr_zero(m);
  auto freeNow = [&](int t) { return FreeBy(freeRule[size_t(t)], looseCounts[size_t(t)]); };
  auto take = [&](int t) {
    ClearBit(loosePresent.data(), t);
    ++taken;
    for (int e = depStart[size_t(t)]; e < depStart[size_t(t) + 1]; ++e) {
      const int u = deps[size_t(e)] >> 3;
      if (!TestBit(loosePresent.data(), u)) continue;
      const bool was = freeNow(u);
      looseCounts[size_t(u)] -= depDelta[size_t(e)];
      if (!was && freeNow(u)) looseStack[size_t(top++)] = u;
    }
  };
  while (top > 0) {
    const int t = looseStack[size_t(--top)];
    if (!TestBit(loosePresent.data(), t)) continue;
    const int p = partner[size_t(t)];
    if (p >= 0) {
      // Its partner, once free, finds it free.
      if (TestBit(loosePresent.data(), p) && freeNow(p)) take(t), take(p);
      continue;
    }
    const int f = face[size_t(t)];
    if (looseFree[size_t(f)]++ == 0) looseTouched[size_t(faceCount++)] = f;
    if (looseFree[size_t(f)] < 2) {
      looseBucket[size_t(faceStart[size_t(f)])] = t;  // the first waits for a second
      continue;
    }
    if (looseFree[size_t(f)] == 2) take(looseBucket[size_t(faceStart[size_t(f)])]);
    take(t);
  }
  for (int k = 0; k < faceCount; ++k) looseFree[size_t(looseTouched[size_t(k)])] = 0;
  return taken == left;
}

void ExactSolver::Plain::Lift(int t) {
  ClearBit(present.data(), t);
  ClearBit(freeBits.data(), t);
  hash ^= zobrist[size_t(t)];
  for (int e = depStart[size_t(t)]; e < depStart[size_t(t) + 1]; ++e) {
    const int u = deps[size_t(e)] >> 3;
    counts[size_t(u)] -= depDelta[size_t(e)];
    UpdateFree(u);
  }
}

void ExactSolver::Plain::Put(int t) {
  SetBit(present.data(), t);
  hash ^= zobrist[size_t(t)];
  for (int e = depStart[size_t(t)]; e < depStart[size_t(t) + 1]; ++e) {
    const int u = deps[size_t(e)] >> 3;
    counts[size_t(u)] += depDelta[size_t(e)];
    UpdateFree(u);
  }
  UpdateFree(t);
}

void ExactSolver::Plain::PreOf(int a, int b, Word* out) const {
  const Word* oa = Bits(ownPre, a);
  const Word* ob = Bits(ownPre, b);
  for (int w = 0; w < words; ++w) out[w] = oa[w] | ob[w];
  // One further right along the row than the other: the left one can only be freed from its left, the right
  // one from its right.
  int l = -1, r = -1;
  if (TestBit(Bits(rightOf, a), b))
    l = a, r = b;
  else if (TestBit(Bits(rightOf, b), a))
    l = b, r = a;
  if (l < 0) return;
  const Word* pl = Bits(leftPre, l);
  const Word* pr = Bits(rightPre, r);
  for (int w = 0; w < words; ++w) out[w] |= pl[w] | pr[w];
}

bool ExactSolver::Plain::Commit(int a, int b) {
  const int u = std::min(a, b);
  partner[size_t(a)] = b;
  partner[size_t(b)] = a;
  unitOf[size_t(a)] = unitOf[size_t(b)] = u;
  SetBit(unitBits.data(), a);
  SetBit(unitBits.data(), b);
  hash ^= UnitKey(a, b);
  open[size_t(face[size_t(a)])] -= 2;
  trail[size_t(trailTop++)] = {a, b, false};
  Word* pre = Bits(unitPre, u);
  PreOf(a, b, pre);
  return !Meets(pre, a, b) && !OnCycle(u);
}

bool ExactSolver::Plain::Settle(int f) {
  if (open[size_t(f)] != 2 && open[size_t(f)] != 4) return true;
  int t[4], k = 0;
  for (int i = faceStart[size_t(f)]; i < faceStart[size_t(f) + 1] && k < 4; ++i) {
    const int x = faceTiles[size_t(i)];
    if (partner[size_t(x)] < 0 && TestBit(present.data(), x)) t[k++] = x;
  }
  if (k == 2) return Commit(t[0], t[1]);
  const bool p1 = Pairing(t[0], t[1], t[2], t[3]), p2 = Pairing(t[0], t[2], t[1], t[3]),
             p3 = Pairing(t[0], t[3], t[1], t[2]);
  const int ways = p1 + p2 + p3;
  if (ways != 1) return ways > 0;
  const int with = p1 ? 1 : p2 ? 2 : 3;
  const int o1 = with == 1 ? 2 : 1, o2 = with == 3 ? 2 : 3;
  return Commit(t[0], t[with]) && Commit(t[o1], t[o2]);
}

bool ExactSolver::Plain::OnCycle(int start) {
  ++unitEpoch;
  int top = 0;
  unitStack[size_t(top++)] = start;
  while (top > 0) {
    const Word* pre = Bits(unitPre, unitStack[size_t(--top)]);
    for (int w = 0; w < words; ++w) {
      for (Word m = pre[w] & unitBits[size_t(w)]; m; m &= m - 1) {
        const int v = unitOf[size_t(w * 64 + std::countr_zero(m))];
        if (v == start) return true;
        if (unitSeen[size_t(v)] == unitEpoch) continue;
        unitSeen[size_t(v)] = unitEpoch;
        unitStack[size_t(top++)] = v;
      }
    }
  }
  return false;
}

void ExactSolver::Plain::RemoveUnit(int a, int b) {
  Lift(a);
  Lift(b);
  ClearBit(unitBits.data(), a);
  ClearBit(unitBits.data(), b);
  hash ^= UnitKey(a, b);
  left -= 2;
  line[size_t(lineTop++)] = {a, b};
  trail[size_t(trailTop++)] = {a, b, true};
}

void ExactSolver::Plain::UndoTo(int mark) {
  while (trailTop > mark) {
    const Event e = trail[size_t(--trailTop)];
    if (e.removal) {
      Put(e.b);
      Put(e.a);
      SetBit(unitBits.data(), e.a);
      SetBit(unitBits.data(), e.b);
      hash ^= UnitKey(e.a, e.b);
      left += 2;
      --lineTop;
    } else {
      partner[size_t(e.a)] = partner[size_t(e.b)] = -1;
      ClearBit(unitBits.data(), e.a);
      ClearBit(unitBits.data(), e.b);
      hash ^= UnitKey(e.a, e.b);
      open[size_t(face[size_t(e.a)])] += 2;
    }
  }
}

bool ExactSolver::Plain::Probe(int t, int p) {
  const int mark = trailTop;
  const bool ok = Commit(t, p) && Settle(face[size_t(t)]) && LooselyClears();
  UndoTo(mark);
  return ok;
}

ExactSolver::Plain::Result ExactSolver::Plain::Search(int depth) {
  if (nodes >= limit) return Result::Abort;
  ++nodes;
  if (*onPosition) (*onPosition)(depth, left);
  const int mark = trailTop;
  auto lose = [&](bool known) {
    if (known) Store(hash);
    UndoTo(mark);
    return Result::Loss;
  };
  int chosen = -1, tile = -1;
  for (;;) {
    // Match what is settled and free, and the faces whose unsettled tiles are all free, until nothing is.
    for (;;) {
      if (left == 0) return Result::Win;
      int pairs = 0, faceCount = 0;
      for (int w = 0; w < words; ++w) {
        for (Word m = freeBits[size_t(w)]; m; m &= m - 1) {
          const int t = w * 64 + std::countr_zero(m);
          const int p = partner[size_t(t)];
          if (p >= 0) {
            if (t < p && TestBit(freeBits.data(), p)) safe[size_t(pairs++)] = {t, p};
            continue;
          }
          const int f = face[size_t(t)];
          if (freeOpen[size_t(f)] == 0) touched[size_t(faceCount++)] = f;
          bucket[size_t(faceStart[size_t(f)] + freeOpen[size_t(f)]++)] = t;
        }
      }
      bool progress = pairs > 0, lost = false;
      for (int i = 0; i < pairs; ++i) RemoveUnit(safe[size_t(i)].first, safe[size_t(i)].second);
      for (int k = 0; k < faceCount; ++k) {
        const int f = touched[size_t(k)];
        const int c = freeOpen[size_t(f)];
        freeOpen[size_t(f)] = 0;
        if (c < 2 || c != open[size_t(f)] || lost) continue;
        const int* tiles = bucket.data() + faceStart[size_t(f)];
        for (int i = 0; i + 1 < c && !lost; i += 2) {
          lost = !Commit(tiles[i], tiles[i + 1]);
          if (!lost) RemoveUnit(tiles[i], tiles[i + 1]);
        }
        progress = true;
      }
      if (lost) return lose(false);
      if (!progress) break;
    }
    if (Known(hash)) return lose(false);
    if (!LooselyClears()) return lose(true);
    // Each face still to decide: one of its tiles tries each partner, looking only as far as the loose test.
    // A face that no partner suits loses; one that a single partner suits is settled; of the others the
    // search decides one, a free tile's where there is one.
    chosen = tile = -1;
    int fewest = 0;
    bool settled = false;
    for (int f = 0; f < faces && !settled; ++f) {
      if (open[size_t(f)] < 4) continue;
      int t = -1;
      for (int i = faceStart[size_t(f)]; i < faceStart[size_t(f) + 1]; ++i) {
        const int x = faceTiles[size_t(i)];
        if (partner[size_t(x)] >= 0 || !TestBit(present.data(), x)) continue;
        if (t < 0 || (TestBit(freeBits.data(), x) && !TestBit(freeBits.data(), t)) ||
            (TestBit(freeBits.data(), x) == TestBit(freeBits.data(), t) && Weight(x) > Weight(t)))
          t = x;
      }
      int suits = 0, last = -1;
      for (int i = faceStart[size_t(f)]; i < faceStart[size_t(f) + 1]; ++i) {
        const int p = faceTiles[size_t(i)];
        if (p == t || partner[size_t(p)] >= 0 || !TestBit(present.data(), p)) continue;
        if (!Probe(t, p)) continue;
        last = p;
        // Two partners that suit are as many as the choice needs to know of.
        if (++suits == 2) break;
      }
      if (suits == 0) return lose(true);
      if (suits == 1) {
        if (!Commit(t, last) || !Settle(f)) return lose(true);
        settled = true;
        continue;
      }
      // A free tile's choice first, then the face with the fewest tiles to settle.
      const int rank = (TestBit(freeBits.data(), t) ? 0 : 1 << 20) + open[size_t(f)];
      if (chosen < 0 || rank < fewest) chosen = f, tile = t, fewest = rank;
    }
    if (!settled) break;
  }
  // Nothing left to decide, yet no match: lost.
  if (chosen < 0) return lose(true);
  const std::uint64_t key = hash;
  const int from = candidateTop;
  for (int i = faceStart[size_t(chosen)]; i < faceStart[size_t(chosen) + 1]; ++i) {
    const int p = faceTiles[size_t(i)];
    if (p != tile && partner[size_t(p)] < 0 && TestBit(present.data(), p))
      candidates[size_t(candidateTop++)] = p;
  }
  std::sort(candidates.begin() + from, candidates.begin() + candidateTop, [&](int a, int b) {
    const bool fa = TestBit(freeBits.data(), a), fb = TestBit(freeBits.data(), b);
    return fa != fb ? fa : Weight(a) > Weight(b);
  });
  for (int i = from; i < candidateTop; ++i) {
    const int before = trailTop;
    Result r = Result::Loss;
    if (Commit(tile, candidates[size_t(i)]) && Settle(chosen)) r = Search(depth + 1);
    if (r == Result::Win) return r;
    UndoTo(before);
    if (r == Result::Abort) {
      candidateTop = from;
      UndoTo(mark);
      return r;
    }
  }
  candidateTop = from;
  Store(key);
  UndoTo(mark);
  return Result::Loss;
}

Proof ExactSolver::Plain::Run(std::int64_t positions, const std::function<void(int, int)>& trace) {
  Proof proof;
  nodes = 0;
  onPosition = &trace;
  trailTop = lineTop = candidateTop = 0;
  bool lost = false;
  for (int f = 0; f < faces && !lost; ++f) lost = !Settle(f);
  Result r = Result::Loss;
  if (!lost) {
    std::fill(jitter.begin(), jitter.begin() + n, 0);
    std::uint64_t draws = 0x7E57A87ull;
    for (std::int64_t run = 256;; run *= 2) {
      limit = std::min(positions, nodes + run);
      r = Search(0);
      if (r != Result::Abort || nodes >= positions) break;
      for (int t = 0; t < n; ++t) jitter[size_t(t)] = int(SplitMix(draws) % 16);
    }
  }
  proof.positions = std::max<std::int64_t>(1, nodes);
  if (r == Result::Win) {
    proof.verdict = ProofVerdict::Solvable;
    proof.line.reserve(size_t(lineTop));
    for (int i = 0; i < lineTop; ++i)
      proof.line.push_back({place[size_t(line[size_t(i)].first)], place[size_t(line[size_t(i)].second)],
                            ProofMove::Kind::Pair});
  } else {
    proof.verdict = r == Result::Loss ? ProofVerdict::Unsolvable : ProofVerdict::Undecided;
  }
  return proof;
}

// Every other board, on the flat board with the solver's rules: a move is a pair the rules accept (a thaw
// of two frozen tiles included) with everything it sets off, and every position is a copy of the flat state
// (and of the chameleon's generator). The smart player's move is tried first, then every other pair; the
// positions found lost are kept by a hash of what is on the board and of every tile's kinds.
struct ExactSolver::General {
  explicit General(int tableBits) : table(tableBits) {}

  void Setup(const ProofBoard& b) {
    if (b.count > FlatState::MaxSlots)
      throw std::invalid_argument("the exact solver takes at most " + std::to_string(FlatState::MaxSlots) +
                                  " tiles, not " + std::to_string(b.count));
    layout.Build(b.tiles, b.count, b.fenceDir, b.playMode);
    board.Bind(layout);
    n = b.count;
    // A line makes at most one move per tile (a pair, or a thaw of two).
    if (saved.size() < size_t(n) + 2) {
      saved.resize(size_t(n) + 2);
      draws.resize(size_t(n) + 2);
      line.resize(size_t(n) + 2);
    }
    const size_t pairs = std::min<size_t>(size_t(n) * size_t(n) / 2 + 16, size_t(1) << 20);
    if (moves.size() < pairs) moves.resize(pairs);
    chameleons = false;
    for (int i = 0; i < n; ++i)
      chameleons = chameleons || b.tiles[i].objectiveType == ObjectiveType::CharmeleonTile;
    table.Clear();
  }

  Proof Run(std::int64_t positions, const std::function<void(int, int)>& trace, std::uint64_t seed,
            const Random* draws) {
    Proof proof;
    nodes = 0;
    limit = positions;
    onPosition = &trace;
    moveTop = 0;
    lightning = false;
    const Random callers = Extensions::rng();
    if (draws)
      Extensions::rng() = *draws;
    else
      Extensions::rng().Seed(seed);
    board.Reset();
    const Result r = Search(0);
    Extensions::rng() = callers;
    proof.positions = std::max<std::int64_t>(1, nodes);
    proof.randomDraws = chameleons;
    proof.seed = seed;
    if (r == Result::Win) {
      proof.verdict = ProofVerdict::Solvable;
      proof.line.assign(line.begin(), line.begin() + lineLength);
    } else {
      proof.verdict = r == Result::Loss && !lightning ? ProofVerdict::Unsolvable : ProofVerdict::Undecided;
      proof.lightningUntried = r == Result::Loss && lightning;
    }
    return proof;
  }

 private:
  enum class Result { Win, Loss, Abort };
  struct Move {
    std::int16_t a, b;
  };

  std::uint64_t Key() const {
    const FlatState& st = board.State();
    std::uint64_t key = st.fenceOpen ? 0x9E37ull : 0;
    for (int s = 0; s < n; ++s) {
      const FlatSlot& slot = st.slots[size_t(s)];
      if (!slot.Has(FlatSlot::Present)) continue;
      std::uint64_t x = std::uint64_t(s) << 40 ^ std::uint64_t(std::uint8_t(slot.objective)) << 24 ^
                        std::uint64_t(std::uint8_t(slot.blocker)) << 16 ^
                        std::uint64_t(slot.flags & FlatSlot::Up);
      key += SplitMix(x);
    }
    if (chameleons) {
      Random next = Extensions::rng();
      key ^= next.NextUInt64();
    }
    return key;
  }
  bool Known(std::uint64_t key) const { return table.Known(key); }
  void Store(std::uint64_t key) { table.Store(key); }
  ProofMove::Place PlaceOf(int s) const {
    const TileData& d = layout.Tile(s);
    return {d.gridX, d.gridY, d.gridL};
  }

  Result Search(int depth) {
    if (nodes >= limit) return Result::Abort;
    ++nodes;
    if (*onPosition) (*onPosition)(depth, board.State().tilesLeft);
    if (board.IsWin()) {
      lineLength = depth;
      return Result::Win;
    }
    const std::uint64_t key = Key();
    if (Known(key)) return Result::Loss;
    const int from = moveTop;
    int a = -1, b = -1;
    if (bot.FindSmartMove(board, a, b)) moves[size_t(moveTop++)] = {std::int16_t(a), std::int16_t(b)};
    const FlatState& st = board.State();
    const int words = (n + 63) / 64;
    for (int w = 0; w < words; ++w)
      for (std::uint64_t m = st.choosable[size_t(w)]; m; m &= m - 1) {
        const int x = w * 64 + std::countr_zero(m);
        if (board.Slot(x).Powerup() == PowerupType::Lightning) lightning = true;
        for (int v = w; v < words; ++v)
          for (std::uint64_t o =
                   st.choosable[size_t(v)] & (v == w ? ~((std::uint64_t(2) << (x & 63)) - 1) : ~0ull);
               o; o &= o - 1) {
            const int y = v * 64 + std::countr_zero(o);
            if ((x == a && y == b) || (x == b && y == a) || !board.CanMatch(x, y)) continue;
            if (moveTop == int(moves.size())) return Result::Abort;
            moves[size_t(moveTop++)] = {std::int16_t(x), std::int16_t(y)};
          }
      }
    for (int i = from; i < moveTop; ++i) {
      const Move m = moves[size_t(i)];
      board.Save(saved[size_t(depth)]);
      draws[size_t(depth)] = Extensions::rng();
      const bool thaw = board.Slot(m.a).Blocker() == BlockerType::Frozen &&
                        board.Slot(m.b).Blocker() == BlockerType::Frozen;
      line[size_t(depth)] = {PlaceOf(m.a), PlaceOf(m.b),
                             thaw ? ProofMove::Kind::Thaw : ProofMove::Kind::Pair};
      board.Move(m.a, m.b);
      const Result r = Search(depth + 1);
      if (r == Result::Win) return r;
      board.Load(saved[size_t(depth)]);
      Extensions::rng() = draws[size_t(depth)];
      if (r == Result::Abort) {
        moveTop = from;
        return r;
      }
    }
    moveTop = from;
    Store(key);
    return Result::Loss;
  }

  FlatLayout layout;
  FlatBoard board;
  FlatBot bot;
  int n = 0;
  bool chameleons = false, lightning = false;
  std::vector<FlatState> saved;
  std::vector<Random> draws;
  std::vector<ProofMove> line;
  int lineLength = 0;
  std::vector<Move> moves;
  int moveTop = 0;
  LostTable table;
  std::int64_t nodes = 0, limit = 0;
  const std::function<void(int, int)>* onPosition = nullptr;
};

ExactSolver::ExactSolver(int maxTiles, int tableBits)
    : plain(std::make_unique<Plain>(maxTiles, tableBits)), general(std::make_unique<General>(tableBits)) {}

ExactSolver::~ExactSolver() = default;

Proof ExactSolver::Solve(const ProofBoard& board, std::int64_t budget) {
  if (plain->Setup(board)) return plain->Run(budget, onPosition);
  general->Setup(board);
  return general->Run(budget, onPosition, board.seed, board.draws);
}

Proof ExactSolver::Solve(const MapData& map, std::int64_t budget, std::uint64_t seed) {
  return Solve(ProofBoard{map.tiles.data(), int(map.tiles.size()), map.fenceDir, map.playMode, seed}, budget);
}

std::string Describe(const Proof& proof) {
  std::string s = ProofVerdictName(proof.verdict);
  if (proof.verdict == ProofVerdict::Solvable) s += " in " + std::to_string(proof.line.size()) + " moves";
  s += ", " + std::to_string(proof.positions) + " positions";
  if (proof.lightningUntried) s += ", lost unless a lightning tile is tapped (not searched)";
  if (proof.randomDraws) s += ", for the chameleon's draws of seed " + std::to_string(proof.seed);
  return s;
}

}  // namespace Mahjong
