#pragma once
// A level in play with no window and no frames: its own board (tiles without views), clock and core,
// set up as the game sets a level up, and the game's own answers to a stuck board. The automatic
// player's headless run and the play tests drive it.
#include <memory>
#include <optional>
#include <string>

#include "board/BoardController.h"
#include "board/Config.h"
#include "board/PoolController.h"
#include "board/TileController.h"
#include "play/PlayCore.h"

namespace Mahjong {

class HeadlessLevel {
 public:
  explicit HeadlessLevel(PlayCosts costs = {});
  HeadlessLevel(const HeadlessLevel&) = delete;
  HeadlessLevel& operator=(const HeadlessLevel&) = delete;

  // Builds the board of a level as play does (a level written without faces is dealt), sets the clock to
  // the stars' maxPoint, and re-deals a board with no free pair.
  void Setup(MapData level, const StarInfo& stars);
  // A tap on a tile (or on empty space: null), its consequences played out, and the game's answer to the
  // verdict: a stuck board is re-dealt for shuffleCost, or ends play when no deal can win it.
  TapOutcome Tap(Tile* tile);
  // The board's tile at an origin, or null.
  Tile* At(int x, int y, int l = 0) const { return tiles.FindTileAt(x, y, l); }
  // Paid help as the buttons give it (the board is always settled here).
  bool Hint();
  bool Undo();
  // The paid re-deal; false (nothing charged) when no deal can win the board.
  bool Shuffle();
  // Seconds of play: the clock, and the automatic hint shown when it is due.
  void Tick(float dt);

  bool IsWon() const { return won; }
  // No deal can win the board: play stopped (an undo may still go on).
  bool IsNoMoreMoves() const { return core.NoMoreMoves(); }
  int Redeals() const { return core.Redeals(); }

  // Plays the level to its end with the smart player's moves, as the game's automatic player does, and
  // gives its report: "level: won in N moves, T s left, S stars", or "level: stuck ...".
  std::string AutoPlay(int maxMoves = 2000);

  // The faces a deal draws from (the skin's plain faces in play).
  int faces = Config::MaxTileType;
  // The automatic hint's wait after the player's last act (the remote configuration's in play).
  float autoHintDelay = 15;
  BoardController board;
  PoolController pool;
  TileController tiles;
  PlayInfo info;
  std::optional<StarInfo> stars;
  MapData level;
  PlayCore core;

 private:
  // After a move: a won board is over, a stuck one re-dealt (or play stopped).
  void Answer(Verdict verdict);
  // The player acted: the automatic hint waits again.
  void Acted() { core.ResetAutoHintTime(autoHintDelay); }
  bool won = false;
};

}  // namespace Mahjong
