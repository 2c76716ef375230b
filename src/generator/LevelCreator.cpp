#include "generator/LevelCreator.h"

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>
#include <algorithm>
#include <deque>
#include <string>

#include "board/Config.h"
#include "board/Extensions.h"
#include "board/TileUtils.h"
#include "board/Utils.h"
#include "data/DataUtils.h"
#include "generator/LevelFiles.h"

namespace Mahjong {

namespace {

constexpr float Tolerance = 0.1f;
constexpr int MaxLoop = 5000;
constexpr int ReuseLimit = 13;
constexpr int MaxCandidates = 440;
constexpr int MaxSavedBase = 445;
constexpr int PlacementSafety = 500;
constexpr int ForcedAfterFailures = 50;
constexpr int OddPriorityTries = 10;
constexpr int DirectionCount = 4;  // the sides a fence door can face

struct Cell {
  int x = 0, y = 0, l = 0;
};

std::string Percent(float rate) {
  return fmt::format("{}%", rate * 100);
}

bool Within(float fill, float target) {
  return fill >= target - Tolerance && fill <= target + Tolerance;
}

}  // namespace

// What lives for one GenerateCurrentMap call: its board, the candidates, the saved base with its keep flag
// and reuse count, and the file index.
struct LevelCreator::Generation {
  Generation(int w, int h, int layers, PoolController& pool)
      : W(w),
        H(h),
        board(w, h, layers),
        tiles(board, pool),
        candidates(MaxCandidates),
        savedBase(MaxSavedBase) {}

  const int W, H;
  BoardController board;
  TileController tiles;
  FixedList<Cell> candidates;
  FixedList<Cell> savedBase;
  Cell savedFence{-1, -1, 0};  // where the fence stood when the base was saved (-1: none)
  bool keep = false;
  int reuseCount = 0;
  int idx = 0;

  // The saved base is not reused any more.
  void ForgetBase() {
    savedBase.Clear();
    savedFence = {-1, -1, 0};
    reuseCount = 0;
    keep = false;
  }

  // What one attempt hands to the next: the saved base and this thread's generators.
  struct Carried {
    FixedList<Cell> savedBase{MaxSavedBase};
    Cell savedFence;
    bool keep = false;
    int reuseCount = 0;
    Random rand, shuffle;
  };
  Carried Save() const { return {savedBase, savedFence, keep, reuseCount, Utils::Rand(), Extensions::rng()}; }
  void Restore(const Carried& c) {
    savedBase = c.savedBase;
    savedFence = c.savedFence;
    keep = c.keep;
    reuseCount = c.reuseCount;
    Utils::Rand() = c.rand;
    Extensions::rng() = c.shuffle;
  }

  // Per attempt
  int currentLayer = 0;
  int remain = 0;
  float currentSquare = 0;
  int fenceCount = 0;  // tiles before the layout: the fence
  int fx = 0, fy = 0;
  std::vector<ObjectiveData*> diagonalList, lineList;
};

// An attempt laid out, whose test may still be playing: what its end needs, and what it handed on.
struct LevelCreator::Laid {
  std::shared_ptr<PendingTest> test;  // none: the attempt ended before a test
  std::vector<TileData> tiles;        // the level as it is written
  ExtraMapInfo info;
  Generation::Carried after;
};

LevelCreator::LevelCreator() : drawList(std::make_shared<ConcurrentQueue<std::filesystem::path>>()) {
  cachedData.tiles.reserve(Config::MaxTiles);
}

void LevelCreator::CheckSettings() const {
  auto fail = [](const std::string& what) { throw std::invalid_argument("level parameters: " + what); };
  if (width < 1 || width > Config::MaxWidth / 2)
    fail("width " + std::to_string(width) + " is outside 1 to " + std::to_string(Config::MaxWidth / 2));
  if (height < 1 || height > Config::MaxHeight / 2)
    fail("height " + std::to_string(height) + " is outside 1 to " + std::to_string(Config::MaxHeight / 2));
  if (totalLayer < 1 || totalLayer > Config::MaxLayer)
    fail("layers " + std::to_string(totalLayer) + " is outside 1 to " + std::to_string(Config::MaxLayer));
  if (amount < 0) fail("amount " + std::to_string(amount) + " is negative");
  if (int(symmetry) < 0 || int(symmetry) > 3)
    fail("symmetry " + std::to_string(int(symmetry)) + " is not 0 to 3");
  if (playMode != PlayMode::Classic && playMode != PlayMode::Collect)
    fail("mode " + std::to_string(int(playMode)) + " is not 0 or 1");
  for (const ObjectiveData& o : specialTileService.objectives)
    if (int(o.type) < 0 || int(o.type) >= int(ObjectiveType::FenceTile))
      fail("objective type " + std::to_string(int(o.type)) + " is not 0 to 8");
  for (const BlockerData& b : specialTileService.blockers)
    if (int(b.type) < 0 || int(b.type) > BlockerTypeMax)
      fail("blocker type " + std::to_string(int(b.type)) + " is not 0 to " + std::to_string(BlockerTypeMax));
  for (const PowerupData& p : specialTileService.powerups)
    if (int(p.type) < 0 || int(p.type) > PowerupTypeMax)
      fail("power-up type " + std::to_string(int(p.type)) + " is not 0 to " + std::to_string(PowerupTypeMax));
  if (specialTileService.HasFence() && (width < 2 || height < 2))
    fail("a fence needs a board of at least 2 x 2 tiles");
  if (baseFill < 0 || baseFill > 1) fail("fill " + Percent(baseFill) + " is outside 0 to 100%");

  // Amounts that no attempt can meet: each attempt would fail the same way.
  const long long capacity = (long long)width * height * totalLayer;
  if (amount > capacity)
    fail("amount " + std::to_string(amount) + " is more than " + std::to_string(width) + " x " +
         std::to_string(height) + " tiles on " + std::to_string(totalLayer) + " layers hold (" +
         std::to_string(capacity) + ")");
  long long objectives = 0, notDealt = 0, blockers = 0, powerups = 0;
  auto amountOf = [&fail](const char* kind, int value) {
    if (value < 0) fail(std::string(kind) + " amount " + std::to_string(value) + " is negative");
    return (long long)value;
  };
  for (const ObjectiveData& o : specialTileService.objectives) {
    objectives += amountOf("objective", o.maxAmount);
    if (o.type != ObjectiveType::CharmeleonTile) notDealt += o.maxAmount;
  }
  for (const BlockerData& b : specialTileService.blockers) blockers += amountOf("blocker", b.maxAmount);
  for (const PowerupData& p : specialTileService.powerups) powerups += amountOf("power-up", p.maxAmount);
  auto atMostAmount = [&](const char* what, long long total) {
    if (total > amount)
      fail(std::string(what) + " " + std::to_string(total) + " are more than the amount " +
           std::to_string(amount));
  };
  atMostAmount("objective tiles", objectives);
  atMostAmount("blockers", blockers);
  atMostAmount("objective tiles and power-ups", objectives + powerups);
  // The dealer pairs every tile but the objectives (chameleons excepted).
  if ((amount - notDealt) % 2 != 0)
    fail("amount " + std::to_string(amount) + " less " + std::to_string(notDealt) +
         " objective tile(s) leaves an odd number of tiles to pair");
}

bool LevelCreator::PassesOddPriority(const BoardController& board, int x, int y, int layer, int oddPriority) {
  // The distinct tiles under the candidate's four nodes.
  constexpr int NodesPerTile = Config::NormalSize * Config::NormalSize;
  const Tile* seen[NodesPerTile];
  int count = 0;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const Node* n = board.FindNodeAt(x + dx, y + dy);
      const Tile* t = n ? n->GetOccupied(layer - 1) : nullptr;
      if (t && std::find(seen, seen + count, t) == seen + count) seen[count++] = t;
    }
  return (oddPriority == 1 && count == NodesPerTile) || (oddPriority == 2 && (count == 2 || count == 3)) ||
         (oddPriority == 3 && count == 1);
}

void LevelCreator::CreateData(const FixedList<Tile*>& tiles, int length) {
  cachedData.tiles.clear();
  for (int i = 0; i < length; ++i) {
    const Tile& t = *tiles.Data()[i];
    cachedData.tiles.emplace_back(t.gridX, t.gridY, t.width, t.height, t.gridL, 0, t.objectiveType,
                                  t.blockerType, t.powerupType, true, 0);
  }
  cachedData.fenceDir = fenceDoorDir;
  cachedData.playMode = playMode;
}

// One generation attempt, one method per stage. Each stage that fails says why and ends the attempt.
class LevelCreator::Attempt {
 public:
  Attempt(LevelCreator& creator, Generation& g)
      : c(creator),
        g(g),
        budget(creator.specialTileService),
        tc(g.tiles),
        board(g.board),
        rand(Utils::Rand()),
        W(g.W),
        H(g.H),
        sym(creator.symmetry) {}

  // Lays the attempt out and, when it makes a level to test, begins its test into `laid`.
  void Run(Laid& laid) {
    Reset();
    PlaceFence();
    if (!BuildLayout()) return Reject("layout not accepted");
    if (!FenceDoorClosed()) return Reject("fence door open");
    if (!PlaceBaseObjectives()) return Reject("base objectives");
    if (!PlaceTopObjectives()) return Reject("top objectives");
    if (!PlaceMidObjectives()) return Reject("mid objectives");
    if (!PlaceBlockers()) return Reject("blockers");
    if (!PlacePowerups()) return Reject("power-ups");
    BeginTest(laid);
  }

 private:
  // Why an attempt failed, for designers who run with debug logs.
  void Reject(const char* why) const { spdlog::debug("level {}: attempt failed: {}", c.lvId, why); }

  void Reset() {
    g.currentLayer = 0;
    g.remain = c.amount;
    g.currentSquare = 0;
    g.candidates.Clear();
    c.layerInfo.fill(0);
    if (g.keep) ++g.reuseCount;
    if (g.reuseCount >= ReuseLimit) g.ForgetBase();
    budget.Refresh();
    budget.canPlaceBigTile = false;
  }

  // A reused base brings back the fence it was built around, so that the two never overlap.
  void PlaceFence() {
    g.fenceCount = 0;
    g.fx = g.fy = 0;
    if (!budget.HasFence()) return;
    int fx = rand.Next(W - Config::FenceSize);
    int fy = rand.Next(H - Config::FenceSize);
    if (MirrorsLeftRight(sym)) fx = (W - Config::FenceSize) / 2;
    if (MirrorsTopBottom(sym)) fy = (H - Config::FenceSize) / 2;
    if (g.keep && g.savedBase.Count() > 0 && g.savedFence.x >= 0) fx = g.savedFence.x, fy = g.savedFence.y;
    tc.AddFence(fx, fy, 0, Config::FenceSize, Config::FenceSize);
    budget.fenceTileGrid = {fx, fy};
    g.fx = fx, g.fy = fy;
    g.fenceCount = 1;
  }

  // Layout

  float Fill() const { return g.currentSquare / float(W * H); }

  void IncreaseLayer() {
    if (g.currentLayer + 1 < c.totalLayer) c.layerInfo[size_t(g.currentLayer + 1)] = c.amount - g.remain;
    ++g.currentLayer;
  }

  bool Available(int x, int y, int l, int s) const {
    return board.IsAvailableAt(x, y, l, s, s) && (l == 0 || board.HasBaseAt(x, y, l - 1, s, s));
  }

  // Places one tile; false when it cannot stand there (a big tile's footprint or any overlap).
  bool AddTile(int x, int y, int l, int s) {
    if (!board.IsAvailableAt(x, y, l, s, s)) return false;
    ObjectiveType objective = ObjectiveType::None;
    if (budget.canPlaceBigTile) {
      if (ObjectiveData* o = budget.Place(x, y, l, s, s))
        objective = o->type;
      else
        budget.isBigTilesOk = false;
    }
    tc.AddTile(x, y, l, s, s, 0, objective, BlockerType::None, PowerupType::None, true, 0);
    --g.remain;
    g.currentSquare += float(s * s);
    return true;
  }

  // Without big tiles the base may come back from an earlier attempt, or be full; true when the current
  // layer was built whole here.
  bool ReuseOrFillBase() {
    if (budget.HasBigTile()) {
      g.reuseCount = 0;
      return false;
    }
    if (g.keep && g.currentLayer == 0) {
      for (const Cell& cell : g.savedBase) AddTile(cell.x, cell.y, cell.l, Config::NormalSize);
      IncreaseLayer();
      newLayer = true;
    }
    if (g.keep && g.savedBase.Count() == 0) {
      g.savedFence = {-1, -1, 0};
      for (const Tile* t : tc.GetTiles()) {
        if (t->objectiveType == ObjectiveType::FenceTile)
          g.savedFence = {t->gridX, t->gridY, t->gridL};
        else
          g.savedBase.Add({t->gridX, t->gridY, t->gridL});
      }
    }
    if (c.baseFill >= 1 && g.currentLayer == 0) {
      // The fence's nodes stay free: the full base goes round it.
      for (int y = 0; y + Config::NormalSize <= H; y += Config::NormalSize)
        for (int x = 0; x + Config::NormalSize <= W; x += Config::NormalSize)
          AddTile(x, y, 0, Config::NormalSize);
      IncreaseLayer();
      g.keep = true;
      return true;
    }
    return false;
  }

  void FindCandidates(int L) {
    g.candidates.Clear();
    if (budget.canPlaceBigTile) {
      for (int y = 2; y <= H - 7; ++y)
        for (int x = 2; x <= W - 7; ++x)
          if (Available(x, y, L, Config::BigSize)) g.candidates.Add({x, y, L});
      if (g.candidates.Count() == 0) budget.canPlaceBigTile = false;
    } else {
      for (int y = 0; y <= H - 3; ++y)
        for (int x = 0; x <= W - 3; ++x)
          if (Available(x, y, L, Config::NormalSize)) g.candidates.Add({x, y, L});
    }
  }

  // A random candidate; above the base a normal tile prefers the support oddPriority asks for.
  int PickCandidate(int L) {
    int pick = rand.Next(g.candidates.Count());
    if (L > 0 && !budget.canPlaceBigTile && c.oddPriority >= 1) {
      bool found = false;
      for (int tries = 0; tries < OddPriorityTries && !found; ++tries) {
        if (tries > 0) pick = rand.Next(g.candidates.Count());
        const Cell& cell = g.candidates.Data()[pick];
        found = PassesOddPriority(board, cell.x, cell.y, L, c.oddPriority);
      }
      if (!found) pick = rand.Next(g.candidates.Count());
    }
    return pick;
  }

  // The tile and its mirror images; false when one of them cannot stand.
  bool AddMirrored(const Cell& cell, int L, int s) {
    if (!AddTile(cell.x, cell.y, L, s)) return false;
    const int mx = W - s - cell.x, my = H - s - cell.y;
    bool mirrored = true;
    if (MirrorsLeftRight(sym) && mx != cell.x) mirrored = mirrored && AddTile(mx, cell.y, L, s);
    if (mirrored && MirrorsTopBottom(sym) && my != cell.y) mirrored = AddTile(cell.x, my, L, s);
    if (mirrored && sym == Symmetry::XY && mx != cell.x && my != cell.y) mirrored = AddTile(mx, my, L, s);
    return mirrored;
  }

  // Lays out the amount of tiles layer by layer; true when the layout is accepted.
  bool BuildLayout() {
    if (c.amount > 0) {
      newLayer = true;
      for (int loop = 0; loop < MaxLoop && g.remain >= 1; ++loop) {
        if (g.currentLayer >= c.totalLayer) break;
        const bool fullBase = ReuseOrFillBase();
        if (!fullBase) {
          if (newLayer && budget.currentBigTileNb > 0) budget.canPlaceBigTile = true;
          if (budget.currentBigTileNb == 0) budget.canPlaceBigTile = false;
          if (budget.currentBigTileNb < 0) break;
        }
        if (g.currentLayer >= c.totalLayer) break;

        const int L = g.currentLayer;
        FindCandidates(L);
        if (g.candidates.Count() == 0) {
          if (L == 0) {
            if (!Within(Fill(), c.baseFill)) break;
            spdlog::debug("Current fill: {}", Fill());
            g.keep = true;
          }
          IncreaseLayer();
          newLayer = true;
          continue;
        }
        const int pick = PickCandidate(L);
        newLayer = false;
        const int s = budget.canPlaceBigTile ? Config::BigSize : Config::NormalSize;
        if (!AddMirrored(g.candidates.Data()[pick], L, s)) break;
        if (L == 0 && Within(Fill(), c.baseFill)) {
          IncreaseLayer();
          newLayer = true;
          g.keep = true;
        }
      }
    }
    return g.remain == 0 && g.currentLayer == c.totalLayer - 1 && budget.currentBigTileNb == 0;
  }

  bool FenceDoorClosed() {
    c.fenceDoorDir = Direction(rand.Next(DirectionCount));
    if (!budget.HasFence()) return true;
    const Tile* fence = tc.GetTiles().Data()[0];
    return fence->IsBlockOn(c.fenceDoorDir) && fence->IsBlockAbove();
  }

  // Objectives by stage, placed symmetrically

  Tile* TileAt(int i) const { return tc.GetTiles().Data()[i]; }
  int Count() const { return tc.GetTiles().Count(); }

  bool PlaceBaseObjectives() {
    g.diagonalList.clear();
    g.lineList.clear();
    budget.buildType = SpecialBuildType::Base;
    for (int i = 0; i < Count(); ++i) {
      Tile* t = TileAt(i);
      if (t->IsBigTile()) {
        if (!(t->IsBlockLeft() && t->IsBlockRight())) {
          budget.isBigTilesOk = false;
          break;
        }
      } else if (t->objectiveType == ObjectiveType::None && t->IsBlockLeft() && t->IsBlockRight() &&
                 budget.GetCurrentSmallTile() > 0) {
        PlaceObjective(t);
      }
    }
    return budget.isBigTilesOk && budget.GetCurrentSmallTile() == 0;
  }

  bool PlaceTopObjectives() {
    budget.buildType = SpecialBuildType::Top;
    for (int i = Count() - 1; i >= 0; --i) {
      Tile* t = TileAt(i);
      if (t->objectiveType == ObjectiveType::None && t->IsBlockLeft() && t->IsBlockRight() &&
          t->IsBlockTop() && t->IsBlockBottom() && budget.GetCurrentSmallTile() > 0)
        PlaceObjective(t);
    }
    return budget.GetCurrentSmallTile() == 0;
  }

  bool PlaceMidObjectives() {
    budget.buildType = SpecialBuildType::Mid;
    for (int i = 0; i < Count(); ++i) {
      Tile* t = TileAt(i);
      const bool outsideFence = t->gridX < g.fx || t->gridX > g.fx + Config::FenceSize || t->gridY < g.fy ||
                                t->gridY > g.fy + Config::FenceSize;
      if (t->objectiveType == ObjectiveType::None && outsideFence && t->gridL >= (c.totalLayer - 1) / 2 &&
          budget.GetCurrentSmallTile() > 0)
        PlaceObjective(t);
    }
    return budget.GetCurrentSmallTile() == 0;
  }

  // Gives t an objective of the current stage with its mirror images. Under a mirror, a kind with too few
  // units left for a whole mirror group waits in a list for a tile on a centre line (or the centre).
  void PlaceObjective(Tile* t) {
    const int x = t->gridX, y = t->gridY, L = t->gridL, w = t->width, h = t->height;
    const int mx = W - w - x, my = H - h - y;
    int& counter = budget.CurrentSmallTile();
    auto take = [&](Tile* tile, ObjectiveData* o, std::vector<ObjectiveData*>& list) {
      tile->objectiveType = o->type;
      --counter;
      if (--o->currentAmount <= 0) list.pop_back();
    };
    int S = 0;
    if (!g.diagonalList.empty()) {
      for (const ObjectiveData* o : g.diagonalList) S += o->currentAmount;
      ObjectiveData* o = g.diagonalList.back();
      Tile* other = tc.FindTileAt(mx, my, L);
      if (o->currentAmount > 1 && (mx == x) != (my == y) && other && other != t &&
          other->objectiveType == ObjectiveType::None) {
        other->objectiveType = o->type;
        --counter;
        --o->currentAmount;
        take(t, o, g.diagonalList);
        return;
      }
      if (mx == x && my == y && o->currentAmount > 0) {
        take(t, o, g.diagonalList);
        return;
      }
    }
    if (!g.lineList.empty()) {
      for (const ObjectiveData* o : g.lineList) S += o->currentAmount;
      if ((sym == Symmetry::Y && mx == x) || (sym == Symmetry::X && my == y)) {
        take(t, g.lineList.back(), g.lineList);
        return;
      }
    }
    if (S == counter) return;  // every unit left waits for a tile on a centre line
    ObjectiveData* o = budget.Place(x, y, L, w, h);
    if (!o) return;
    const bool needsFour = sym == Symmetry::XY && o->currentAmount < 3;
    const bool needsTwo = (sym == Symmetry::Y || sym == Symmetry::X) && o->currentAmount == 0;
    if (needsFour || needsTwo) {
      ++o->currentAmount;
      ++counter;
      o->isOk = true;
      (needsFour ? g.diagonalList : g.lineList).push_back(o);
      return;
    }
    t->objectiveType = o->type;
    auto mirror = [&](int px, int py) {
      Tile* m = tc.FindTileAt(px, py, L);
      if (!m || m == t || m->objectiveType != ObjectiveType::None) return;
      if (ObjectiveData* given = budget.Place(px, py, L, w, h)) m->objectiveType = given->type;
    };
    if (MirrorsLeftRight(sym) && mx != x) mirror(mx, y);
    if (MirrorsTopBottom(sym) && my != y) mirror(x, my);
    if (sym == Symmetry::XY && mx != x && my != y) mirror(mx, my);
  }

  // Blockers and power-ups

  // The tiles of layer k, as list indexes [from, to). layerInfo counts layout tiles, so the ranges start
  // after the fence.
  std::pair<int, int> LayerRange(int k) const {
    const int from = g.fenceCount + c.layerInfo[size_t(k)];
    const int to = k + 1 < c.totalLayer ? g.fenceCount + c.layerInfo[size_t(k + 1)] : Count();
    return {from, to};
  }

  // Gives up to quota tiles drawn at random from [from, to) what `give` gives: a tile `accept` turns down
  // costs one of the safety budget, a given one two, and the run ends when the budget cannot pay. `give`
  // returns how many tiles it gave (mirror images count); `accept` may count its refusals since the last
  // tile given.
  template <typename Accept, typename Give>
  void Spread(int quota, int from, int to, Accept accept, Give give) {
    if (to <= from) return;
    int safety = PlacementSafety;
    int refusals = 0;
    while (quota > 0) {
      Tile* t = TileAt(rand.Next(from, to));
      if (!accept(t, refusals)) {
        if (safety - 1 < 0) return;
        safety -= 1;
        continue;
      }
      if (safety - 2 < 0) return;
      safety -= 2;
      refusals = 0;
      quota -= give(t);
    }
  }

  // An equal share per layer, then the remainder over the whole list.
  template <typename Accept, typename Give>
  void SpreadByLayer(int total, Accept accept, Give give) {
    const int share = total / c.totalLayer;
    for (int k = 0; k < c.totalLayer; ++k) {
      const auto [from, to] = LayerRange(k);
      Spread(share, from, to, accept, give);
    }
    Spread(total - c.totalLayer * share, 0, Count(), accept, give);
  }

  static bool Suits(BlockerType type, const Tile* t) {
    switch (type) {
      case BlockerType::Hidden:
        return t->IsBlockLeft() && t->IsBlockRight() && !t->IsBlockAbove();
      case BlockerType::NormalWrap:
        return t->IsBlockLeft() && t->IsBlockRight();
      case BlockerType::UpgradedWrap:
        return t->IsBlockLeft() && t->IsBlockRight() && t->IsBlockTop() && t->IsBlockBottom();
      default:
        return true;
    }
  }

  // Each kind in turn, mirrored; a tile that does not suit the kind is taken anyway after
  // ForcedAfterFailures refusals.
  bool PlaceBlockers() {
    const int centreColumn = (W - Config::NormalSize) / 2, centreRow = (H - Config::NormalSize) / 2;
    for (BlockerData& b : budget.blockers) {
      auto accept = [&](const Tile* t, int& refusals) {
        const bool eligible = t->blockerType == BlockerType::None && t->width != Config::BigSize &&
                              !(MirrorsLeftRight(sym) && t->gridX == centreColumn) &&
                              !(MirrorsTopBottom(sym) && t->gridY == centreRow);
        return eligible && (Suits(b.type, t) || ++refusals >= ForcedAfterFailures);
      };
      auto give = [&](Tile* chosen) {
        int given = 1;
        chosen->blockerType = b.type;
        --b.currentAmount;
        const int x = chosen->gridX, y = chosen->gridY, L = chosen->gridL;
        const int mx = W - chosen->width - x, my = H - chosen->height - y;
        auto mirror = [&](int px, int py) {
          Tile* m = tc.FindTileAt(px, py, L);
          if (!m || m == chosen || m->blockerType != BlockerType::None) return;
          m->blockerType = b.type;
          --b.currentAmount;
          ++given;
        };
        if (MirrorsLeftRight(sym)) mirror(mx, y);
        if (MirrorsTopBottom(sym)) mirror(x, my);
        if (sym == Symmetry::XY) mirror(mx, my);
        return given;
      };
      if (b.type == BlockerType::Hidden)
        Spread(b.maxAmount, 0, Count(), accept, give);
      else
        SpreadByLayer(b.maxAmount, accept, give);
      if (b.currentAmount != 0) return false;
    }
    return true;
  }

  // Each kind in turn on plain tiles, without mirror images.
  bool PlacePowerups() {
    for (PowerupData& p : budget.powerups) {
      auto accept = [](const Tile* t, int&) {
        return t->blockerType == BlockerType::None && t->objectiveType == ObjectiveType::None &&
               t->powerupType == PowerupType::None && t->width != Config::BigSize;
      };
      auto give = [&p](Tile* t) {
        t->powerupType = p.type;
        --p.currentAmount;
        return 1;
      };
      SpreadByLayer(p.maxAmount, accept, give);
      if (p.currentAmount != 0) return false;
    }
    return true;
  }

  // The dealer pairs the plain tiles and the chameleons: an odd number of them leaves one without a
  // partner, so no such level is written.
  void BeginTest(Laid& laid) {
    const FixedList<Tile*>& list = tc.GetTiles();
    const int count = list.Count();
    const int dealt = int(std::count_if(list.begin(), list.end(), [](const Tile* t) {
      return t->objectiveType == ObjectiveType::None || t->objectiveType == ObjectiveType::CharmeleonTile;
    }));
    if (dealt % 2 != 0) return Reject("an odd number of tiles to deal");
    c.CreateData(list, count);
    laid.test = c.BeginTest(c.cachedData, count, c.testWinRateTime);
    laid.tiles.reserve(size_t(count));
    for (int i = 0; i < count; ++i) laid.tiles.emplace_back(*list[i]);
    laid.info = c.Header();
    laid.info.moveLimit = laid.info.timeLimit = 0;  // a generated level carries no limits
  }

  LevelCreator& c;
  Generation& g;
  SpecialTileService& budget;
  TileController& tc;
  BoardController& board;
  Random& rand;
  const int W, H;
  const Symmetry sym;
  bool newLayer = true;
};

bool LevelCreator::Conclude(Laid& laid, int attempt, int& idx, std::vector<Write>& writes) {
  if (!laid.test) return false;
  const TestInfo info = FinishTest(*laid.test);
  if (StopRequested()) return false;  // a test cut short measures nothing
  if (!lastTestSolvable) {
    if (onReport)
      onReport("level " + std::to_string(lvId) + ": a layout that no deal makes solvable was not written");
    return false;
  }
  const float rate = testWinRateTime > 0 ? float(info.totalWin) / float(testWinRateTime) : 0.0f;
  if (rate > 0) {
    // With a team the file is written (and flushed) by a free thread: this one lays out the next attempt.
    auto write = [this, tiles = std::move(laid.tiles), level = laid.info,
                  percent = WinRatePercent(info.totalWin, testWinRateTime), index = idx++] {
      const auto path = DataUtils::SaveTiles(exportFolderPath, level, percent, tiles, index);
      drawList->Push(path);
      if (onWritten) onWritten(path);
    };
    if (team)
      writes.push_back({team->Start(1,
                                    [write](int, GameBoard&) {
                                      write();
                                      return true;
                                    }),
                        attempt});
    else
      write();
  }
  // A base that gave the rate asked for is not reused: the next attempts look for other layouts.
  return winRate - Tolerance < rate && rate < winRate + Tolerance;
}

void LevelCreator::FinishWrites(std::vector<Write>& writes) {
  std::exception_ptr first;
  for (Write& write : writes) {
    try {
      team->Finish(write.ticket, games);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  writes.clear();
  if (first) std::rethrow_exception(first);
}

void LevelCreator::GenerateCurrentMap(int buildCount) {
  CheckSettings();
  generatorPool.Refresh();
  // The fence covers two layers, so a one-layer level with a fence still needs a second layer of nodes.
  Generation g(2 * width, 2 * height, std::max(totalLayer, Config::FenceLayer), generatorPool);
  // Files of an earlier run with this level id stay: this run's numbers follow theirs.
  g.idx = NextLevelIndex(exportFolderPath / std::to_string(lvId), lvId);
  // With a team, the next attempts are laid out while the games of the earlier ones play. Each is laid out
  // as if the tests before it kept the saved base; when one forgets it, the attempts after it are laid out
  // again from the state it left, so the files are those of one attempt after the other.
  const size_t ahead = size_t(team ? std::max(1, lookahead) : 1);
  // While the oldest test's last games are still played elsewhere (a thread that waits for a core holds
  // them), up to this many: the other threads then play the games of later attempts instead of waiting
  // for this one to conclude.
  const size_t most = 2 * ahead;
  std::deque<Laid> laid;
  std::vector<Write> writes;
  try {
    int next = 0;
    auto layOut = [&] {
      laid.emplace_back();
      Attempt(*this, g).Run(laid.back());
      g.tiles.Clear(true);
      laid.back().after = g.Save();
      ++next;
    };
    for (int done = 0; done < buildCount && !StopRequested(); ++done) {
      while (next < buildCount && laid.size() < ahead && !StopRequested()) layOut();
      if (laid.empty()) break;
      while (team && next < buildCount && laid.size() < most && !StopRequested() && laid.front().test &&
             !TestEnded(*laid.front().test))
        layOut();
      Laid oldest = std::move(laid.front());
      laid.pop_front();
      if (Conclude(oldest, done, g.idx, writes)) {
        if (!laid.empty()) {
          laid.clear();  // cancels their games
          g.Restore(oldest.after);
          next = done + 1;
        }
        g.ForgetBase();
      }
      if (onAttemptDone) onAttemptDone();
      // A write that no free thread took while the next attempt was gathered is done here: every thread
      // may be busy playing.
      while (!writes.empty() && writes.front().attempt < done && team->Help(writes.front().ticket, games))
        writes.erase(writes.begin());
    }
  } catch (...) {
    // The levels already measured are still written.
    laid.clear();
    try {
      FinishWrites(writes);
    } catch (...) {
    }
    throw;
  }
  laid.clear();
  FinishWrites(writes);
}

}  // namespace Mahjong
