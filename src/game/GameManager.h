#pragma once
// The running level: set-up (fresh or resumed) with the board built on a worker thread, the clock's frame
// step, the automatic hint, the paid help (hint, undo, shuffle) shown, the end of the level or the re-deal
// of a stuck board, the gain text, skins, and the saved game written on leaving. The rules behind them
// (clock, costs, verdict) are the play core's (gameController->core).
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "board/BoardController.h"
#include "board/PoolController.h"
#include "board/TileController.h"
#include "data/MapData.h"
#include "data/PlayInfo.h"
#include "data/StarInfo.h"
#include "engine/Scene.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "game/GameController.h"
#include "game/SavedGame.h"
#include "game/ShuffleManager.h"
#include "solver/GameUtils.h"

namespace Mahjong {

class Application;
class AssetHolder;
class AsyncWriter;
class EffectPool;
class Factory;
class SkinManager;
class SpriteAtlas;
class UserData;

enum class HelpType { Display = 0, Hint = 1, Destroy = 2, Shuffle = 3 };
enum class GameState { Quit = 0, Play = 1, Paused = 2 };

class GameManager {
 public:
  // Plays in `app` (its scene, routines, assets and frame loop), which outlives the manager. Init builds
  // the play scene under the scene's root: the board, the glow, the effects, the gain texts.
  explicit GameManager(Application& app, UserData* userData = nullptr);
  ~GameManager();
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

  void Init();
  void AddActions();
  void Setup(PlayInfo& playInfo, const StarInfo& starInfo, int packId, int mapId, MapData mapData,
             bool isResume, bool isDaily);
  void Play();
  void Pause();
  void Clear();
  void UpdateSkin(int id);
  void UpdateFreeTiles();
  // The board's effects (select, match, hint, shuffle) play only while `on`: the player's sound setting.
  void SetSound(bool on);
  void ResetAutoHintTime();
  void AutoHint();
  void ActivateHintHelp();
  void ActivateUndoHelp();
  void ActivateShuffleHelp();
  void GameOver(bool win);
  void ShowAddedPoint(GameObject& text, const std::string& p, Vector3 position, float time);
  // Writes the game in progress and waits until it is on disk; errors are logged and reported to
  // SaveHealth, never thrown (the quit goes on).
  void OnAppQuit();
  // Writes the game in progress soon (off the frame), unless the disk holds it already. Play calls it
  // once the board has settled after each change; a failure is reported to SaveHealth.
  // force: also when only the clock moved (leaving, the win).
  void SaveGame(bool force = false);
  // The next Setup with isResume takes the undo stack, clock and started flag from this save (else
  // from the files of an earlier version).
  void SetResume(SavedState state) { resumeState = std::move(state); }
  // Where the level in play is saved (none: nothing is saved).
  const std::optional<SavePlace>& Place() const { return place; }
  // Whether play on the level has started (now, or before it was saved and resumed).
  bool HasStarted() const { return IsStartGame() || resumedStarted; }
  // The per-frame step (the manager adds it to the application's updates in Init).
  void MUpdate(float deltaTime);

  // The application the level plays in.
  Application& App() const { return app; }
  // Whether the board takes taps and help now: not during a chain, a flight or a re-deal.
  bool IsInteractive() const { return !shuffling && !gameController->IsBlock() && !gameController->IsAnim(); }
  bool IsPlaying() const { return isPlaying; }
  bool IsStartGame() const { return gameController->core.Started(); }
  // Set-up is running (the board may be half built).
  bool IsSettingUp() const { return settingUp; }
  // The level was won (also in Collect mode and with a fence, where tiles remain).
  bool IsWon() const { return won; }
  // The board is being re-dealt (paid or automatic shuffle; the board may be a scratch board).
  bool IsShuffling() const { return shuffling; }
  bool IsDaily() const { return isDaily; }
  int PackId() const { return packId; }
  int MapId() const { return mapId; }
  int Moves() const { return moves; }
  const MapData& GetMapData() const { return mapData; }
  PlayInfo& GetPlayInfo() { return *playInfo; }
  const StarInfo& GetStarInfo() const { return *starInfo; }
  bool CanUndo() const { return !tileController->RemoveTiles().Empty(); }
  // A hint (paid or automatic) is still shaking its pair, and the pair is still on the board.
  bool HintShowing() const { return gameController->core.HintShowing(); }
  // How long a hint's shake lasts (three rounds of the tiles' rotation).
  static constexpr float HintShowSeconds = PlayCore::HintShowSeconds;

  // ---- Scene
  // The board's skin, settings and tile events, shared by the views and the controller (it outlives both).
  TileLook tileLook;
  GameObject* block = nullptr;
  GameObject* worldCanvas = nullptr;
  std::unique_ptr<GameController> gameController;
  std::unique_ptr<SkinManager> skinManager;
  UserData* userData;
  std::unique_ptr<ShuffleManager> shuffleManager;
  std::unique_ptr<BoardController> boardController;
  std::unique_ptr<PoolController> poolController;
  std::unique_ptr<TileController> tileController;
  std::unique_ptr<AssetHolder> assetHolder;
  std::unique_ptr<EffectPool> effectPool;
  std::unique_ptr<Factory> factory;
  GameObject* boardRoot = nullptr;
  int layer = 0;
  bool isShowHintTut = false;
  // The automatic hint's wait is the core's (auto_hint_time, auto_hint_Interval, autoHintRounds): after
  // AutoHintRounds hints in a row without a tap or a help in between it rests until the player acts, so a
  // game left alone stops shaking tiles (and waking the frame loop).
  static constexpr float auto_hint_Interval_time = PlayCore::auto_hint_Interval_time;
  static constexpr int AutoHintRounds = PlayCore::AutoHintRounds;
  // Seconds of play until the clock's text or its stars change with `left` seconds left (infinity at 0),
  // a little past the change; the frame loop sleeps until then.
  static double SecondsToNextClockChange(float left, const StarInfo& stars) {
    return PlayCore::SecondsToNextClockChange(left, stars);
  }
  static constexpr double ClockWakeMargin = PlayCore::ClockWakeMargin;

  Event<bool> OnGameOver;
  Event<> OnScreenTap;
  // Raised with each gain text shown ("+2s"), for the screen and tests.
  Event<const std::string&> OnGain;
  // Raised when a level has been set up and play begins.
  Event<> OnPlayStart;
  // Raised with the text of each cost taken off the clock ("-15s", with the hyphen of the help buttons:
  // the interface font has no minus sign), shown floating beside it.
  Event<const std::string&> OnCost;
  // Raised when no arrangement of the tiles left can win the board (a re-deal would not help): the level
  // is over unless the player undoes a move. Play is paused.
  Event<> OnNoMoreMoves;
  // The gameplay screen's own step (banner time, back key) and its tutorial overlay.
  std::function<void()> screenUpdate;
  std::function<void()> hideTutorial;
  // The remote configuration's automatic hint delay; 15 s when nothing sets it.
  std::function<float()> autoHintDelay;
  // Whether levels are saved as they are played (not a designer's level file).
  bool savesGame = true;
  // The day of a daily level set up next (a tick count), for its place.
  std::int64_t dailyTicks = 0;

 private:
  Routine SetupSequence(bool isResume);
  // The art a level may want later (the effects of a match, the overlays of blockers), read one atlas a
  // frame and held: not read in the middle of play, and not dropped and read again level after level
  // (the graphics memory holds).
  Routine ReadArtAhead();
  // The faces dealt again on a worker while the shuffle animation plays.
  Routine Redeal();
  // A cost the core took off the clock: shown, and saved with the next write.
  void Charged(float cost);
  // No arrangement wins: pause and tell.
  void NoMoreMoves();
  // The state to save now, as one line, or "" while there is none to save.
  std::string SaveLine();
  void CheckWrites();
  void StartRoutine(Routine routine);
  float AutoHintDelay() const;

  Application& app;
  std::optional<StarInfo> starInfo;
  PlayInfo ownPlayInfo;
  PlayInfo* playInfo = &ownPlayInfo;
  MapData mapData;
  MapData loadedMap;  // the level as handed to Setup, saved when quitting during set-up
  int packId = 0, mapId = 0, moves = 0;
  bool isDaily = false, isResume = false;
  bool isPlaying = false, settingUp = false, won = false, shuffling = false;
  bool hasLevel = false, blockShown = true;
  std::vector<TileData> beforeShuffle;
  UndoDataStack beforeShuffleUndo;
  GameUtils::Redeal lastRedeal;
  Event<float>::Handle updateHandle = 0;
  std::uint64_t setupRoutine = 0;
  std::vector<std::shared_ptr<SpriteAtlas>> heldArt;
  std::vector<std::uint64_t> routines;
  std::unique_ptr<AsyncWriter> writer;
  std::optional<SavePlace> place;
  std::optional<SavedState> resumeState;
  std::string lastSaved;
  bool saveDirty = false, resumedStarted = false, clockCharged = false;
};

}  // namespace Mahjong
