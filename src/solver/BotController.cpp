#include "solver/BotController.h"

#include <algorithm>
#include <array>

#include "board/Config.h"
#include "board/TileUtils.h"

namespace Mahjong {

BotController::BotController() : availableTiles(Config::MaxTiles) {
  pairing.resize(Config::MaxTiles);
  orders.resize(Config::MaxTiles);
}

void BotController::Collect(const TileController& tileController, bool lastFirst) {
  // The list has room for every tile of the largest board, so the candidates are written unchecked.
  const FixedList<Tile*>& tiles = tileController.GetTiles();
  const int n = tiles.Count();
  Tile* const* t = tiles.Data();
  Tile** out = availableTiles.Data();
  int count = 0;
  if (lastFirst) {
    for (int i = n - 1; i >= 0; --i)
      if (t[i]->CanChoose()) out[count++] = t[i];
  } else {
    for (int i = 0; i < n; ++i)
      if (t[i]->CanChoose()) out[count++] = t[i];
  }
  availableTiles.currentIndex = count;
}

// What Prepare counts over the candidates, kept in locals: stores to the table could otherwise alias the
// members, every round.
struct BotController::KeyCounts {
  int objectives = 0, blockers = 0, frozens = 0;
  bool fit = true;
};

// One candidate's pairing key, and what kind of pair it would make.
inline void BotController::PrepareOne(const Tile& t, bool fenced, Pairing& p, KeyCounts& counts) {
  if (PairKey::IsPlain(t.objectiveType, t.blockerType, t.powerupType)) {
    // Most candidates: their key straight away.
    p.Key(PairKey::OfPlain(t.type));
    p.objective = p.blocker = false;
    counts.fit = counts.fit && p.dense >= 0;
    return;
  }
  p.Key(t.Pairing(fenced));
  p.objective = t.objectiveType != ObjectiveType::None;
  p.blocker = t.blockerType != BlockerType::None;
  if (p.Never()) return;
  if (p.Frozen()) {
    ++counts.frozens;
    return;
  }
  counts.objectives += p.objective;
  counts.blockers += p.blocker;
  counts.fit = counts.fit && p.dense >= 0;
}

void BotController::Keep(const KeyCounts& counts) {
  objectives = counts.objectives;
  blockers = counts.blockers;
  frozens = counts.frozens;
  keysFit = counts.fit;
}

// The candidates' pairing keys, and what kind of pair each would make.
void BotController::Prepare(const TileController& tileController) {
  const bool fenced = tileController.fence != nullptr;
  KeyCounts counts;
  const int n = availableTiles.Count();
  Tile* const* candidates = availableTiles.Data();
  Pairing* out = pairing.data();
  for (int i = 0; i < n; ++i) PrepareOne(*candidates[i], fenced, out[i], counts);
  Keep(counts);
}

namespace {

// No tile gains the Flip blocker during a play, so a play asks once whether the turn after each move has
// anything to do.
bool HasFlipTiles(const TileController& tileController) {
  for (const Tile* t : tileController.GetTiles())
    if (t->blockerType == BlockerType::Flip) return true;
  return false;
}

}  // namespace

bool BotController::PlaySmart(TileController& tileController) {
  const bool flips = HasFlipTiles(tileController);
  for (bool first = true;; first = false) {
    if (tileController.IsWin()) {
      availableTiles.Clear();
      return true;
    }
    if (first || !incrementalCandidates || tileController.ChangesLost()) {
      // Each tile's place in the list orders the candidates that later moves put back.
      const FixedList<Tile*>& tiles = tileController.GetTiles();
      for (int i = 0; i < tiles.Count(); ++i) {
        tiles.Data()[i]->solverOrder = i;
        tiles.Data()[i]->solverCandidate = false;
      }
      availableTiles.Clear();
      Collect(tileController, true);
      Prepare(tileController);
      misfits = 0;
      for (int k = 0; k < availableTiles.Count(); ++k) {
        availableTiles.Data()[k]->solverCandidate = true;
        orders[size_t(k)] = availableTiles.Data()[k]->solverOrder;
        misfits +=
            !pairing[size_t(k)].Never() && !pairing[size_t(k)].Frozen() && pairing[size_t(k)].dense < 0;
      }
    } else {
      Update(tileController);
    }
    tileController.TakeChanges();
    if (!MakeMove(tileController, false, flips, true)) return false;
  }
}

// What one candidate adds to the counts of Prepare.
void BotController::Count(const Pairing& p, int sign) {
  if (p.Never()) return;
  if (p.Frozen()) {
    frozens += sign;
    return;
  }
  objectives += sign * p.objective;
  blockers += sign * p.blocker;
  misfits += sign * (p.dense < 0);
}

void BotController::Update(const TileController& tileController) {
  const bool fenced = tileController.fence != nullptr;
  Tile** candidates = availableTiles.Data();
  Pairing* keys = pairing.data();
  int* order = orders.data();
  int n = availableTiles.Count();
  KeyCounts ignored;
  // A tile noted twice is looked at twice, to the same effect.
  for (Tile* t : tileController.Changed()) {
    const bool present = t->solverCandidate, free = t->CanChoose();
    if (!present && !free) continue;  // most of the tiles a removal touches: still held
    // The candidates run from the latest tile in the list to the earliest.
    const int o = t->solverOrder;
    int lo = 0, hi = n;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (order[mid] > o)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (present) {
      Count(keys[lo], -1);
      if (free) {
        PrepareOne(*t, fenced, keys[lo], ignored);  // its kinds may have changed (a thaw, an unwrap)
        Count(keys[lo], +1);
        continue;
      }
      std::move(candidates + lo + 1, candidates + n, candidates + lo);
      std::move(keys + lo + 1, keys + n, keys + lo);
      std::move(order + lo + 1, order + n, order + lo);
      candidates[--n] = nullptr;
      t->solverCandidate = false;
    } else if (free) {
      std::move_backward(candidates + lo, candidates + n, candidates + n + 1);
      std::move_backward(keys + lo, keys + n, keys + n + 1);
      std::move_backward(order + lo, order + n, order + n + 1);
      candidates[lo] = t;
      t->solverCandidate = true;
      order[lo] = o;
      PrepareOne(*t, fenced, keys[lo], ignored);
      Count(keys[lo], +1);
      ++n;
    }
  }
  availableTiles.currentIndex = n;
  keysFit = misfits == 0;
}

bool BotController::PlayDump(TileController& tileController, int& move) {
  const bool flips = HasFlipTiles(tileController);
  move = 0;
  for (;;) {
    ++move;
    availableTiles.Clear();
    if (tileController.IsWin()) return true;
    Collect(tileController, false);
    if (!MakeMove(tileController, true, flips)) {
      move = -1;
      return false;
    }
  }
}

bool BotController::PlayDump(TileController& tileController) {
  int move;
  return PlayDump(tileController, move);
}

bool BotController::FindSmart(TileController& tileController, Tile*& tile1, Tile*& tile2) {
  Collect(tileController, true);
  return FindMatchedTiles(tileController, tile1, tile2);
}

bool BotController::FindSmartMove(TileController& tileController, Tile*& tile1, Tile*& tile2) {
  Collect(tileController, true);
  Prepare(tileController);
  int a = -1, b = -1;
  if (!(keysFit ? FindMove(a, b) : FindMoveByScan(a, b))) {
    tile1 = tile2 = nullptr;
    return false;
  }
  tile1 = availableTiles.Data()[a];
  tile2 = availableTiles.Data()[b];
  return true;
}

bool BotController::FindMatchedTiles(TileController& tileController, Tile*& t1, Tile*& t2) {
  Prepare(tileController);
  const int n = availableTiles.Count();
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (pairing[size_t(i)].Key().Pairs(pairing[size_t(j)].Key())) {
        t1 = availableTiles.Data()[i];
        t2 = availableTiles.Data()[j];
        return true;
      }
  t1 = t2 = nullptr;
  return false;
}

// Picks the move of the full pair scan without scanning every pair: per key, the nearest or the last partner
// of each candidate. Same pairs as the scan in FindMoveByScan, in the same order.
bool BotController::FindMove(int& moveA, int& moveB) const {
  const int n = availableTiles.Count();
  std::array<int, PairKey::DenseKeys> last, lastObjective;
  // 1. The first objective pair in scan order: the smallest i with a partner, its nearest partner.
  int immediateA = -1, immediateB = -1;
  if (objectives > 0) {
    last.fill(-1);
    lastObjective.fill(-1);
  }
  for (int i = objectives > 0 ? n - 1 : -1; i >= 0; --i) {
    const Pairing& p = pairing[size_t(i)];
    if (p.Never() || p.Frozen()) continue;
    const int k = p.dense;
    const int j = p.objective ? last[size_t(k)] : lastObjective[size_t(k)];
    if (j >= 0) immediateA = i, immediateB = j;  // a smaller i replaces it
    last[size_t(k)] = i;
    if (p.objective) lastObjective[size_t(k)] = i;
  }
  if (immediateA >= 0) {
    moveA = immediateA, moveB = immediateB;
    return true;
  }
  // 2. The last blocked pair: the later of the last two frozen tiles and the last pair with a blocker.
  int blockedA = -1, blockedB = -1;
  int frozen2 = -1, frozen1 = -1;
  for (int i = frozens >= 2 ? n - 1 : -1; i >= 0 && frozen2 < 0; --i) {
    const Pairing& p = pairing[size_t(i)];
    if (p.Never() || !p.Frozen()) continue;
    if (frozen1 < 0)
      frozen1 = i;
    else
      frozen2 = i;
  }
  std::array<int, PairKey::DenseKeys>& lastAny = last;
  std::array<int, PairKey::DenseKeys>& lastBlocker = lastObjective;
  if (blockers > 0) {
    lastAny.fill(-1);
    lastBlocker.fill(-1);
  }
  for (int i = blockers > 0 ? n - 1 : -1; i >= 0; --i) {
    const Pairing& p = pairing[size_t(i)];
    if (p.Never() || p.Frozen() || p.objective) continue;
    const int k = p.dense;
    const int j = p.blocker ? lastAny[size_t(k)] : lastBlocker[size_t(k)];
    if (j >= 0) {
      blockedA = i, blockedB = j;
      break;
    }
    if (lastAny[size_t(k)] < 0) lastAny[size_t(k)] = i;
    if (p.blocker && lastBlocker[size_t(k)] < 0) lastBlocker[size_t(k)] = i;
  }
  if (frozen2 >= 0 && (frozen2 > blockedA || (frozen2 == blockedA && frozen1 > blockedB)))
    blockedA = frozen2, blockedB = frozen1;
  if (blockedA >= 0) {
    moveA = blockedA, moveB = blockedB;
    return true;
  }
  // 3. The last plain pair.
  lastAny.fill(-1);
  for (int i = n - 1; i >= 0; --i) {
    const Pairing& p = pairing[size_t(i)];
    if (p.Never() || p.Frozen() || p.objective || p.blocker) continue;
    const int k = p.dense;
    if (lastAny[size_t(k)] >= 0) {
      moveA = i, moveB = lastAny[size_t(k)];
      return true;
    }
    lastAny[size_t(k)] = i;
  }
  return false;
}

// Every pair (a, b), a before b: an objective pair at once (the first found); else the last frozen or
// blocker pair; else the last plain pair.
bool BotController::FindMoveByScan(int& moveA, int& moveB) const {
  const int n = availableTiles.Count();
  int blockedA = -1, blockedB = -1, plainA = -1, plainB = -1;
  for (int i = 0; i < n; ++i) {
    const Pairing a = pairing[size_t(i)];
    if (a.Never()) continue;
    for (int j = i + 1; j < n; ++j) {
      const Pairing& b = pairing[size_t(j)];
      if (!a.Key().Pairs(b.Key())) continue;
      if (a.Frozen() && b.Frozen()) {
        blockedA = i, blockedB = j;
      } else if (a.objective || b.objective) {
        moveA = i, moveB = j;
        return true;
      } else if (!a.blocker && !b.blocker) {
        plainA = i, plainB = j;
      } else {
        blockedA = i, blockedB = j;
      }
    }
  }
  if (blockedA >= 0) {
    moveA = blockedA, moveB = blockedB;
    return true;
  }
  if (plainA >= 0) {
    moveA = plainA, moveB = plainB;
    return true;
  }
  return false;
}

bool BotController::FindMatchedTiles(TileController& tileController, bool isDump) {
  return MakeMove(tileController, isDump, true);
}

bool BotController::MakeMove(TileController& tileController, bool isDump, bool flips, bool prepared) {
  if (isDump) availableTiles.Shuffle();
  if (!prepared) Prepare(tileController);
  int moveA = -1, moveB = -1;
  const bool found = keysFit ? FindMove(moveA, moveB) : FindMoveByScan(moveA, moveB);
  if (!found) return false;

  Tile* a = availableTiles.Data()[moveA];
  Tile* b = availableTiles.Data()[moveB];
  BotMove trace;
  BotMove* traced = nullptr;
  if (onMove) {
    trace.a = {a->gridX, a->gridY, a->gridL};
    trace.b = {b->gridX, b->gridY, b->gridL};
    traced = &trace;
  }
  if (a->blockerType == BlockerType::Frozen && b->blockerType == BlockerType::Frozen) {
    trace.thaw = true;
    // A thaw is a move of its own: no flip follows it.
    if (auto report = tileController.RemoveFrozen(a, b)) PlayOut(tileController, *report, traced);
  } else {
    trace.thaw = false;
    const AffectedTilesInfo report = tileController.Remove(a, b, true);
    PlayOut(tileController, report, traced);
    if (flips) tileController.Flip(true);
  }
  if (traced) onMove(trace);
  return true;
}

void BotController::HandleAfftected(TileController& tileController, const AffectedTilesInfo& info, Tile*,
                                    Tile*) {
  PlayOut(tileController, info, nullptr);
}

void BotController::PlayOut(TileController& tileController, const AffectedTilesInfo& info, BotMove* trace) {
  // Each self-destruction is played out completely, with the chain it sets off, before the next.
  for (Tile* t : info.selfDestructiveTiles) {
    if (trace) trace->selfDestructed.push_back({t->gridX, t->gridY, t->gridL});
    const AffectedTilesInfo chain = tileController.Remove(t, nullptr, true);
    PlayOut(tileController, chain, trace);
  }
  for (const CharmeleonInfo& c : info.charmeleonTiles)
    if (c.next) {
      c.next->Refresh(c.next->type, ObjectiveType::CharmeleonTile, c.next->blockerType, c.next->powerupType);
      tileController.NoteChanged(c.next);
    }
}

}  // namespace Mahjong
