#include "solver/GameUtils.h"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "board/Extensions.h"
#include "board/Utils.h"
#include "engine/core/Random.h"
#include "solver/ExactSolver.h"
#include "solver/FlatBoard.h"
#include "solver/FlatDeal.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong {

int GameUtils::GenMapCore(MapData& mapData, TileController& tileController, BoardController*,
                          PoolController* poolController, bool shuffling, int faces) {
  int deals = 0;
  // The pool of play makes views; test boards are built without them. Its former setting comes back after.
  const bool hadViews = poolController && poolController->withView;
  if (shuffling) {
    const int n = int(mapData.tiles.size());
    if (poolController) poolController->withView = false;
    // The deals and their checks on flat boards, made once for the layout: the same faces as the tile
    // controller's deals and plays would give.
    auto flat = std::make_unique<FlatSolver>();
    flat->Build(mapData.tiles.data(), n, mapData.fenceDir, mapData.playMode);
    for (int i = 0;; ++i) {
      flat->dealer.TestedDeal(flat->bot, mapData.tiles.data(), faces);
      ++deals;
      if (i >= MaxSafeCheck) break;
      if (flat->Solvable(mapData.tiles.data())) break;
    }
  }
  tileController.Clear(true);
  if (poolController) {
    poolController->EmptyPool();
    poolController->withView = hadViews;
  }
  return deals;
}

void GameUtils::GenMapSync(MapData& mapData, TileController& tileController, BoardController* boardController,
                           PoolController* poolController, bool shuffling, bool isShowFreeTile, int faces) {
  GenMapCore(mapData, tileController, boardController, poolController, shuffling, faces);
  InitTiles(tileController, mapData, int(mapData.tiles.size()), true, true);
  tileController.SetupData(true, tileController.RemoveTilesShared());
  if (isShowFreeTile) tileController.ShowFreeTile();
}

namespace {

// The faces on the board, handed out two at a time until a type's count runs out. Types keep the order
// in which they first appear on the board.
struct Supply {
  std::vector<std::pair<int, int>> maxCount;  // type, tiles showing it
  std::vector<int> currentCount;              // per entry of maxCount
  std::vector<int> available;                 // indexes into maxCount

  void Count(const FixedList<Tile*>& tiles) {
    for (const Tile* t : tiles) {
      auto it =
          std::find_if(maxCount.begin(), maxCount.end(), [t](const auto& e) { return e.first == t->type; });
      if (it == maxCount.end())
        maxCount.emplace_back(t->type, 1);
      else
        ++it->second;
    }
  }
  void Reset() {
    available.clear();
    currentCount.clear();
    for (size_t i = 0; i < maxCount.size(); ++i) {
      available.push_back(int(i));
      currentCount.push_back(maxCount[i].second);
    }
  }
  int Next() {
    // The counts include every dealt tile's own face, so the supply cannot run dry before the deal ends.
    if (available.empty()) return maxCount.empty() ? 0 : maxCount.front().first;
    const int i = Utils::Rand().Next(int(available.size()));
    const int entry = available[size_t(i)];
    if ((currentCount[size_t(entry)] -= 2) == 0) available.erase(available.begin() + i);
    return maxCount[size_t(entry)].first;
  }
};

bool IsFlipTile(const TileData& d) {
  return d.blockerType == BlockerType::Flip;
}

// The descriptions that rebuild into the board as the player saw it: a build turns every free Flip tile
// over once, so a free Flip tile is stored with the other side up.
void Snapshot(const FixedList<Tile*>& tiles, std::vector<TileData>& out) {
  out.resize(size_t(tiles.Count()));
  for (int i = 0; i < tiles.Count(); ++i) {
    const Tile& t = *tiles.Data()[i];
    TileData& d = out[size_t(i)];
    d = TileData(t);
    if (t.blockerType == BlockerType::Flip && !t.IsBlock()) d.isUp = !d.isUp;
  }
}

// The tile of a stuck board to move to the ground: the highest (the latest in the list among equals, as
// GetHighestTile) that has a free spot of its own size on layer 0, else the next highest; -1 for none.
int HighestWithGroundSpot(const TileController& tileController) {
  const FixedList<Tile*>& tiles = tileController.GetTiles();
  std::vector<int> order(size_t(tiles.Count()));
  for (int i = 0; i < tiles.Count(); ++i) order[size_t(i)] = i;
  std::sort(order.begin(), order.end(), [&tiles](int a, int b) {
    const int la = tiles.Data()[a]->gridL, lb = tiles.Data()[b]->gridL;
    return la != lb ? la > lb : a > b;
  });
  for (const int i : order) {
    const Tile& t = *tiles.Data()[i];
    if (tileController.FindEmptySpotNear(t.gridX, t.gridY, t.width, t.height)) return i;
  }
  return -1;
}

}  // namespace

namespace {

// The exact solver of this thread's re-deals, made on first use.
ExactSolver& RedealSolver() {
  static thread_local ExactSolver solver(FlatState::MaxSlots, 16);
  return solver;
}

// The board with every dealt tile given one face: any two of them pair, so whatever an arrangement of the
// faces can do, this board can do too.
std::vector<TileData> Jokers(const std::vector<TileData>& tiles) {
  std::vector<TileData> jokers = tiles;
  for (TileData& d : jokers)
    if (ShuffleUtils::IsDealt(d)) d.type = 0;
  return jokers;
}

int IndexAt(const std::vector<TileData>& tiles, const ProofMove::Place& p) {
  for (size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i].gridX == p.x && tiles[i].gridY == p.y && tiles[i].gridL == p.l) return int(i);
  return -1;
}

// Whether the moves of line win the board of tiles on the flat board, with the chameleon's draws starting
// from draws.
bool LineWins(const std::vector<TileData>& tiles, Direction fenceDir, PlayMode mode, const Proof& proof,
              const Random& draws) {
  FlatLayout layout;
  layout.Build(tiles.data(), int(tiles.size()), fenceDir, mode);
  FlatBoard board(layout);
  const Random callers = Extensions::rng();
  Extensions::rng() = draws;
  bool legal = true;
  for (const ProofMove& m : proof.line) {
    const int a = IndexAt(tiles, m.a), b = IndexAt(tiles, m.b);
    legal = a >= 0 && b >= 0 && a != b && board.CanChoose(a) && board.CanChoose(b) && board.CanMatch(a, b);
    if (!legal) break;
    board.Move(a, b);
  }
  Extensions::rng() = callers;
  return legal && board.IsWin();
}

// A small stuck board's rescue: its highest tile (or the next highest, when no spot of its size is free on
// the ground) moves to the nearest free spot on layer 0, in the descriptions (a snapshot of the board in
// play, whose tiles showed the sides in shown) and, when given, in the top undo entry, so that undoing it
// puts the tile back. The scratch controller is left empty. False when no tile finds a spot.
bool MoveToGround(std::vector<TileData>& tiles, const std::vector<bool>& shown, const MapData& mapData,
                  TileController& scratch, UndoDataStack* undo) {
  const int length = int(tiles.size());
  scratch.Clear(true);
  scratch.Init(tiles.data(), length, mapData.fenceDir, mapData.playMode, false, false);
  const int moved = HighestWithGroundSpot(scratch);
  if (moved < 0) {
    scratch.Clear(true);
    return false;
  }
  const Tile& highest = *scratch.GetTiles().Data()[moved];
  const Vector3Int p =
      *scratch.FindEmptySpotNear(highest.gridX, highest.gridY, highest.width, highest.height);
  if (undo && !undo->Empty()) undo->Peek().AddReplace(highest, p);
  TileData& d = tiles[size_t(moved)];
  d.gridX = p.x;
  d.gridY = p.y;
  d.gridL = 0;
  // Snapshot again: which Flip tiles are free has changed with the move.
  for (int i = 0; i < length; ++i) tiles[size_t(i)].isUp = shown[size_t(i)];
  scratch.Clear(true);
  scratch.Init(tiles.data(), length);
  for (int i = 0; i < length; ++i) {
    TileData& td = tiles[size_t(i)];
    const Tile* t = scratch.GetTiles().Data()[i];
    td.isUp = IsFlipTile(td) && !t->IsBlock() ? !shown[size_t(i)] : shown[size_t(i)];
  }
  scratch.Clear(true);
  return true;
}

}  // namespace

ProofVerdict GameUtils::AnyArrangementWins(const TileController& tileController, const MapData& mapData) {
  std::vector<TileData> tiles;
  Snapshot(tileController.GetTiles(), tiles);
  // The chameleon's moves to come are this thread's draws from here on (see ShuffleNow).
  const Random drawsAhead = Extensions::rng();
  auto prove = [&mapData, &drawsAhead](const std::vector<TileData>& t) {
    const std::vector<TileData> board = Jokers(t);
    try {
      return RedealSolver()
          .Solve(
              ProofBoard{board.data(), int(board.size()), mapData.fenceDir, mapData.playMode, 0, &drawsAhead},
              JokerBudget)
          .verdict;
    } catch (const std::exception& e) {
      // Not a board the solver takes: the re-deal will say what it finds.
      spdlog::error("the board in play cannot be proven: {}", e.what());
      return ProofVerdict::Undecided;
    }
  };
  const ProofVerdict verdict = prove(tiles);
  if (verdict != ProofVerdict::Unsolvable || GetTotalColumn(tiles) > 9 || tiles.empty()) return verdict;
  // A small board's re-deal moves a tile to the ground first: whether that helps.
  std::vector<bool> shown;
  for (const Tile* t : tileController.GetTiles()) shown.push_back(t->IsUp());
  BoardController board(tileController.board.width, tileController.board.height, tileController.board.layer);
  PoolController pool(false, true);
  TileController scratch(board, pool);
  if (!MoveToGround(tiles, shown, mapData, scratch, nullptr)) return verdict;
  return prove(tiles);
}

GameUtils::Redeal GameUtils::ShuffleNow(MapData& mapData, TileController& tileController) {
  Redeal result;
  // A chameleon moves to a neighbour drawn from this thread's Extensions::rng when it is matched, so whether
  // a board with chameleons can be won depends on the draws to come. Every check below starts from the
  // generator as play will find it, and the re-deal hands it back untouched: what a check proves holds for
  // the draws the game will make (until an undo or a resume, which draw anew; a board that then runs out of
  // moves is re-dealt again).
  const Random drawsAhead = Extensions::rng();
  struct KeepDraws {
    const Random& kept;
    ~KeepDraws() { Extensions::rng() = kept; }
  } keepDraws{drawsAhead};
  int safeCheck = MaxSafeCheck;
  const bool canSeeFreeTile = tileController.CanSeeFreeTile();
  // What a failed re-deal puts back: the board in play, its undo stack and the level's descriptions.
  const UndoDataStack keptUndo = tileController.RemoveTiles();
  const std::vector<TileData> keptDescriptions = mapData.tiles;
  auto undo = std::make_shared<UndoDataStack>(keptUndo);
  const int length = tileController.GetTiles().Count();
  Supply supply;
  supply.Count(tileController.GetTiles());
  std::vector<TileData>& tileDatas = mapData.tiles;
  Snapshot(tileController.GetTiles(), tileDatas);
  const std::vector<TileData> asShown = tileDatas;
  // The sides the player sees, to store the moved board right if the highest tile has to move.
  std::vector<bool> shown(static_cast<size_t>(length), false);
  for (int i = 0; i < length; ++i) shown[size_t(i)] = tileController.GetTiles().Data()[i]->IsUp();

  auto restore = [&] {
    tileController.Clear(true);
    tileDatas = asShown;
    InitTiles(tileController, mapData, length, true, true);
    mapData.tiles = keptDescriptions;
    tileController.SetupData(canSeeFreeTile, std::make_shared<UndoDataStack>(keptUndo));
    result.winnable = false;
    return result;
  };

  // The deals and their checks on flat boards, worked out for the board's layout (and again if a tile moves).
  auto flat = std::make_unique<FlatSolver>();
  auto redeal = [&] {
    supply.Reset();
    flat->dealer.TestedDeal(
        flat->bot, tileDatas.data(), [&supply] { return supply.Next(); }, [&supply](int) { supply.Reset(); });
  };
  auto test = [&] {
    flat->Build(tileDatas.data(), length, mapData.fenceDir, mapData.playMode);
    bool cleared = false;
    do {
      redeal();
      ++result.deals;
      --safeCheck;
      Extensions::rng() = drawsAhead;
      cleared = flat->Solvable(tileDatas.data());
    } while (safeCheck > 0 && !cleared);
    return cleared;
  };
  auto jokers = [&] {
    const std::vector<TileData> board = Jokers(tileDatas);
    return RedealSolver().Solve(
        ProofBoard{board.data(), length, mapData.fenceDir, mapData.playMode, 0, &drawsAhead}, JokerBudget);
  };

  try {
    tileController.Clear(true);
    Proof any = jokers();
    if (any.verdict == ProofVerdict::Unsolvable && GetTotalColumn(tileDatas) <= 9 && length > 0) {
      // No deal can win this small board: move its highest tile to the ground first.
      if (!MoveToGround(tileDatas, shown, mapData, tileController, undo.get()))
        throw std::runtime_error("no tile of the stuck board finds a free spot on the ground");
      spdlog::info("Can't resolve this for the first try");
      any = jokers();
    }
    if (any.verdict == ProofVerdict::Unsolvable) {
      spdlog::info("no more moves: no arrangement of the {} tiles left can be won ({} positions)", length,
                   any.positions);
      return restore();
    }
    if (!test()) {
      // No deal the smart player clears: the faces dealt along the winning line of the board of jokers, a
      // pair to each of its matches, win it.
      bool won = false;
      if (any.verdict == ProofVerdict::Solvable) {
        supply.Reset();
        std::vector<bool> dealt(size_t(length), false);
        auto deal = [&](int a, int b) {
          const int face = supply.Next();
          tileDatas[size_t(a)].type = tileDatas[size_t(b)].type = face;
          dealt[size_t(a)] = dealt[size_t(b)] = true;
        };
        for (const ProofMove& m : any.line) {
          const int a = IndexAt(tileDatas, m.a), b = IndexAt(tileDatas, m.b);
          if (m.kind == ProofMove::Kind::Pair && a >= 0 && b >= 0 &&
              ShuffleUtils::IsDealt(tileDatas[size_t(a)]) && ShuffleUtils::IsDealt(tileDatas[size_t(b)]) &&
              !dealt[size_t(a)] && !dealt[size_t(b)])
            deal(a, b);
        }
        int waiting = -1;  // what the line leaves (a Collect level won early), paired in level order
        for (int i = 0; i < length; ++i) {
          if (dealt[size_t(i)] || !ShuffleUtils::IsDealt(tileDatas[size_t(i)])) continue;
          if (waiting < 0) {
            waiting = i;
          } else {
            deal(waiting, i);
            waiting = -1;
          }
        }
        won = LineWins(tileDatas, mapData.fenceDir, mapData.playMode, any, drawsAhead);
      }
      if (!won) {
        spdlog::info("no more moves: no arrangement found that wins the {} tiles left", length);
        return restore();
      }
    }
  } catch (const std::exception& e) {
    // The player keeps the board they had rather than an empty or half-dealt one.
    spdlog::error("The re-deal failed and the board stays as it was: {}", e.what());
    return restore();
  }

  tileController.Clear(true);
  InitTiles(tileController, mapData, length, true, true);
  tileController.SetupData(canSeeFreeTile, std::move(undo));
  return result;
}

int GameUtils::GetTotalColumn(const std::vector<TileData>& tiles) {
  std::unordered_set<int> stacks;
  for (const TileData& d : tiles) stacks.insert(d.gridX + 1000 * d.gridY);
  return int(stacks.size());
}

}  // namespace Mahjong
