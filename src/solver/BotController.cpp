#include "solver/BotController.h"

#include "board/Config.h"
#include "board/TileUtils.h"

namespace Mahjong {

BotController::BotController() : availableTiles(Config::MaxTiles) {
  pairing.resize(Config::MaxTiles);
}

void BotController::Collect(const TileController& tileController, bool lastFirst) {
  availableTiles.Clear();
  const FixedList<Tile*>& tiles = tileController.GetTiles();
  const int n = tiles.Count();
  Tile* const* t = tiles.Data();
  if (lastFirst) {
    for (int i = n - 1; i >= 0; --i)
      if (t[i]->CanChoose()) availableTiles.Add(t[i]);
  } else {
    for (int i = 0; i < n; ++i)
      if (t[i]->CanChoose()) availableTiles.Add(t[i]);
  }
}

// The pair rule for choosable tiles (face up) as keys: CanMatch(a, b) holds exactly when neither key is -1
// and either both are frozen or neither is and the keys are equal.
void BotController::Prepare(const TileController& tileController) {
  const bool fenced = tileController.fence != nullptr;
  for (int i = 0; i < availableTiles.Count(); ++i) {
    const Tile& t = *availableTiles.Data()[i];
    Pairing& p = pairing[size_t(i)];
    p.frozen = t.blockerType == BlockerType::Frozen;
    p.objective = t.objectiveType != ObjectiveType::None;
    p.blocker = t.blockerType != BlockerType::None;
    if (t.powerupType != PowerupType::None || (fenced && t.objectiveType == ObjectiveType::OstrichTile))
      p.key = -1;
    else if (p.frozen)
      p.key = 0;
    else if (t.objectiveType != ObjectiveType::None && t.objectiveType != ObjectiveType::CharmeleonTile)
      p.key = TileUtils::IsSpecifiedType(t.objectiveType) ? -2 - int(t.objectiveType) : -1;
    else
      p.key = t.type < 0 ? t.type - 100 : t.type;
    if (p.key == -1) p.frozen = false;
  }
}

namespace {

inline bool Pairs(int ka, bool fa, int kb, bool fb) {
  if (ka == -1 || kb == -1) return false;
  if (fa || fb) return fa && fb;
  return ka == kb;
}

}  // namespace

bool BotController::PlaySmart(TileController& tileController) {
  for (;;) {
    availableTiles.Clear();
    if (tileController.IsWin()) return true;
    Collect(tileController, true);
    if (!FindMatchedTiles(tileController, false)) return false;
  }
}

bool BotController::PlayDump(TileController& tileController, int& move) {
  move = 0;
  for (;;) {
    ++move;
    availableTiles.Clear();
    if (tileController.IsWin()) return true;
    Collect(tileController, false);
    if (!FindMatchedTiles(tileController, true)) {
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

bool BotController::FindMatchedTiles(TileController& tileController, Tile*& t1, Tile*& t2) {
  Prepare(tileController);
  const int n = availableTiles.Count();
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (Pairs(pairing[size_t(i)].key, pairing[size_t(i)].frozen, pairing[size_t(j)].key,
                pairing[size_t(j)].frozen)) {
        t1 = availableTiles.Data()[i];
        t2 = availableTiles.Data()[j];
        return true;
      }
  t1 = t2 = nullptr;
  return false;
}

bool BotController::FindMatchedTiles(TileController& tileController, bool isDump) {
  if (isDump) availableTiles.Shuffle();
  Prepare(tileController);
  const int n = availableTiles.Count();
  int blockedA = -1, blockedB = -1, plainA = -1, plainB = -1, moveA = -1, moveB = -1;
  for (int i = 0; i < n && moveA < 0; ++i) {
    const Pairing a = pairing[size_t(i)];
    if (a.key == -1) continue;
    for (int j = i + 1; j < n; ++j) {
      const Pairing& b = pairing[size_t(j)];
      if (!Pairs(a.key, a.frozen, b.key, b.frozen)) continue;
      if (a.frozen && b.frozen) {
        blockedA = i, blockedB = j;
      } else if (a.objective || b.objective) {
        moveA = i, moveB = j;
        break;
      } else if (!a.blocker && !b.blocker) {
        plainA = i, plainB = j;
      } else {
        blockedA = i, blockedB = j;
      }
    }
  }
  if (moveA < 0) {
    if (blockedA >= 0)
      moveA = blockedA, moveB = blockedB;
    else if (plainA >= 0)
      moveA = plainA, moveB = plainB;
    else
      return false;
  }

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
    tileController.Flip(true);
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
    if (c.next)
      c.next->Refresh(c.next->type, ObjectiveType::CharmeleonTile, c.next->blockerType, c.next->powerupType);
}

}  // namespace Mahjong
