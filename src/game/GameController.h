#pragma once
// Turns taps into play on screen: the hit test, then what the play core (play/PlayCore.h) answered shown
// and heard: selection, the blocked-tile shake, matching with its animation and flight to the play-info
// panel, the lightning tile, self-destruction chains played out step by step, the hint shake and the
// animated undo. It also frames the camera on the board (GameControllerCamera.cpp).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "board/TileController.h"
#include "engine/Scene.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "game/TileLook.h"
#include "play/PlayCore.h"
#include "solver/BotController.h"

namespace Mahjong {

class Camera;
class EffectPool;
struct Sprite;
class UserData;

// The first touch of a frame, unless it lands on the interface or on the input-blocking overlay.
class UserInput {
 public:
  void MUpdate();
  bool IsMouseDownOnCanvas = false;
  bool IsMouseDown = false;
  Vector2 MousePosition;
  // While true, every touch counts as landing on the overlay.
  std::function<bool()> isBlocked;
};

// What the controller needs of the play-info panel: where its two tile images are (world positions,
// read every step of a flight) and showing the last matched tile. The gameplay screen fills it.
struct PlayInfoPanelLink {
  std::function<Vector3()> TileImage;   // left image
  std::function<Vector3()> Tile1Image;  // right image
  std::function<void(std::shared_ptr<Sprite>)> ShowTile;
};

// The interface bars that frame the board, in canvas units, and the safe inset in pixels.
struct ScreenBars {
  float canvasHeight = 1920;
  float headerHeight = 0, footerHeight = 0;
  float headerScale = 1, footerScale = 1;
  float safeInset = 0;
  // Columns beside the board (the interface of a landscape screen), in canvas units, and the canvas's
  // width they are part of; none in portrait, where the framing is the header and footer's alone.
  float canvasWidth = 1080, leftWidth = 0, rightWidth = 0;
};

class GameController {
 public:
  // One of the two match arcs: start, control point, end.
  struct TweenData {
    std::array<Vector3, 3> pos;
    static Vector3 GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, float t);
    Vector2 get(float t) const;
  };

  // `look` (the board's skin and tile events; none: no marker or faces) outlives the controller.
  GameController(Scene& scene, Scheduler& scheduler, TileLook* look = nullptr);
  ~GameController();
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  // Also takes the rules' numbers from the config asset (the manager may pass its own to core.costs).
  void Init();
  // A level on the board; its clock and stars when the level has them (the tool's hand play has none).
  void Setup(TileController& tileCtrl, int maxLayer, PlayInfo* playInfo = nullptr,
             const StarInfo* starInfo = nullptr);
  // Ends every animation and chain of the level in play (a new level is being set up).
  void StopAll();
  void MUpdate(bool isPlaying);
  void SelectTile(GameObject& parent);
  void DeSelectTile();
  void OnSkinChange();
  void CheckCurrentTile();
  void ClearCurrentTile();
  // Shakes the core's hint pair; paid, a hint still showing is not shown again. False when none shows.
  bool ActivateHintHelp(bool paid = false);
  void ActivateBomHelp();
  void ActivateAffectedTiles(AffectedTilesInfo info);
  void ActiveatePath();
  // paid: the core charges the undo's cost and starts the clock.
  bool Undo(bool paid = false);
  void UpdatePlayInfoPanelUITile();
  std::shared_ptr<Sprite> LastTileSprite() const;
  // Removes the pair through the core and plays its match.
  void RunMatchingAnim(Tile* tile1, Tile* tile2, bool isAutoDestroy);
  Routine HandleAfftected(AffectedTilesInfo info, Tile* tile1, Tile* tile2);
  Routine AutoDestroyTile(AffectedTilesInfo info);
  Routine RemovePoweruptile(Tile* tile);
  Routine PlayAutoDestroyFx(Vector3 position);
  bool HasNoMove() const { return core.HasNoMove(); }
  void LoseGame();
  void Resume() { core.Resume(); }
  bool IsOver() const { return core.IsOver(); }
  // The board has settled (after a match with its chain, a thaw, a lightning removal, set-up, a
  // shuffle): a cleared board (or collected objectives) wins, a board without a free pair is stuck.
  // Reported at most once until play resumes.
  void CheckVerdict();
  // The win: input blocked for good, the tiles a Collect level leaves cleared away in a wave, then
  // OnGameOver(true).
  Routine Win();
  Routine ClearRemainingTiles();
  // The clearing wave: each tile grows and fades in ClearTileSeconds, the next starting ClearStepSeconds
  // later, the whole wave starting within ClearWaveSeconds.
  static constexpr float ClearTileSeconds = 0.3f, ClearStepSeconds = 0.04f, ClearWaveSeconds = 0.9f;

  // ---- Camera
  void InitCamera();
  // The chameleon's badge kept readable at the camera's zoom (when the zoom has changed).
  void FitBadges();
  void CheckingOffset();
  // The bars changed (a new arrangement of the interface, a resized window): the offsets are
  // computed again at the next framing.
  void ResetOffsets() { isCheckingOffset = false; }
  void MoveCamera(bool hasAnim);
  void MoveCamera(bool hasAnim, float leftX, float rightX, float topY, float bottomY, bool isCanMove);
  void StopCamMovement();
  static std::vector<TweenData> getTweenData(Vector3 left, Vector3 right);
  Routine MoveTileToUI(Tile* tile, std::function<Vector3()> target, Tile* tile1,
                       std::function<Vector3()> target1);

  bool IsAnim() const { return isAnim; }
  void IsAnim(bool value);
  // Blocked for good (the last pair) or while a chain or a lightning follow-up runs.
  bool IsBlock() const;
  void IsBlock(bool value);
  // Whether the overlay over the board is up (taps are ignored).
  bool BlockShown() const { return blockShown; }

  // ---- Scene values
  UserData* userData = nullptr;
  bool isTest = false;
  EffectPool* fxPool = nullptr;
  float minOrthoSize = 14;
  float camSpeed = 0.05f;
  float minMovement = 1;
  float minOrthChange = 1;
  Ease camMoveCurve = Ease::OutQuad;
  ScreenBars bars;
  PlayInfoPanelLink playInfoPanelUI;
  GameObject* SelectSpriteRender = nullptr;  // the selection marker
  float posZ = -9;
  float screenOffsetY = 1, centerOffsetY = 0;
  // The share of the width left for the board between the side columns, and the side columns' shift
  // of its middle (a share of the width, positive to the right).
  float screenOffsetX = 1, sideShiftX = 0;
  bool isCheckingOffset = false;

  // ---- State
  // The rules of the level in play: selection, removals, clock, help, verdict.
  PlayCore core;
  TileController* tileController = nullptr;
  Tile*& currentTile = core.currentTile;  // the selection, the core's
  int layer = 0;
  Camera* cam = nullptr;
  std::unique_ptr<BotController> botController;
  UserInput userInput;
  int animCount = 0;
  float preHeight = 2147483648.0f, preWidth = 2147483648.0f;

  // Raised once per pair or tile removed with a gain: the pooled text object and where to show it.
  Event<GameObject*, Vector3> OnMatchingTiles;
  Event<bool> OnGameOver;
  Event<> OnScreenTap;
  std::function<void()> OnTileClick;
  // Raised after the selection changed (the tile or none); for the player's help and tests.
  Event<Tile*> OnSelectionChange;
  // Sounds go here (the game manager's AssetHolder; none: silent); isTest silences them.
  std::function<void(std::string_view)> playSound;

 private:
  void Play(std::string_view sound);
  GameObject* SpawnAddpointGo();
  // The match of a pair the core has removed.
  void AnimateMatch(Tile* tile1, Tile* tile2, bool isAutoDestroy, AffectedTilesInfo report, bool isWin);
  // What a tap came to, shown.
  void Show(const TapOutcome& outcome);
  Routine MatchFinish(Tile* tile1, Tile* tile2, Tile* left, Tile* right, Vector3 center, bool isAutoDestroy,
                      bool isWin, AffectedTilesInfo report, std::shared_ptr<Sprite> lastTileSprite);
  Routine UndoFlight(std::vector<Tile*> tiles, std::vector<bool> fromRight);
  Routine SelfDestruct(Tile* tile);
  void ShowBlockers(Tile* tile, const std::vector<Tile*>& blockers);
  void StartRoutine(Routine routine);
  void UpdateOverlay();
  // Where a flight ends when no panel is wired (tools, tests): the top of the view.
  Vector3 FallbackImage(bool right) const;

  Scene& scene;
  Scheduler& scheduler;
  TileLook* look;
  GameObject* root = nullptr;
  std::vector<std::uint64_t> routines;
  std::uint64_t selectHandle = 0, deselectHandle = 0;
  bool isAnim = false, isBlock = false, blockShown = false;
  int blockCount = 0;
  int undoFlights = 0;
  std::vector<TweenPtr> camTweens;
};

}  // namespace Mahjong
