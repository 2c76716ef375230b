/*
 * Turns taps on the board into play and shows what comes of them. MUpdate finds the tapped tile,
 * core.Tap rules on it, and Show starts the animation or routine for the outcome. A match runs
 * from AnimateMatch through MatchFinish to HandleAfftected, which can set off further matches, and
 * CheckVerdict judges the level once nothing is running. isAnim, isBlock and the counters
 * blockCount, animCount and undoFlights tell whether the board is busy, so a routine that raises a
 * counter must lower it again. Setup must supply a board before play.
 */
#include "game/GameController.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "board/Config.h"
#include "data/GameConfig.h"
#include "data/UserData.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/SceneTweens.h"
#include "game/AssetHolder.h"
#include "game/EffectPool.h"
#include "game/PlayEvents.h"
#include "game/TileAssetHolder.h"
#include "game/TileSkin.h"

namespace Mahjong {

namespace {

TileAssetHolder* HolderOf(const Tile* tile) {
  return tile ? dynamic_cast<TileAssetHolder*>(tile->View()) : nullptr;
}

}  // namespace

void UserInput::MUpdate() {
  // Both flags last one frame, while MousePosition keeps the last touch. IsMouseDownOnCanvas
  // reports a new first touch anywhere; IsMouseDown also needs it to be clear of the UI and not
  // blocked.
  IsMouseDownOnCanvas = false;
  IsMouseDown = false;
  if (Input::TouchCount() == 0) return;
  // Only the first touch counts; the others of the frame are ignored.
  const Touch& touch = Input::GetTouch(0);
  if (touch.phase == TouchPhase::Began) {
    IsMouseDownOnCanvas = true;
    IsMouseDown = !Input::IsPointerOverUI(touch.position) && !(isBlocked && isBlocked());
  }
  MousePosition = touch.position;
}

Vector3 GameController::TweenData::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
  const auto lerp = [](Vector3 a, Vector3 b, float k) { return a + (b - a) * k; };
  // Blending the two legs and then the results gives a quadratic curve that starts at p0, ends at
  // p2 and is only pulled towards p1. For 0, 4 and 2 at t 0.5 the legs give 2 and 3, so the point
  // is 2.5.
  return lerp(lerp(p0, p1, t), lerp(p1, p2, t), t);
}

Vector2 GameController::TweenData::get(float t) const {
  const Vector3 p = GetPoint(pos[0], pos[1], pos[2], t);
  return {p.x, p.y};
}

GameController::GameController(Scene& s, Scheduler& sch, TileLook* l) : scene(s), scheduler(sch), look(l) {
  root = &scene.Create("GameController");
  SelectSpriteRender = &scene.Create("SelectMarker", root);
  SpriteRenderer& marker = SelectSpriteRender->AddSpriteRenderer();
  marker.sortingOrder = 0;
  SelectSpriteRender->SetActive(false);
}

GameController::~GameController() {
  for (Scheduler::RoutineId id : routines)
    if (scheduler.IsRunning(id)) scheduler.Stop(id);
  // The handlers added in Init capture this and sit in look, which the controller does not own, so
  // they must be taken out here.
  if (look && selectHandle) look->events.SelectTile.Remove(selectHandle);
  if (look && deselectHandle) look->events.DeSelectTile.Remove(deselectHandle);
  StopCamMovement();
  // Tweens outlive frames: none of them may call back into a controller that is gone.
  Tweens::Kill(this);
}

void GameController::StopAll() {
  for (Scheduler::RoutineId id : routines)
    if (scheduler.IsRunning(id)) scheduler.Stop(id);
  routines.clear();
  Tweens::Kill(this);
  StopCamMovement();
  isAnim = false;
  isBlock = false;
  // Stopped routines never reach the lines that lower these counters, so they are zeroed by hand;
  // otherwise the board would stay blocked.
  blockCount = animCount = undoFlights = 0;
  currentTile = nullptr;
  DeSelectTile();
  UpdateOverlay();
}

void GameController::StartRoutine(Routine routine) {
  std::erase_if(routines, [this](Scheduler::RoutineId id) { return !scheduler.IsRunning(id); });
  if (const auto id = scheduler.Start(std::move(routine))) routines.push_back(id);
}

void GameController::Play(std::string_view sound) {
  if (isTest) return;
  if (playSound) playSound(sound);
}

void GameController::Init() {
  core.costs = PlayCosts::From(GameConfig::Asset());
  InitCamera();
  SelectSpriteRender->SetActive(false);
  if (!look) return;
  selectHandle = look->events.SelectTile.Add([this](GameObject* parent) {
    if (parent) SelectTile(*parent);
  });
  deselectHandle = look->events.DeSelectTile.Add([this] { DeSelectTile(); });
}

void GameController::Setup(TileController& tileCtrl, int maxLayer, PlayInfo* playInfo,
                           const StarInfo* starInfo) {
  botController = std::make_unique<BotController>();
  tileController = &tileCtrl;
  core.Setup(tileCtrl, playInfo, starInfo);
  layer = maxLayer;
  MoveCamera(false);
  isAnim = false;
  isBlock = false;
  blockCount = 0;
  animCount = 0;
  undoFlights = 0;
  // The overlay left up by the last level's final pair comes down with its flags.
  UpdateOverlay();
  preHeight = preWidth = 2147483648.0f;
}

void GameController::IsAnim(bool value) {
  isAnim = value;
  UpdateOverlay();
}

void GameController::IsBlock(bool value) {
  isBlock = value;
  UpdateOverlay();
}

bool GameController::IsBlock() const {
  // The flag is a plain on or off, while the count lets chains nest: with two running, the end of
  // one leaves the board blocked.
  return isBlock || blockCount > 0;
}

void GameController::UpdateOverlay() {
  // While blocked the overlay stays whatever the animations do.
  blockShown = IsBlock() || isAnim;
}

void GameController::FitBadges() {
  const float pixelsPerUnit = cam ? cam->PixelsPerUnit() : 0;
  if (!tileController || !look || pixelsPerUnit == look->badgePixelsPerUnit) return;
  look->badgePixelsPerUnit = pixelsPerUnit;
  for (Tile* t : tileController->GetTiles())
    if (t->objectiveType == ObjectiveType::CharmeleonTile)
      if (auto* holder = dynamic_cast<TileAssetHolder*>(t->View())) holder->FitBadge(pixelsPerUnit);
}

void GameController::MUpdate(bool isPlaying) {
  FitBadges();
  // A running animation alone does not stop the tap at this point; only the end of the game, a
  // block or a missing board does.
  if (core.IsOver() || IsBlock() || !tileController) return;
  userInput.MUpdate();
  if (!userInput.IsMouseDown) return;
  const Vector3 point = cam->ScreenToWorldPoint(userInput.MousePosition, 0);
  Tile* tile = tileController->FindTileAt(point, layer);
  if (OnTileClick) OnTileClick();
  if (!tile) {
    OnScreenTap.Raise();
    return;
  }
  // A marked tile is already promised to a running match or fade, so a tap must not bring it into
  // play again.
  if (!isPlaying || tile->isMarkedForDestroy) return;
  Show(core.Tap(tile));
}

// Presents an outcome that core.Tap has already decided. Listeners of OnSelectionChange get null
// when the selection ends and the tile when a new one begins.
void GameController::Show(const TapOutcome& out) {
  Tile* tile = out.tile;
  switch (out.kind) {
    case TapKind::Ignored:
      return;
    case TapKind::Lightning:
      if (out.deselected) {
        out.deselected->Deselect();
        OnSelectionChange.Raise(nullptr);
      }
      StartRoutine(RemovePoweruptile(tile));
      return;
    case TapKind::Blocked:
      ShowBlockers(tile, out.blockers);
      Play("stuck");
      return;
    case TapKind::Deselect:
      Play("select");
      tile->Deselect();
      tile->ToggleAnim();
      OnSelectionChange.Raise(nullptr);
      return;
    case TapKind::Match:
    case TapKind::Thaw:
      Play("select");
      out.other->Deselect();
      tile->Deselect();
      OnSelectionChange.Raise(nullptr);
      if (out.kind == TapKind::Match) return AnimateMatch(out.other, tile, false, out.report, out.isWin);
      // The lambda captures nothing and takes its data as parameters, because a coroutine copies
      // parameters into its own frame, while captures would die with the lambda object at the end
      // of this statement.
      StartRoutine([](GameController* self, AffectedTilesInfo info) -> Routine {
        co_await self->HandleAfftected(info, nullptr, nullptr);
        self->CheckVerdict();
      }(this, out.report));
      return;
    case TapKind::Select:
      Play("select");
      if (out.deselected && !out.deselected->IsBlock()) out.deselected->Deselect();
      tile->Select();
      tile->ToggleAnim();
      OnSelectionChange.Raise(tile);
      return;
  }
}

void GameController::ShowBlockers(Tile* tile, const std::vector<Tile*>& blockers) {
  for (Tile* t : blockers) t->PosShake(0.45f);
  tile->PosShake(0.3f);
}

void GameController::SelectTile(GameObject& parent) {
  SelectSpriteRender->SetParent(&parent, false);
  SelectSpriteRender->localPosition = {0, 0, -0.005f};
  SelectSpriteRender->localScale = {1, 1, 1};
  SelectSpriteRender->localRotation = 0;
  SelectSpriteRender->SetActive(true);
}

void GameController::DeSelectTile() {
  SelectSpriteRender->SetParent(root, false);
  SelectSpriteRender->SetActive(false);
}

void GameController::OnSkinChange() {
  SelectSpriteRender->GetSpriteRenderer()->sprite = look ? look->skin.Selected : nullptr;
}

// Settles the selection after the board changed under it, as when Undo puts a tile back: a tile
// still open is selected again, a blocked one is dropped and listeners are told.
void GameController::CheckCurrentTile() {
  if (!currentTile) return;
  if (!currentTile->IsBlock()) {
    currentTile->Select();
    return;
  }
  currentTile->Deselect();
  currentTile->ToggleBlockView();
  currentTile = nullptr;
  OnSelectionChange.Raise(nullptr);
}

void GameController::ClearCurrentTile() {
  currentTile = nullptr;
  if (look) look->events.DeSelectTile.Raise();
  OnSelectionChange.Raise(nullptr);
}

bool GameController::ActivateHintHelp(bool paid) {
  if (!tileController || !core.Hint(paid)) return false;
  for (Tile* t : core.HintTiles()) t->RotShake();
  return true;
}

void GameController::ActivateBomHelp() {
  AffectedTilesInfo info;
  info.powerUpSuggestedTiles = tileController->FindSuggestTilesForPowerup();
  ActivateAffectedTiles(info);
}

// The raised blockCount covers the whole chain. A match inside it still calls CheckVerdict at its
// end, but that returns at once while the count is up, so a half-played chain is not judged as a
// finished board.
void GameController::ActivateAffectedTiles(AffectedTilesInfo info) {
  StartRoutine([](GameController* self, AffectedTilesInfo report) -> Routine {
    ++self->blockCount;
    self->UpdateOverlay();
    co_await self->AutoDestroyTile(report);
    --self->blockCount;
    self->UpdateOverlay();
    self->CheckVerdict();
  }(this, info));
}

void GameController::ActiveatePath() {
  Tile *t1 = nullptr, *t2 = nullptr;
  if (!botController->FindSmart(*tileController, t1, t2)) return;
  AffectedTilesInfo info;
  info.SetupSuggestion(t1, t2);
  ActivateAffectedTiles(info);
}

std::shared_ptr<Sprite> GameController::LastTileSprite() const {
  const TileData* last = tileController ? tileController->LastRemovedTile() : nullptr;
  return last && look ? look->skin.GetSprite(last->type, ObjectiveType::None) : nullptr;
}

void GameController::UpdatePlayInfoPanelUITile() {
  if (playInfoPanelUI.ShowTile) playInfoPanelUI.ShowTile(LastTileSprite());
}

GameObject* GameController::SpawnAddpointGo() {
  return fxPool && fxPool->HasPool("AddedPointText") ? &fxPool->Spawn("AddedPointText") : nullptr;
}

// Gets the report and the win flag from core first; the animation then only plays out a result
// already fixed.
void GameController::RunMatchingAnim(Tile* tile1, Tile* tile2, bool isAutoDestroy) {
  bool isWin = false;
  AffectedTilesInfo report = core.MatchPair(tile1, tile2, isWin);
  AnimateMatch(tile1, tile2, isAutoDestroy, std::move(report), isWin);
}

void GameController::AnimateMatch(Tile* tile1, Tile* tile2, bool isAutoDestroy, AffectedTilesInfo report,
                                  bool isWin) {
  ++animCount;
  IsAnim(true);
  // With equal x tile1 counts as left. For tile1 at x 3 and tile2 at x 1, tile1Right is true, left
  // is tile2 and center lies at x 2.
  const bool tile1Right = tile1->Pos().x > tile2->Pos().x;
  Tile* left = tile1Right ? tile2 : tile1;
  Tile* right = tile1Right ? tile1 : tile2;
  const Vector3 center = (left->Pos() + right->Pos()) * 0.5f;
  if (isWin) IsBlock(true);
  auto lastTileSprite = look ? look->skin.GetSprite(right->type, ObjectiveType::None) : nullptr;

  const auto paths = getTweenData(left->Pos(), right->Pos());
  auto swing = Tweens::Value(0, 1, 0.35f, [left, right, paths](float t) {
    const Vector2 a = paths[0].get(t), b = paths[1].get(t);
    left->Pos({a.x, a.y, 0});
    right->Pos({b.x, b.y, 0});
  });
  swing->SetEase(Ease::InQuad).SetTarget(this);
  swing->OnComplete([=, this] {
    StartRoutine(
        MatchFinish(tile1, tile2, left, right, center, isAutoDestroy, isWin, report, lastTileSprite));
  });
}

Routine GameController::MatchFinish(Tile* tile1, Tile* tile2, Tile* left, Tile* right, Vector3 center,
                                    bool isAutoDestroy, bool isWin, AffectedTilesInfo report,
                                    std::shared_ptr<Sprite> lastTileSprite) {
  if (isAutoDestroy) {
    StartRoutine(PlayAutoDestroyFx(left->Pos()));
    StartRoutine(PlayAutoDestroyFx(right->Pos()));
  }
  core.Gain();
  OnMatchingTiles.Raise(SpawnAddpointGo(), center + Vector3{0, Config::NodeHeight, 0});
  Play("tileClapping");
  GameObject* burst = fxPool && fxPool->HasPool("Tile_match") ? &fxPool->Spawn("Tile_match") : nullptr;
  if (burst) burst->Position({center.x, center.y, -1});
  co_await WaitSeconds(0.2f);
  // These are copies, so moving them into the call leaves the panel's own functions in place for
  // the next match.
  auto toRight = playInfoPanelUI.Tile1Image, toLeft = playInfoPanelUI.TileImage;
  co_await MoveTileToUI(right, std::move(toRight), left, std::move(toLeft));
  MoveCamera(true);
  if (playInfoPanelUI.ShowTile) playInfoPanelUI.ShowTile(lastTileSprite);
  core.Release(tile1, tile2);
  co_await WaitSeconds(0.1f);
  // Matches can overlap: with two running, the first to finish takes the count from 2 to 1 and
  // isAnim stays up until the second.
  if (--animCount <= 0) {
    animCount = 0;
    IsAnim(false);
  }
  // The match's report plays out now, as the automatic player's does: freed animals leave, hidden
  // tiles show, the chameleon passes. Then the settled board gets its verdict.
  if (!isWin) co_await HandleAfftected(report, tile1, tile2);
  // Win runs as its own routine, so this one can go on and return the burst to its pool.
  if (isWin && !core.IsOver())
    StartRoutine(Win());
  else
    CheckVerdict();
  co_await WaitSeconds(0.1f);
  if (burst) fxPool->Despawn(*burst);
}

void GameController::CheckVerdict() {
  // Another animation or chain still running gives the verdict when it ends.
  if (core.IsOver() || !tileController || IsBlock() || isAnim) return;
  switch (core.CheckVerdict()) {
    case Verdict::Won:
      return StartRoutine(Win());
    case Verdict::NoMoves:
      StopCamMovement();
      return LoseGame();
    case Verdict::None:
      return;
  }
}

Routine GameController::Win() {
  // Set before the clearing so that taps, Undo and further verdicts are refused while the last
  // tiles leave. The block is not lowered here; Setup or StopAll does that.
  core.IsOver(true);
  IsBlock(true);
  StopCamMovement();
  // Collected objectives win with tiles left: they clear away first, so the end reads as a win.
  if (tileController->GetTiles().Count() > 0) co_await ClearRemainingTiles();
  OnGameOver.Raise(true);
}

Routine GameController::ClearRemainingTiles() {
  std::vector<Tile*> left(tileController->GetTiles().begin(), tileController->GetTiles().end());
  // From the top of the stacks down, each layer from the left: a wave over the board.
  std::stable_sort(left.begin(), left.end(), [](const Tile* a, const Tile* b) {
    return a->gridL != b->gridL ? a->gridL > b->gridL : a->gridX < b->gridX;
  });
  Play("formation_out");
  // On a full board the pause shrinks so that starting all the fades takes about ClearWaveSeconds;
  // on a sparse one it is ClearStepSeconds.
  const float step = std::min(ClearStepSeconds, ClearWaveSeconds / float(left.size()));
  for (Tile* t : left) {
    t->StopShake();
    if (TileAssetHolder* holder = HolderOf(t)) {
      GameObject& object = *holder->tileTransform;
      auto seq = Tweens::Sequence();
      seq->SetTarget(this);
      seq->Append(SceneTweens::Scale(object, object.localScale * 1.2f, ClearTileSeconds));
      seq->Join(holder->GetFadeOutSequece(ClearTileSeconds));
    }
    co_await WaitSeconds(step);
  }
  // Lets the last tile's fade end before the tiles are removed.
  co_await WaitSeconds(ClearTileSeconds + 0.15f);
  for (Tile* t : left) tileController->RemoveTile(t);
}

// Takes info by value, so the report lives in this routine's frame across the waits. The steps can
// recurse: a self-destruct may bring a new report, and a lightning chain runs matches with reports
// of their own. Counting in blockCount instead of setting a flag lets these levels nest.
Routine GameController::HandleAfftected(AffectedTilesInfo info, Tile* tile1, Tile* tile2) {
  for (Tile* t : info.hiddenTiles) t->ShowContent();
  if (info.HasSelfDestructive()) {
    ++blockCount;
    UpdateOverlay();
    for (Tile* t : info.selfDestructiveTiles) co_await SelfDestruct(t);
    --blockCount;
    UpdateOverlay();
  }
  core.PassChameleon(info);
  if (PlayCore::ChainsLightning(info, tile1, tile2)) co_await AutoDestroyTile(info);
}

Routine GameController::SelfDestruct(Tile* tile) {
  co_await WaitSeconds(0.1f);
  if (!core.OnBoard(tile)) co_return;
  tile->RotShake();
  if (TileAssetHolder* holder = HolderOf(tile)) {
    GameObject& object = *holder->tileTransform;
    const Vector3 p = object.localPosition;
    auto done = std::make_shared<bool>(false);
    auto seq = Tweens::Sequence();
    seq->SetTarget(this);
    seq->Append(SceneTweens::LocalMove(object, {p.x, p.y, posZ}, 0.35f));
    auto grow = SceneTweens::Scale(object, object.localScale * 2, 0.35f);
    grow->SetEase(Ease::OutCirc);
    seq->Append(grow);
    // The move takes 0 to 0.35 s and the growth 0.35 to 0.70; the fade starts at 0.56 and lasts
    // 0.14, so both end at 0.70.
    seq->Insert(0.35f + 0.21f, holder->GetFadeOutSequece(0.14f));
    seq->OnComplete([done] { *done = true; });
    const bool* finished = done.get();  // a plain capture (see MoveTileToUI)
    co_await WaitUntil([finished] { return *finished; });
  }
  core.Gain();
  OnMatchingTiles.Raise(SpawnAddpointGo(),
                        tile->Pos() + Vector3{0, float(tile->height) * Config::NodeHeight, 0});
  co_await WaitSeconds(0.1f);
  // Comes after the gain event, which still reads the tile's position. A report from this removal
  // is played out before the routine ends, so the caller's loop waits for the whole chain.
  if (const auto report = core.SelfDestruct(tile)) co_await HandleAfftected(*report, nullptr, nullptr);
}

Routine GameController::AutoDestroyTile(AffectedTilesInfo info) {
  for (const PowerupMatchingInfo& s : core.PairsOf(info.powerUpSuggestedTiles)) {
    // An earlier pair's chain may have taken one of them already.
    if (!core.OnBoard(s.tile1) || !core.OnBoard(s.tile2)) continue;
    s.tile1->isMarkedForDestroy = true;
    s.tile2->isMarkedForDestroy = true;
    RunMatchingAnim(s.tile1, s.tile2, true);
    // AnimateMatch raises isAnim before it returns, so this wait cannot pass too early.
    // MatchFinish lowers it before playing its report, so the next pair may start while that
    // report is still running.
    const bool* anim = &isAnim;
    co_await WaitUntil([anim] { return !*anim; });
  }
}

Routine GameController::RemovePoweruptile(Tile* tile) {
  IsAnim(true);
  tile->isMarkedForDestroy = true;
  tile->Fadeout(0.4f);
  core.Gain();
  OnMatchingTiles.Raise(SpawnAddpointGo(),
                        tile->Pos() + Vector3{0, float(tile->height) * Config::NodeHeight, 0});
  co_await WaitSeconds(0.4f);
  const AffectedTilesInfo report = core.FireLightning(tile);
  UpdatePlayInfoPanelUITile();
  // No overlay refresh is needed for the count: isAnim already holds the overlay up, and
  // IsAnim(false) refreshes it after the count has dropped.
  ++blockCount;
  co_await HandleAfftected(report, nullptr, nullptr);
  --blockCount;
  IsAnim(false);
  // Its routine also ends in CheckVerdict, which gives the lightning move its verdict even when no
  // pair is suggested.
  ActivateBomHelp();
}

Routine GameController::PlayAutoDestroyFx(Vector3 position) {
  if (!fxPool || !fxPool->HasPool("tile_bomb")) co_return;
  GameObject& bomb = fxPool->Spawn("tile_bomb");
  bomb.SetActive(false);
  bomb.Position({position.x, position.y, -1});
  co_await NextFrame();
  bomb.SetActive(true);
  // At the pool's 20 frames a second this leaves time for 12 frames.
  co_await WaitSeconds(0.6f);
  fxPool->Despawn(bomb);
}

void GameController::LoseGame() {
  core.IsOver(true);
  OnGameOver.Raise(false);
}

bool GameController::Undo(bool paid) {
  // Only on a settled board: never during a match, a chain, a flight or a re-deal.
  if (isAnim || IsBlock() || core.IsOver() || !tileController) return false;
  std::vector<Tile*> restored;
  if (!core.Undo(restored, paid)) return false;
  if (restored.empty()) return true;
  const float s = cam->orthographicSize, a = cam->Aspect();
  // The start size follows the camera: size 9.7 and aspect 0.5625 give 0.51, and a narrower aspect
  // of 0.5 takes off 0.111 for about 0.40.
  const float k = (s / 9.7f) * 0.51f - (1 - a / 0.5625f);
  // Which image each tile flies back from: a lone tile from the right one.
  std::vector<bool> fromRight(restored.size(), true);
  if (restored.size() >= 2) {
    const Vector3 pa = restored[0]->Pos(), pb = restored[1]->Pos();
    // On equal x the lower tile comes from the right: at (2, 1) and (2, 3) the first one does.
    const bool aRight = pa.x > pb.x || (pa.x == pb.x && pa.y < pb.y);
    fromRight[0] = aRight;
    fromRight[1] = !aRight;
  }
  // MUpdate hands layer to FindTileAt, so it must cover the highest restored tile.
  for (Tile* t : restored) layer = std::max(layer, t->gridL);
  for (size_t i = 0; i < restored.size(); ++i) {
    Tile* t = restored[i];
    TileAssetHolder* holder = HolderOf(t);
    if (!holder) continue;
    t->Show();
    GameObject& object = *holder->tileTransform;
    // Place and size are read before the tile is moved to the panel's image, since the flight ends
    // at them.
    const Vector3 home = object.Position();
    const Vector3 scale = object.localScale;
    holder->SortingOrder(fromRight[i] ? 11 : 10);
    const auto& image = fromRight[i] ? playInfoPanelUI.Tile1Image : playInfoPanelUI.TileImage;
    const Vector3 from = image ? image() : FallbackImage(fromRight[i]);
    object.Position({from.x, from.y, home.z});
    object.localScale = {k, k, 1};
    ++undoFlights;
    auto seq = Tweens::Sequence();
    seq->SetTarget(this);
    seq->Append(SceneTweens::Move(object, home, 0.7f));
    seq->Join(SceneTweens::Scale(object, scale, 0.7f));
    seq->OnComplete([this, holder] {
      holder->SortingOrder(0);
      // Only the last landing clears the animation flag and moves the camera; a match still
      // counted in animCount keeps the flag up.
      if (--undoFlights == 0) {
        IsAnim(animCount > 0);
        MoveCamera(true);
      }
    });
  }
  // The tiles are in flight: taps wait until they have landed.
  if (undoFlights > 0) IsAnim(true);
  UpdatePlayInfoPanelUITile();
  CheckCurrentTile();
  return true;
}

}  // namespace Mahjong
