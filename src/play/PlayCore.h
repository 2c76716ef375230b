#pragma once
// The rules of a level in play, with no window: the selection, what a tap comes to, the removals of a
// match and of the chains it sets off, the clock with its gains and costs, the paid help and the verdict.
// The game's controller and manager animate what it answers; the tests, the automatic player and the
// tools drive it directly, where Apply plays a tap's consequences out at once.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "board/AffectedTilesInfo.h"
#include "board/TileController.h"
#include "data/MapData.h"
#include "data/PlayInfo.h"
#include "data/StarInfo.h"
#include "solver/GameUtils.h"

namespace Mahjong {

struct GameConfig;

// The numbers of the rules that come from the config asset: passed in, so the core reads no file.
struct PlayCosts {
  float matchedTilesScore = 0;  // seconds a match gives back
  float hintCost = 0, undoCost = 0, shuffleCost = 0;
  int powerUpHintNb = 1;   // pairs a hint shows
  int powerUpMatchNb = 2;  // pairs the lightning tile takes
  static PlayCosts From(const GameConfig& config);
};

enum class TapKind {
  Ignored,    // marked for removal already, or the level is over
  Select,     // it is the selection now (the one before, if any, let go)
  Deselect,   // the selection tapped again
  Blocked,    // not free: it and its blockers shake
  Match,      // paired with the selection and removed
  Thaw,       // a frozen pair thawed, both stay
  Lightning,  // a free lightning tile fires (removed by FireLightning once it has faded)
};

// What a tap came to, for the presentation to show and for Apply.
struct TapOutcome {
  TapKind kind = TapKind::Ignored;
  Tile* tile = nullptr;   // the tapped tile
  Tile* other = nullptr;  // Match, Thaw: the tile selected before
  // Select, Lightning: the selection let go, if any.
  Tile* deselected = nullptr;
  std::vector<Tile*> blockers;  // Blocked: the tiles that hold it (the tile itself not included)
  AffectedTilesInfo report;     // Match, Thaw: what the removal set off
  bool isWin = false;           // Match: the board is won with it (no chain plays out)
};

enum class Verdict { None, Won, NoMoves };

class PlayCore {
 public:
  // A level set up on the board: no selection, the clock not started, not over, the automatic hint's
  // wait not started. The clock and stars are those of info and stars when given (the tool's hand play
  // has none).
  void Setup(TileController& tiles, PlayInfo* info = nullptr, const StarInfo* stars = nullptr);
  // The selection and the flags only (play resumes, a new board of the same level).
  void Reset();

  // A level written without dealt faces (the generator's batch writes every face as 0) would let any two
  // free tiles pair: such a level is dealt when it is set up.
  static bool NeedsDeal(const MapData& level);

  // ---- Taps
  // The outcome of a tap on a tile of the board; a match or a thaw is removed from the board at once (the
  // tiles of a match stay out of the pool until Release), and the selection follows the tap.
  TapOutcome Tap(Tile* tile);
  // The tiles that hold a tile in place: its neighbours at its sides and those on it.
  std::vector<Tile*> Blockers(Tile* tile) const;
  // Removes a pair as a match (the lightning tile's pairs too): report, undo entry, count. isWin says the
  // board is won with it.
  AffectedTilesInfo MatchPair(Tile* tile1, Tile* tile2, bool& isWin);
  // A match's tiles go back to the pool once they have left the board's view.
  void Release(Tile* tile1, Tile* tile2);
  // The lightning tile removed, after it faded: its report, and its pairs are then LightningPairs().
  AffectedTilesInfo FireLightning(Tile* tile);
  // The pairs the lightning tile (or a bomb) takes: the best suggestions, at most powerUpMatchNb with a
  // point, each still to be checked on the board when its turn comes.
  std::vector<PowerupMatchingInfo> LightningPairs();
  // A report's pair suggestions as the lightning tile takes them: at most powerUpMatchNb with a point.
  std::vector<PowerupMatchingInfo> PairsOf(const Suggestions& suggestions) const;
  // A self-destructive tile of a report leaves: its own report (null when it is gone already).
  std::optional<AffectedTilesInfo> SelfDestruct(Tile* tile);
  // The chameleon passes on: the tiles it passed to and still on the board, refreshed.
  void PassChameleon(const AffectedTilesInfo& report);
  // Whether a report's suggestions are the lightning tile's follow-up (one of the removed was lightning).
  static bool ChainsLightning(const AffectedTilesInfo& report, const Tile* tile1, const Tile* tile2);
  bool OnBoard(const Tile* tile) const;

  // A pair or lone tile removed with a gain: the clock gets matchedTilesScore and starts.
  void Gain();
  int Matches() const { return matches; }

  // Plays a tap's consequences out at once, as the presentation does over frames: gains, the release of
  // the pair, hidden tiles shown, self-destruction chains, the chameleon, the lightning tile's pairs; then
  // the verdict.
  Verdict Apply(const TapOutcome& outcome);
  // A report played out at once (what follows the removal of tile1 and tile2, either may be null).
  void ApplyReport(const AffectedTilesInfo& report, Tile* tile1, Tile* tile2);

  // ---- Verdict
  // On a settled board: won when it is cleared or its objectives collected, NoMoves when no free pair is
  // left (a free lightning tile is a move). Either ends play (IsOver) until Resume.
  Verdict CheckVerdict();
  bool HasNoMove() const;
  bool IsOver() const { return isOver; }
  void IsOver(bool value) { isOver = value; }
  void Resume() { isOver = false; }

  // ---- The clock
  // Play time: the clock runs down once play has started and until the verdict; a hint's shake wears off.
  void Tick(float dt);
  bool Started() const { return started; }
  void Started(bool value) { started = value; }
  // Seconds of play until the clock's text or its stars change with `left` seconds left (infinity at 0),
  // a little past the change: an idle frame loop may sleep until then.
  static double SecondsToNextClockChange(float left, const StarInfo& stars);
  static constexpr double ClockWakeMargin = 0.002;
  // Takes seconds off the clock (a paid help).
  void Charge(float cost);
  // "-15s": the text of a cost, with the hyphen of the help buttons (the interface font has no minus).
  static std::string CostText(float cost);
  // "+2s"
  static std::string GainText(float gain);

  // ---- Help
  // A hint: the best pairs (at most powerUpHintNb with a point) shown for HintShowSeconds. Paid, it costs
  // hintCost and starts the clock, and a hint still showing is not shown nor paid again. False when
  // nothing was shown.
  bool Hint(bool paid);
  // A hint's pair still shaking and still on the board.
  bool HintShowing() const;
  const std::vector<Tile*>& HintTiles() const { return hintTiles; }
  void ClearHint() {
    hintTiles.clear();
    hintShowing = 0;
  }
  static constexpr float HintShowSeconds = 2.1f;
  // Undo of the last removal: the tiles come back (restored), undoCost is paid and the clock starts when
  // paid. False when there is nothing to undo or the level is over; a board no deal can win takes undo
  // (play goes on from the board undone).
  bool Undo(std::vector<Tile*>& restored, bool paid = true);

  // ---- The automatic hint
  // After auto_hint_time seconds of play with no tap or help (ResetAutoHintTime) a free hint is due, then
  // again every auto_hint_Interval_time seconds, AutoHintRounds in a row; then it rests until the player
  // acts, so a game left alone goes still.
  void ResetAutoHintTime(float delay);
  // A step of its wait while the board takes taps: true when a hint is due now (shown with Hint(false)).
  bool AutoHintDue(float dt);
  // Seconds until the automatic hint is due; infinity while it rests.
  double SecondsToAutoHint() const;
  float auto_hint_time = 15;
  static constexpr float auto_hint_Interval_time = 3.0f;
  float auto_hint_Interval = auto_hint_Interval_time;
  int autoHintRounds = 0;
  static constexpr int AutoHintRounds = 1;

  // ---- The re-deal (a stuck board, or the shuffle help)
  // Whether a re-deal can help: no, when no arrangement of the faces left wins.
  bool CanRedeal(const MapData& level) const;
  // Before the faces are dealt again: false when no deal can win the board (nothing is charged, play stops:
  // NoMoreMoves); else shuffleCost is paid (when paid) and the selection let go.
  bool StartRedeal(const MapData& level, bool paid = true);
  // After the deal: false when it found no winning deal either (play stops: NoMoreMoves); else play goes
  // on and the new board is to get its verdict.
  bool EndRedeal(const GameUtils::Redeal& redeal);
  // The re-deal at once (GameUtils::ShuffleNow between StartRedeal and EndRedeal): whether play goes on.
  bool Shuffle(MapData& level, bool paid = true);
  // The game's answer to a verdict on a settled board, at once: a stuck board is re-dealt until it has a
  // move (a few rounds at most) or no deal can win it. The verdict left: None (play goes on), Won, or
  // NoMoves (NoMoreMoves).
  Verdict Answer(Verdict verdict, MapData& level);
  // No deal can win the board: play stopped until a move is undone or the level set up again.
  bool NoMoreMoves() const { return noMoreMoves; }
  int Redeals() const { return redeals; }

  Tile* currentTile = nullptr;  // the selection
  PlayCosts costs;

  TileController& Tiles() const { return *tiles; }
  bool HasClock() const { return info && stars; }
  PlayInfo* Info() const { return info; }

 private:
  // The pairs removed one after the other, each with its own chain, until the board is won.
  void TakePairs(const std::vector<PowerupMatchingInfo>& pairs);

  TileController* tiles = nullptr;
  PlayInfo* info = nullptr;
  const StarInfo* stars = nullptr;
  std::vector<Tile*> hintTiles;
  float hintShowing = 0;
  int matches = 0, redeals = 0;
  bool isOver = false, started = false, noMoreMoves = false;
};

}  // namespace Mahjong
