#include "generator/LevelCreator.h"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <string>

#include "board/Config.h"
#include "board/TileUtils.h"
#include "board/Utils.h"
#include "data/DataUtils.h"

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

struct Cell {
  int x = 0, y = 0, l = 0;
};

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

  // Per attempt
  int currentLayer = 0;
  int remain = 0;
  float currentSquare = 0;
  int fenceCount = 0;  // tiles before the layout: the fence
  int fx = 0, fy = 0;
  std::vector<ObjectiveData*> diagonalList, lineList;
};

LevelCreator::LevelCreator() : drawList(std::make_shared<ConcurrentQueue<std::filesystem::path>>()) {
  cachedData.tiles.reserve(Config::MaxTiles);
}

void LevelCreator::CheckSettings() const {
  auto fail = [](const std::string& what) { throw std::invalid_argument("level parameters: " + what); };
  if (width < 1 || width * 2 > Config::MaxWidth)
    fail("width " + std::to_string(width) + " is outside 1 to " + std::to_string(Config::MaxWidth / 2));
  if (height < 1 || height * 2 > Config::MaxHeight)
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
}

void LevelCreator::GenerateCurrentMap(int buildCount) {
  CheckSettings();
  generatorPool.Refresh();
  // The fence covers two layers, so a one-layer level with a fence still needs a second layer of nodes.
  Generation g(2 * width, 2 * height, std::max(totalLayer, Config::FenceLayer), generatorPool);
  for (int i = 0; i < buildCount && !StopRequested(); ++i) {
    RunAttempt(g);
    g.tiles.Clear(true);
    if (onAttemptDone) onAttemptDone();
  }
}

bool LevelCreator::PassesOddPriority(const BoardController& board, int x, int y, int layer, int oddPriority) {
  // The distinct tiles under the candidate's four nodes.
  const Tile* seen[4];
  int count = 0;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const Node* n = board.FindNodeAt(x + dx, y + dy);
      const Tile* t = n ? n->GetOccupied(layer - 1) : nullptr;
      if (t && std::find(seen, seen + count, t) == seen + count) seen[count++] = t;
    }
  return (oddPriority == 1 && count == 4) || (oddPriority == 2 && (count == 2 || count == 3)) ||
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

void LevelCreator::RunAttempt(Generation& g) {
  Random& rand = Utils::Rand();
  SpecialTileService& budget = specialTileService;
  TileController& tc = g.tiles;
  BoardController& board = g.board;
  const int W = g.W, H = g.H;
  const Symmetry sym = symmetry;

  // Why an attempt failed, for designers who run with debug logs.
  auto reject = [this](const char* why) { spdlog::debug("level {}: attempt failed: {}", lvId, why); };

  // 3. Reset
  g.currentLayer = 0;
  g.remain = amount;
  g.currentSquare = 0;
  g.candidates.Clear();
  layerInfo.fill(0);
  if (g.keep) ++g.reuseCount;
  if (g.reuseCount >= ReuseLimit) {
    g.savedBase.Clear();
    g.savedFence = {-1, -1, 0};
    g.reuseCount = 0;
    g.keep = false;
  }
  budget.Refresh();
  budget.canPlaceBigTile = false;

  // 4. Fence. A reused base brings back the fence it was built around, so that the two never overlap.
  g.fenceCount = 0;
  g.fx = g.fy = 0;
  if (budget.HasFence()) {
    int fx = rand.Next(W - 4);
    int fy = rand.Next(H - 4);
    if (MirrorsLeftRight(sym)) fx = (W - 4) / 2;
    if (MirrorsTopBottom(sym)) fy = (H - 4) / 2;
    if (g.keep && g.savedBase.Count() > 0 && g.savedFence.x >= 0) fx = g.savedFence.x, fy = g.savedFence.y;
    tc.AddFence(fx, fy, 0, Config::FenceSize, Config::FenceSize);
    budget.fenceTileGrid = {fx, fy};
    g.fx = fx, g.fy = fy;
    g.fenceCount = 1;
  }

  const float baseSquare = float(W * H);
  auto fill = [&] { return g.currentSquare / baseSquare; };
  auto increaseLayer = [&] {
    if (g.currentLayer + 1 < totalLayer) layerInfo[size_t(g.currentLayer + 1)] = amount - g.remain;
    ++g.currentLayer;
  };
  auto available = [&](int x, int y, int l, int s) {
    return board.IsAvailableAt(x, y, l, s, s) && (l == 0 || board.HasBaseAt(x, y, l - 1, s, s));
  };
  // Places one tile; false when it cannot stand there (a big tile's footprint or any overlap).
  auto addTile = [&](int x, int y, int l, int s) {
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
  };

  // 5. Layout loop
  if (amount > 0) {
    bool newLayer = true;
    for (int loop = 0; loop < MaxLoop && g.remain >= 1; ++loop) {
      if (g.currentLayer >= totalLayer) break;
      bool fullBase = false;
      if (!budget.HasBigTile()) {
        if (g.keep && g.currentLayer == 0) {
          for (const Cell& c : g.savedBase) addTile(c.x, c.y, c.l, Config::NormalSize);
          increaseLayer();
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
        if (baseFill >= 1 && g.currentLayer == 0) {
          // The fence's nodes stay free: the full base goes round it.
          for (int y = 0; y + 2 <= H; y += 2)
            for (int x = 0; x + 2 <= W; x += 2) addTile(x, y, 0, Config::NormalSize);
          increaseLayer();
          g.keep = true;
          fullBase = true;
        }
      } else {
        g.reuseCount = 0;
      }
      if (!fullBase) {
        if (newLayer && budget.currentBigTileNb > 0) budget.canPlaceBigTile = true;
        if (budget.currentBigTileNb == 0) budget.canPlaceBigTile = false;
        if (budget.currentBigTileNb < 0) break;
      }
      if (g.currentLayer >= totalLayer) break;

      // Candidates
      const int L = g.currentLayer;
      g.candidates.Clear();
      int s = budget.canPlaceBigTile ? Config::BigSize : Config::NormalSize;
      if (budget.canPlaceBigTile) {
        for (int y = 2; y <= H - 7; ++y)
          for (int x = 2; x <= W - 7; ++x)
            if (available(x, y, L, s)) g.candidates.Add({x, y, L});
        if (g.candidates.Count() == 0) budget.canPlaceBigTile = false;
      } else {
        for (int y = 0; y <= H - 3; ++y)
          for (int x = 0; x <= W - 3; ++x)
            if (available(x, y, L, s)) g.candidates.Add({x, y, L});
      }

      if (g.candidates.Count() == 0) {
        if (L == 0) {
          if (!Within(fill(), baseFill)) break;
          spdlog::debug("Current fill: {}", fill());
          g.keep = true;
        }
        increaseLayer();
        newLayer = true;
        continue;
      }

      int pick = rand.Next(g.candidates.Count());
      newLayer = false;
      if (L > 0 && !budget.canPlaceBigTile && oddPriority >= 1) {
        auto passes = [&](const Cell& c) { return PassesOddPriority(board, c.x, c.y, L, oddPriority); };
        bool found = false;
        for (int tries = 0; tries < OddPriorityTries && !found; ++tries) {
          if (tries > 0) pick = rand.Next(g.candidates.Count());
          found = passes(g.candidates.Data()[pick]);
        }
        if (!found) pick = rand.Next(g.candidates.Count());
      }
      s = budget.canPlaceBigTile ? Config::BigSize : Config::NormalSize;
      const Cell c = g.candidates.Data()[pick];
      if (!addTile(c.x, c.y, L, s)) break;
      const int mx = W - s - c.x, my = H - s - c.y;
      bool mirrored = true;
      if (MirrorsLeftRight(sym) && mx != c.x) mirrored = mirrored && addTile(mx, c.y, L, s);
      if (mirrored && MirrorsTopBottom(sym) && my != c.y) mirrored = addTile(c.x, my, L, s);
      if (mirrored && sym == Symmetry::XY && mx != c.x && my != c.y) mirrored = addTile(mx, my, L, s);
      if (!mirrored) break;

      if (L == 0 && Within(fill(), baseFill)) {
        increaseLayer();
        newLayer = true;
        g.keep = true;
      }
    }
  }

  // 6. Acceptance
  if (g.remain != 0 || g.currentLayer != totalLayer - 1 || budget.currentBigTileNb != 0)
    return reject("layout not accepted");

  // 7. Fence door
  fenceDoorDir = Direction(rand.Next(4));
  if (budget.HasFence()) {
    const Tile* fence = tc.GetTiles().Data()[0];
    if (!fence->IsBlockOn(fenceDoorDir) || !fence->IsBlockAbove()) return reject("fence door open");
  }

  // 8 to 10. Objectives by stage, placed symmetrically.
  g.diagonalList.clear();
  g.lineList.clear();
  auto placeObjective = [&](Tile* t) {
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
  };

  const FixedList<Tile*>& list = tc.GetTiles();
  const int count = list.Count();
  budget.buildType = SpecialBuildType::Base;
  for (int i = 0; i < count; ++i) {
    Tile* t = list.Data()[i];
    if (t->IsBigTile()) {
      if (!(t->IsBlockLeft() && t->IsBlockRight())) {
        budget.isBigTilesOk = false;
        break;
      }
    } else if (t->objectiveType == ObjectiveType::None && t->IsBlockLeft() && t->IsBlockRight() &&
               budget.GetCurrentSmallTile() > 0) {
      placeObjective(t);
    }
  }
  if (!budget.isBigTilesOk || budget.GetCurrentSmallTile() != 0) return reject("base objectives");

  budget.buildType = SpecialBuildType::Top;
  for (int i = count - 1; i >= 0; --i) {
    Tile* t = list.Data()[i];
    if (t->objectiveType == ObjectiveType::None && t->IsBlockLeft() && t->IsBlockRight() && t->IsBlockTop() &&
        t->IsBlockBottom() && budget.GetCurrentSmallTile() > 0)
      placeObjective(t);
  }
  if (budget.GetCurrentSmallTile() != 0) return reject("top objectives");

  budget.buildType = SpecialBuildType::Mid;
  for (int i = 0; i < count; ++i) {
    Tile* t = list.Data()[i];
    const bool outsideFence =
        t->gridX < g.fx || t->gridX > g.fx + 4 || t->gridY < g.fy || t->gridY > g.fy + 4;
    if (t->objectiveType == ObjectiveType::None && outsideFence && t->gridL >= (totalLayer - 1) / 2 &&
        budget.GetCurrentSmallTile() > 0)
      placeObjective(t);
  }
  if (budget.GetCurrentSmallTile() != 0) return reject("mid objectives");

  // 11, 12. Blockers and power-ups: an equal share per layer, then the remainder over the whole list.
  // layerInfo counts layout tiles, so the ranges start after the fence.
  auto layerRange = [&](int k, int& from, int& to) {
    from = g.fenceCount + layerInfo[size_t(k)];
    to = k + 1 < totalLayer ? g.fenceCount + layerInfo[size_t(k + 1)] : count;
  };
  const int centreColumn = (W - 2) / 2, centreRow = (H - 2) / 2;
  for (BlockerData& b : budget.blockers) {
    auto eligible = [&](const Tile* t) {
      return t->blockerType == BlockerType::None && t->width != 4 &&
             !(MirrorsLeftRight(sym) && t->gridX == centreColumn) &&
             !(MirrorsTopBottom(sym) && t->gridY == centreRow);
    };
    auto condition = [&](const Tile* t) {
      switch (b.type) {
        case BlockerType::Hidden:
          return t->IsBlockLeft() && t->IsBlockRight() && !t->IsBlockAbove();
        case BlockerType::NormalWrap:
          return t->IsBlockLeft() && t->IsBlockRight();
        case BlockerType::UpgradedWrap:
          return t->IsBlockLeft() && t->IsBlockRight() && t->IsBlockTop() && t->IsBlockBottom();
        default:
          return true;
      }
    };
    auto give = [&](Tile* t, int& quota) {
      t->blockerType = b.type;
      --quota;
      --b.currentAmount;
    };
    auto run = [&](int quota, int from, int to) {
      if (to <= from) return;
      int safety = PlacementSafety;
      while (quota > 0) {
        Tile* chosen = nullptr;
        int failures = 0;
        while (!chosen) {
          Tile* t = list.Data()[rand.Next(from, to)];
          if (eligible(t) && (condition(t) || ++failures >= ForcedAfterFailures)) {
            chosen = t;
          } else {
            if (safety - 1 < 0) return;
            safety -= 1;
          }
        }
        if (safety - 2 < 0) return;
        safety -= 2;
        give(chosen, quota);
        const int x = chosen->gridX, y = chosen->gridY, L = chosen->gridL;
        const int mx = W - chosen->width - x, my = H - chosen->height - y;
        auto mirror = [&](int px, int py) {
          Tile* m = tc.FindTileAt(px, py, L);
          if (m && m != chosen && m->blockerType == BlockerType::None) give(m, quota);
        };
        if (MirrorsLeftRight(sym)) mirror(mx, y);
        if (MirrorsTopBottom(sym)) mirror(x, my);
        if (sym == Symmetry::XY) mirror(mx, my);
      }
    };
    if (b.type == BlockerType::Hidden) {
      run(b.maxAmount, 0, count);
    } else {
      const int share = b.maxAmount / totalLayer;
      for (int k = 0; k < totalLayer; ++k) {
        int from, to;
        layerRange(k, from, to);
        run(share, from, to);
      }
      run(b.maxAmount - totalLayer * share, 0, count);
    }
    if (b.currentAmount != 0) return reject("blockers");
  }

  for (PowerupData& p : budget.powerups) {
    auto run = [&](int quota, int from, int to) {
      if (to <= from) return;
      int safety = PlacementSafety;
      while (quota > 0) {
        Tile* t = list.Data()[rand.Next(from, to)];
        if (t->blockerType == BlockerType::None && t->objectiveType == ObjectiveType::None &&
            t->powerupType == PowerupType::None && t->width != 4) {
          if (safety - 2 < 0) return;
          safety -= 2;
          t->powerupType = p.type;
          --quota;
          --p.currentAmount;
        } else {
          if (safety - 1 < 0) return;
          safety -= 1;
        }
      }
    };
    const int share = p.maxAmount / totalLayer;
    for (int k = 0; k < totalLayer; ++k) {
      int from, to;
      layerRange(k, from, to);
      run(share, from, to);
    }
    run(p.maxAmount - totalLayer * share, 0, count);
    if (p.currentAmount != 0) return reject("power-ups");
  }

  // 13. Test and write. The dealer pairs the plain tiles and the chameleons: an odd number of them
  // leaves one without a partner, so no such level is written.
  const int dealt = int(std::count_if(list.begin(), list.end(), [](const Tile* t) {
    return t->objectiveType == ObjectiveType::None || t->objectiveType == ObjectiveType::CharmeleonTile;
  }));
  if (dealt % 2 != 0) return reject("an odd number of tiles to deal");
  CreateData(list, count);
  const TestInfo info = TestWinRate(cachedData, count, testWinRateTime);
  if (StopRequested()) return;  // a test cut short measures nothing
  if (!lastTestSolvable) {
    if (onReport)
      onReport("level " + std::to_string(lvId) + ": a layout that no deal makes solvable was not written");
    return;
  }
  const float rate = testWinRateTime > 0 ? float(info.totalWin) / float(testWinRateTime) : 0.0f;
  if (rate > 0) {
    const ExtraMapInfo extra = LevelInfo(0, 0, coinReward);
    const auto path = DataUtils::SaveTiles(
        exportFolderPath, extra, WinRatePercent(info.totalWin, testWinRateTime), list, count, g.idx);
    drawList->Push(path);
    if (onWritten) onWritten(path);
    ++g.idx;
  }
  if (winRate - Tolerance < rate && rate < winRate + Tolerance) {
    g.savedBase.Clear();
    g.savedFence = {-1, -1, 0};
    g.reuseCount = 0;
    g.keep = false;
  }
}

}  // namespace Mahjong
