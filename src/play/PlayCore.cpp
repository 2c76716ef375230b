/*
 * Decides what a tap does to the board and carries out what follows. Tap classifies the tap and
 * takes a matched pair off the board; Apply then adds the gains, releases the pair, runs the
 * chains and asks CheckVerdict for the result. Answer turns a stuck verdict into re-deals. Setup
 * must run first, as the methods work on the board it stores. isOver stops taps and the clock,
 * while noMoreMoves marks the one kind of ending that Undo can reverse.
 */
#include "play/PlayCore.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "board/Config.h"
#include "data/GameConfig.h"

namespace Mahjong {

PlayCosts PlayCosts::From(const GameConfig& config) {
  return {.matchedTilesScore = config.matchedTilesScore,
          .hintCost = float(config.hintCost),
          .undoCost = float(config.undoCost),
          .shuffleCost = float(config.shuffleCost),
          .powerUpHintNb = config.powerUpHintNb,
          .powerUpMatchNb = config.powerUpMatchNb};
}

// Stores pointers only, so the board, clock and stars must outlive play. The costs and
// auto_hint_time keep their values, so callers set those themselves.
void PlayCore::Setup(TileController& t, PlayInfo* playInfo, const StarInfo* starInfo) {
  tiles = &t;
  info = playInfo;
  stars = starInfo;
  matches = redeals = 0;
  started = false;
  ClearHint();
  autoHintRounds = 0;
  Reset();
}

void PlayCore::Reset() {
  currentTile = nullptr;
  isOver = noMoreMoves = false;
}

// Looks only at plain tiles without a powerup and asks whether more than two share one face. Faces
// 0, 0, 0 give true; 0, 0 give false, since two equal tiles are an ordinary pair; 0, 0, 3 give
// false at the third tile.
bool PlayCore::NeedsDeal(const MapData& level) {
  int dealt = 0, first = -1;
  for (const TileData& t : level.tiles) {
    const bool plain =
        t.objectiveType == ObjectiveType::None || t.objectiveType == ObjectiveType::CharmeleonTile;
    if (!plain || t.powerupType != PowerupType::None) continue;
    if (dealt++ == 0) first = t.type;
    if (t.type != first) return false;
  }
  return dealt > 2;
}

// Compares addresses without reading the tile, so a pointer kept from before a removal can be
// tested here first.
bool PlayCore::OnBoard(const Tile* tile) const {
  if (!tiles || !tile) return false;
  const auto& list = tiles->GetTiles();
  return std::find(list.begin(), list.end(), tile) != list.end();
}

TapOutcome PlayCore::Tap(Tile* tile) {
  TapOutcome out;
  out.tile = tile;
  if (!tiles || !tile || isOver || tile->isMarkedForDestroy) return out;

  // The lightning tile fires only when free, and never becomes the selection.
  if (tile->powerupType == PowerupType::Lightning && tile->CanChoose()) {
    out.kind = TapKind::Lightning;
    out.deselected = std::exchange(currentTile, nullptr);
    // The tile stays on the board until FireLightning, and the mark makes further taps on it
    // Ignored.
    tile->isMarkedForDestroy = true;
    return out;
  }
  // A blocked tap leaves the current selection as it was.
  if (!tile->CanChoose()) {
    out.kind = TapKind::Blocked;
    out.blockers = Blockers(tile);
    return out;
  }
  if (currentTile == tile) {
    out.kind = TapKind::Deselect;
    currentTile = nullptr;
    return out;
  }
  // The selection is tested again for being free, because the board may have changed since it was
  // tapped.
  if (currentTile && currentTile->CanChoose() && tiles->CanMatch(*currentTile, *tile)) {
    Tile* selected = std::exchange(currentTile, nullptr);
    out.other = selected;
    if (selected->blockerType == BlockerType::Frozen) {
      // A frozen pair thaws and stays on the board.
      out.kind = TapKind::Thaw;
      if (auto report = tiles->RemoveFrozen(tile, selected)) out.report = *report;
      tiles->Flip(true);
      return out;
    }
    out.kind = TapKind::Match;
    out.report = MatchPair(selected, tile, out.isWin);
    tiles->Flip(true);
    return out;
  }
  // No pair: the selection moves.
  out.kind = TapKind::Select;
  out.deselected = std::exchange(currentTile, tile);
  return out;
}

// Collects the tiles beside this one on its own layer, then those on the layer above. Several
// nodes can lead to the same tile, so add drops repeats, as well as null and the tile itself. A
// tile on the highest layer has nothing looked up above it.
std::vector<Tile*> PlayCore::Blockers(Tile* tile) const {
  std::vector<Tile*> found;
  const auto add = [&found, tile](Tile* t) {
    if (t && t != tile && std::find(found.begin(), found.end(), t) == found.end()) found.push_back(t);
  };
  NodeList nodes;
  tile->GetRelatedNodes(nodes, true);
  for (const Node* n : nodes) add(tiles->FindTileAt(n, tile->gridL));
  nodes.Clear();
  tile->GetNodes(nodes);
  for (const Node* n : nodes)
    if (tile->gridL + 1 < Config::MaxLayer) add(n->GetOccupied(tile->gridL + 1));
  std::erase_if(found, [tile](const Tile* t) { return t->gridL < tile->gridL; });
  return found;
}

AffectedTilesInfo PlayCore::MatchPair(Tile* tile1, Tile* tile2, bool& isWin) {
  tile1->StopShake();
  tile2->StopShake();
  // The right one of the pair is drawn above the left one while they fly.
  const bool tile1Right = tile1->Pos().x > tile2->Pos().x;
  (tile1Right ? tile2 : tile1)->SetupForMatching(0);
  (tile1Right ? tile1 : tile2)->SetupForMatching(1);
  // The removal comes before the win test, which counts the tiles still on the board. The pair is
  // not released here, so the caller can still show it.
  AffectedTilesInfo report = tiles->Remove(tile1, tile2, false);
  isWin = tiles->IsWin() || tiles->GetTiles().Count() == 0;
  tiles->AddUndoData(tile1, tile2);
  ++matches;
  return report;
}

void PlayCore::Release(Tile* tile1, Tile* tile2) {
  if (tile1) tiles->Release(tile1);
  if (tile2) tiles->Release(tile2);
}

AffectedTilesInfo PlayCore::FireLightning(Tile* tile) {
  ++matches;
  return tiles->Remove(tile, nullptr, true);
}

std::vector<PowerupMatchingInfo> PlayCore::LightningPairs() {
  return PairsOf(tiles->FindSuggestTilesForPowerup());
}

std::vector<PowerupMatchingInfo> PlayCore::PairsOf(const Suggestions& suggestions) const {
  std::vector<PowerupMatchingInfo> pairs;
  // The loop stops at the first pair without a point, so it relies on the best coming first: with
  // a limit of 2, points 5, 0, 3 give only the first pair.
  for (int i = 0; i < costs.powerUpMatchNb && i < suggestions.Count(); ++i) {
    if (suggestions[i].point <= 0) break;
    pairs.push_back(suggestions[i]);
  }
  return pairs;
}

std::optional<AffectedTilesInfo> PlayCore::SelfDestruct(Tile* tile) {
  // Chains can reach the same tile twice; the second time there is nothing left to remove.
  if (!OnBoard(tile)) return std::nullopt;
  return tiles->Remove(tile, nullptr, true);
}

void PlayCore::PassChameleon(const AffectedTilesInfo& report) {
  for (const CharmeleonInfo& c : report.charmeleonTiles)
    if (c.next && OnBoard(c.next))
      c.next->Refresh(c.next->type, ObjectiveType::CharmeleonTile, c.next->blockerType, c.next->powerupType);
}

bool PlayCore::ChainsLightning(const AffectedTilesInfo& report, const Tile* tile1, const Tile* tile2) {
  const bool lightning = (tile1 && tile1->powerupType == PowerupType::Lightning) ||
                         (tile2 && tile2->powerupType == PowerupType::Lightning);
  // Needs both tiles, so a lightning tile fired alone gives false. Apply takes that tile's pairs
  // itself, and they are not taken a second time through the report.
  return report.HasPowerupSuggested() && tile1 && tile2 && lightning;
}

void PlayCore::Gain() {
  // Play counts as started even without a clock or with a zero gain.
  started = true;
  if (HasClock() && costs.matchedTilesScore > 0) info->AddPoint(costs.matchedTilesScore, *stars);
}

Verdict PlayCore::Apply(const TapOutcome& outcome) {
  switch (outcome.kind) {
    case TapKind::Match:
      Gain();
      Release(outcome.other, outcome.tile);
      // A winning match skips its chain, and CheckVerdict below then reports the win.
      if (!outcome.isWin) ApplyReport(outcome.report, outcome.other, outcome.tile);
      break;
    case TapKind::Thaw:
      ApplyReport(outcome.report, nullptr, nullptr);
      break;
    case TapKind::Lightning:
      // One gain for the lightning tile itself, and TakePairs adds one per pair: at 2 seconds a
      // gain, two pairs without chains give 6 seconds.
      Gain();
      ApplyReport(FireLightning(outcome.tile), nullptr, nullptr);
      TakePairs(LightningPairs());
      break;
    default:
      return Verdict::None;
  }
  return CheckVerdict();
}

// Calls itself for each self-destructive tile, so a whole chain is finished before the chameleon
// passes on and further pairs are taken. The recursion ends because each step removes a tile.
void PlayCore::ApplyReport(const AffectedTilesInfo& report, Tile* tile1, Tile* tile2) {
  for (Tile* t : report.hiddenTiles) t->ShowContent();
  for (Tile* t : report.selfDestructiveTiles) {
    // Tested before Gain, so a tile that an earlier chain took earns nothing.
    if (!OnBoard(t)) continue;
    Gain();
    if (auto chain = SelfDestruct(t)) ApplyReport(*chain, nullptr, nullptr);
  }
  PassChameleon(report);
  if (ChainsLightning(report, tile1, tile2)) TakePairs(PairsOf(report.powerUpSuggestedTiles));
}

void PlayCore::TakePairs(const std::vector<PowerupMatchingInfo>& pairs) {
  for (const PowerupMatchingInfo& s : pairs) {
    // An earlier pair's chain may have taken one of them already.
    if (!OnBoard(s.tile1) || !OnBoard(s.tile2)) continue;
    bool isWin = false;
    const AffectedTilesInfo report = MatchPair(s.tile1, s.tile2, isWin);
    Gain();
    Release(s.tile1, s.tile2);
    if (isWin) return;
    ApplyReport(report, s.tile1, s.tile2);
  }
}

// A verdict is given once: while isOver stands, further calls return None. The win test precedes
// HasNoMove, which would also call an empty board stuck.
Verdict PlayCore::CheckVerdict() {
  if (isOver || !tiles) return Verdict::None;
  // An empty board is won in every mode, even should an objective count have gone astray.
  if (tiles->IsWin() || tiles->GetTiles().Count() == 0) {
    isOver = true;
    return Verdict::Won;
  }
  if (!HasNoMove()) return Verdict::None;
  isOver = true;
  return Verdict::NoMoves;
}

bool PlayCore::HasNoMove() const {
  std::vector<Tile*> available;
  const auto& list = tiles->GetTiles();
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (!list[i]->CanChoose()) continue;
    // A free lightning tile pairs with nothing, yet a tap fires it: the board is not stuck. A re-deal
    // could not help either, as no deal makes it pair, and would be asked for again after every one.
    if (list[i]->powerupType == PowerupType::Lightning) return false;
    available.push_back(list[i]);
  }
  // Compares each two free tiles once; with none or one free, no pair exists and the board is
  // stuck.
  for (size_t i = 0; i < available.size(); ++i)
    for (size_t j = i + 1; j < available.size(); ++j)
      if (tiles->CanMatch(*available[i], *available[j])) return false;
  return true;
}

void PlayCore::Tick(float dt) {
  if (hintShowing > 0) hintShowing -= dt;
  // The clock stops with the verdict (a win clearing the board, a stuck board being re-dealt).
  if (started && !isOver && HasClock()) info->Countdown(dt, *stars);
}

double PlayCore::SecondsToNextClockChange(float left, const StarInfo& stars) {
  if (left <= 0) return std::numeric_limits<double>::infinity();
  // The clock shows whole seconds rounded: the text changes as the time left passes k - 0.5.
  double next = left - (std::floor(left + 0.5) - 0.5);
  for (float threshold : {stars.star1Point, stars.star2Point, stars.star3Point})
    if (threshold > 0 && threshold < left) next = std::min(next, double(left - threshold));
  return next + ClockWakeMargin;
}

void PlayCore::Charge(float cost) {
  // The score is the time left in seconds, and without a clock help is free.
  if (info) info->CurrentScore(info->CurrentScore() - cost);
}

std::string PlayCore::CostText(float cost) {
  return fmt::format("-{}s", cost);
}

std::string PlayCore::GainText(float gain) {
  return fmt::format("+{}s", gain);
}

bool PlayCore::Hint(bool paid) {
  if (!tiles) return false;
  // The pair already shaking is shown again for nothing: taps in a row pay for one hint.
  if (paid && HintShowing()) return false;
  const Suggestions suggestions = tiles->FindSuggestTilesForPowerup();
  // Cleared before the search result is known, so a failed hint also ends the one showing. Tiles
  // are stored in twos, each pair side by side.
  hintTiles.clear();
  for (int i = 0; i < costs.powerUpHintNb && i < suggestions.Count(); ++i) {
    const PowerupMatchingInfo& s = suggestions[i];
    if (s.point <= 0) break;
    hintTiles.push_back(s.tile1);
    hintTiles.push_back(s.tile2);
  }
  // Leaves before the charge: a hint that finds nothing costs nothing.
  if (hintTiles.empty()) return false;
  hintShowing = HintShowSeconds;
  if (paid) {
    started = true;
    Charge(costs.hintCost);
  }
  return true;
}

bool PlayCore::HintShowing() const {
  if (hintShowing <= 0 || hintTiles.empty()) return false;
  return std::all_of(hintTiles.begin(), hintTiles.end(),
                     [this](const Tile* t) { return OnBoard(t) && !t->isMarkedForDestroy; });
}

bool PlayCore::Undo(std::vector<Tile*>& restored, bool paid) {
  // A won level refuses undo; one stopped by noMoreMoves accepts it.
  if ((isOver && !noMoreMoves) || !tiles) return false;
  if (!tiles->Undo(restored)) return false;
  if (paid) {
    started = true;
    Charge(costs.undoCost);
  }
  // A board no deal could win has a move again.
  if (std::exchange(noMoreMoves, false)) isOver = false;
  return true;
}

void PlayCore::ResetAutoHintTime(float delay) {
  auto_hint_time = delay;
  autoHintRounds = 0;
}

// Counts down auto_hint_time first, and the interval only once that is used up. With a wait of 15
// and steps of 5, the third call returns true; AutoHintRounds is then reached and later calls
// return false until ResetAutoHintTime.
bool PlayCore::AutoHintDue(float dt) {
  if (autoHintRounds >= AutoHintRounds) return false;
  if (auto_hint_time > 0) {
    auto_hint_time -= dt;
    if (auto_hint_time > 0) return false;
  } else if (auto_hint_Interval > 0) {
    auto_hint_Interval -= dt;
    return false;
  }
  auto_hint_Interval = auto_hint_Interval_time;
  ++autoHintRounds;
  return true;
}

double PlayCore::SecondsToAutoHint() const {
  if (autoHintRounds >= AutoHintRounds) return std::numeric_limits<double>::infinity();
  // The last step may take the interval below zero, which counts as due now.
  return auto_hint_time > 0 ? auto_hint_time : std::max(0.f, auto_hint_Interval);
}

bool PlayCore::CanRedeal(const MapData& level) const {
  // Only a proof that nothing wins refuses the re-deal; any other answer lets it be tried.
  return GameUtils::AnyArrangementWins(*tiles, level) != ProofVerdict::Unsolvable;
}

bool PlayCore::StartRedeal(const MapData& level, bool paid) {
  if (!CanRedeal(level)) {
    noMoreMoves = isOver = true;
    return false;
  }
  ++redeals;
  if (paid) Charge(costs.shuffleCost);
  // The faces are about to change, so the old selection no longer means anything.
  currentTile = nullptr;
  return true;
}

bool PlayCore::EndRedeal(const GameUtils::Redeal& redeal) {
  if (!redeal.winnable) {
    noMoreMoves = isOver = true;
    return false;
  }
  Resume();
  return true;
}

bool PlayCore::Shuffle(MapData& level, bool paid) {
  // The order matters: when StartRedeal refuses, ShuffleNow is not run and the board keeps its
  // faces.
  return StartRedeal(level, paid) && EndRedeal(GameUtils::ShuffleNow(level, *tiles));
}

Verdict PlayCore::Answer(Verdict verdict, MapData& level) {
  // A re-deal hands back a board it found winnable, so a second one in a row is rare; a few bound it.
  for (int round = 0; round < 4 && verdict == Verdict::NoMoves; ++round) {
    if (!Shuffle(level)) return Verdict::NoMoves;
    // A successful Shuffle has cleared isOver through Resume; otherwise this call would return
    // None without looking at the new board.
    verdict = CheckVerdict();
  }
  return verdict;
}

}  // namespace Mahjong
