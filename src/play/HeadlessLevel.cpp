/*
 * Plays a level without a window by joining a board, a clock and a PlayCore. Setup must come
 * first: it builds the board and hands the core its clock and star data. A tap then runs through
 * core.Tap, core.Apply and Answer, so it returns with chains and re-deals already finished.
 * AutoPlay repeats this with the bot's moves until the level is won or stuck.
 */
#include "play/HeadlessLevel.h"

#include <spdlog/fmt/fmt.h>

#include <cmath>

#include "board/Config.h"
#include "solver/BotController.h"

namespace Mahjong {

HeadlessLevel::HeadlessLevel(PlayCosts costs)
    : board(Config::MaxWidth, Config::MaxHeight, Config::MaxLayer), pool(false, false), tiles(board, pool) {
  core.costs = costs;
}

void HeadlessLevel::Setup(MapData map, const StarInfo& starInfo) {
  level = std::move(map);
  stars.emplace(starInfo);
  won = false;
  tiles.Clear(true);
  info.Clear();
  GameUtils::GenMapCore(level, tiles, nullptr, &pool, PlayCore::NeedsDeal(level), faces);
  InitTiles(tiles, level, int(level.tiles.size()), true, true);
  tiles.SetupData(true, tiles.RemoveTilesShared());
  info.CurrentScore(stars->maxPoint);
  info.Countdown(0, *stars);
  // The core keeps pointers to info and to the value inside stars, so both are filled first and
  // must outlive play.
  core.Setup(tiles, &info, &*stars);
  Acted();
  // A board dealt or saved without a free pair is re-dealt before the player is stuck on it.
  Answer(core.CheckVerdict());
}

TapOutcome HeadlessLevel::Tap(Tile* tile) {
  Acted();
  TapOutcome outcome = core.Tap(tile);
  Answer(core.Apply(outcome));
  return outcome;
}

void HeadlessLevel::Answer(Verdict verdict) {
  // Only a win is recorded here; a board that no deal can win shows through core.NoMoreMoves.
  if (core.Answer(verdict, level) == Verdict::Won) won = true;
}

bool HeadlessLevel::Hint() {
  Acted();
  return core.Hint(true);
}

bool HeadlessLevel::Undo() {
  Acted();
  std::vector<Tile*> restored;
  return core.Undo(restored);
}

bool HeadlessLevel::Shuffle() {
  // PlayCore::Shuffle does not look at isOver, and its Resume would reopen a won level, so the win
  // is checked first.
  return !won && core.Shuffle(level);
}

void HeadlessLevel::Tick(float dt) {
  core.Tick(dt);
  if (core.AutoHintDue(dt)) core.Hint(false);
}

std::string HeadlessLevel::AutoPlay(int maxMoves) {
  BotController bot;
  int moves = 0;
  const auto stuck = [&](std::string_view why) {
    return fmt::format("level: stuck after {} moves with {} tiles left, {} s left, {} stars{}", moves,
                       tiles.GetTiles().Count(), long(std::lround(info.CurrentScore())), info.CurrentStar(),
                       why);
  };
  while (!won) {
    if (core.NoMoreMoves() || moves >= maxMoves) return stuck("");
    // Each move starts from no selection.
    if (core.currentTile) Tap(core.currentTile);
    Tile *a = nullptr, *b = nullptr;
    if (!bot.FindSmartMove(tiles, a, b) || !a || !b) {
      // A free lightning tile is a move of its own.
      Tile* lightning = nullptr;
      for (Tile* t : tiles.GetTiles())
        if (t->powerupType == PowerupType::Lightning && t->CanChoose()) lightning = lightning ? lightning : t;
      if (!lightning) return stuck("");
      Tap(lightning);
      ++moves;
      continue;
    }
    Tap(a);
    // Tap(a) made the selection and this tap pairs with it; the two count as one move.
    const TapKind kind = Tap(b).kind;
    ++moves;
    if (kind != TapKind::Match && kind != TapKind::Thaw)
      return stuck(fmt::format(": the move {} - {} has no effect", a->Log(), b->Log()));
  }
  return fmt::format("level: won in {} moves, {} s left, {} stars", moves,
                     long(std::lround(info.CurrentScore())), info.CurrentStar());
}

}  // namespace Mahjong
