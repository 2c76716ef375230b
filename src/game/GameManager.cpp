#include "game/GameManager.h"

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cfloat>

#include "board/Config.h"
#include "board/Utils.h"
#include "data/GameConfig.h"
#include "data/UserData.h"
#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/Input.h"
#include "engine/SceneTweens.h"
#include "engine/core/AsyncWriter.h"
#include "engine/core/DataFolder.h"
#include "engine/core/SaveHealth.h"
#include "game/AssetHolder.h"
#include "game/BoardRoutines.h"
#include "game/EffectPool.h"
#include "game/Factory.h"
#include "game/SavedGame.h"
#include "game/SkinManager.h"
#include "game/TileAssetHolder.h"
#include "game/TileSkin.h"

namespace Mahjong {

namespace {

// The live board as descriptions that rebuild it unchanged: building turns every free Flip tile
// over once, so a free Flip tile is written with its other side up.
std::vector<TileData> Snapshot(const TileController& controller) {
  std::vector<TileData> tiles;
  tiles.reserve(size_t(controller.GetTiles().Count()));
  for (const Tile* t : controller.GetTiles()) {
    TileData d(*t);
    d.isUp = t->blockerType == BlockerType::Flip && !t->IsBlock() ? !t->IsUp() : t->IsUp();
    tiles.push_back(d);
  }
  return tiles;
}

}  // namespace

GameManager::GameManager(Application& application, UserData* data)
    : tileLook(application.GetAssets()), userData(data), app(application) {}

GameManager::~GameManager() {
  writer.reset();  // what is posted reaches the disk
  if (updateHandle) app.RemoveUpdate(updateHandle);
  if (setupRoutine && app.Routines().IsRunning(setupRoutine)) app.Routines().Stop(setupRoutine);
  for (auto id : routines)
    if (app.Routines().IsRunning(id)) app.Routines().Stop(id);
  if (gameController) gameController->DeSelectTile();
  gameController.reset();
  if (tileController) tileController->Clear(true);
  tileController.reset();
  poolController.reset();
  tileLook.skin.Unload();
}

void GameManager::StartRoutine(Routine routine) {
  Scheduler& scheduler = app.Routines();
  std::erase_if(routines, [&scheduler](std::uint64_t id) { return !scheduler.IsRunning(id); });
  if (const auto id = scheduler.Start(std::move(routine))) routines.push_back(id);
}

void GameManager::Init() {
  Scene& scene = app.GetScene();
  GameObject& play = scene.Create("Play");
  GameObject& glow = scene.Create("Glow", &play);
  glow.localPosition = {0, 0, 20};
  boardRoot = &scene.Create("Board", &play);
  GameObject& effects = scene.Create("Effects", &play);
  worldCanvas = &scene.Create("WorldCanvas", &play);

  assetHolder = std::make_unique<AssetHolder>(app.GetAudio(), app.GetAssets());
  shuffleManager = std::make_unique<ShuffleManager>(
      app.Routines(), [this](std::string_view sound) { assetHolder->Play(sound); });
  poolController = std::make_unique<PoolController>(true, false);
  factory = std::make_unique<Factory>(scene, *boardRoot, tileLook);
  factory->Attach(*poolController);
  boardController = std::make_unique<BoardController>(Config::MaxWidth, Config::MaxHeight, Config::MaxLayer);
  tileController = std::make_unique<TileController>(*boardController, *poolController);
  tileController->suggestionCount = GameConfig::Asset().SuggestionCount();
  effectPool = std::make_unique<EffectPool>(scene, effects, app.GetAssets());
  skinManager = std::make_unique<SkinManager>(glow, app.GetAssets());

  gameController = std::make_unique<GameController>(scene, app.Routines(), &tileLook);
  gameController->userData = userData;
  gameController->fxPool = effectPool.get();
  gameController->playSound = [this](std::string_view sound) { assetHolder->Play(sound); };
  gameController->Init();
  gameController->userInput.isBlocked = [this] { return blockShown || gameController->BlockShown(); };

  const int skin = userData ? userData->uData.currentSkin : 0;
  if (tileLook.skin.Current() != skin) tileLook.skin.RefreshData(skin);
  gameController->OnSkinChange();
  skinManager->SetSkin(skin);

  ResetAutoHintTime();
  AddActions();
  updateHandle = app.AddUpdate([this](float dt) { MUpdate(dt); });
}

float GameManager::AutoHintDelay() const {
  return autoHintDelay ? autoHintDelay() : 15.0f;
}

void GameManager::AddActions() {
  // A tap may change the board (a thawed pair stays on it): the next settled frame saves it if so.
  gameController->OnTileClick = [this] {
    ResetAutoHintTime();
    saveDirty = true;
  };
  gameController->OnScreenTap.Add([this] {
    if (OnScreenTap.HasListeners()) OnScreenTap.Raise();
  });
  gameController->OnGameOver.Add([this](bool win) { GameOver(win); });
  // The core has counted the gain (and started the clock): it is shown.
  gameController->OnMatchingTiles.Add([this](GameObject* text, Vector3 position) {
    saveDirty = true;
    clockCharged = true;
    spdlog::debug("board now {} tiles", tileController->GetTiles().Count());
    if (hideTutorial) hideTutorial();
    const float score = gameController->core.costs.matchedTilesScore;
    if (score > 0) {
      const std::string p = PlayCore::GainText(score);
      if (text) ShowAddedPoint(*text, p, position, 0.6f);
      OnGain.Raise(p);
    } else if (text) {
      effectPool->Despawn(*text);
    }
    if (tileController->GetTiles().Count() == 0) isPlaying = false;
  });
}

void GameManager::Setup(PlayInfo& info, const StarInfo& stars, int pack, int map, MapData level, bool resume,
                        bool daily) {
  if (setupRoutine && app.Routines().IsRunning(setupRoutine)) app.Routines().Stop(setupRoutine);
  // Whatever the last level still had running ends here, so nothing of it touches the new board.
  for (auto id : routines)
    if (app.Routines().IsRunning(id)) app.Routines().Stop(id);
  routines.clear();
  gameController->StopAll();
  poolController->withView = true;
  starInfo.emplace(stars);
  playInfo = &info;
  mapData = std::move(level);
  loadedMap = mapData;
  packId = pack;
  mapId = map;
  isDaily = daily;
  isResume = resume;
  hasLevel = true;
  place.reset();
  if (savesGame) place = daily ? SavePlace::Daily(dailyTicks) : SavePlace::Pack(pack, map);
  if (!resume) resumeState.reset();
  resumedStarted = resume && resumeState && resumeState->started;
  lastSaved.clear();
  saveDirty = false;
  won = false;
  shuffling = false;
  settingUp = true;
  isPlaying = false;
  blockShown = true;
  gameController->core.ClearHint();

  const std::string name = daily ? fmt::format("daily {}", mapData.mapId > 0 ? mapData.mapId : map)
                                 : fmt::format("{}-{}", pack, map);
  if (resume)
    spdlog::info("open level {} resumed with {} tiles", name, mapData.tiles.size());
  else
    spdlog::info("open level {} fresh", name);

  layer = 0;
  for (const TileData& t : mapData.tiles) layer = std::max(layer, t.gridL);
  float left = FLT_MAX, right = -FLT_MAX, top = -FLT_MAX, bottom = FLT_MAX;
  for (const TileData& t : mapData.tiles)
    Utils::CheckLimit(left, right, top, bottom, t.gridX, t.gridY, t.width, t.height, layer);
  if (!mapData.tiles.empty()) {
    gameController->MoveCamera(false, left, right, top, bottom, false);
    // The skin's glow sits behind the middle of the board.
    skinManager->glowRoot->localPosition = {(left + right) / 2, (top + bottom) / 2, 20};
  }
  tileLook.fenceDir = mapData.fenceDir;
  app.GetAssets().UnloadUnusedAssets();
  setupRoutine = app.Routines().Start(SetupSequence(resume), [](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      spdlog::error("level set-up failed: {}", e.what());
    }
  });
}

Routine GameManager::SetupSequence(bool resume) {
  gameController->core.Started(false);
  gameController->DeSelectTile();
  Clear();
  poolController->destructive = false;
  co_await NextFrame();
  const bool deal = !resume && PlayCore::NeedsDeal(mapData);
  co_await BoardRoutines::GenMapAsync(mapData, *tileController, boardController.get(), poolController.get(),
                                      deal, tileLook.skin.DealFaces());
  if (resume) {
    // The saved entries go onto the fresh stack with the most recent on top.
    std::optional<SavedState> state = std::move(resumeState);
    resumeState.reset();
    const auto saved = state ? state->undo : SavedGame::ReadUndo();
    for (UndoData& entry : saved->data) tileController->RemoveTiles().Push(std::move(entry));
    co_await NextFrame();
    playInfo->CurrentScore(state ? state->time.value_or(0.f) : SavedGame::ReadTime(playInfo->CurrentScore()));
  } else {
    co_await NextFrame();
    playInfo->CurrentScore(starInfo->maxPoint);
  }
  playInfo->Countdown(0, *starInfo);
  gameController->Setup(*tileController, layer, playInfo, &*starInfo);
  std::vector<Tile*> tiles(tileController->GetTiles().begin(), tileController->GetTiles().end());
  for (Tile* t : tiles) t->Show();
  if (!resume) {
    StartRoutine(ReadArtAhead());  // while the tiles fall
    co_await shuffleManager->FallingAnim(tiles, ShuffleManager::CenterX(tiles), true);
  }
  co_await NextFrame();
  settingUp = false;
  Play();
  gameController->UpdatePlayInfoPanelUITile();
  UpdateFreeTiles();
  if (isShowHintTut) {
    isShowHintTut = false;
    gameController->core.auto_hint_time = 0.5f;
  }
  OnPlayStart.Raise();
  // The place holds this level from now on.
  SaveGame(true);
  // The first tap from here on plays: load-time measurements wait for this line.
  spdlog::info("level ready for play");
  // A board dealt or saved without a free pair is re-dealt before the player is stuck on it.
  gameController->CheckVerdict();
  // A resumed board has no fall to read the art under: it is read once the board takes taps.
  if (resume) co_await ReadArtAhead();
}

Routine GameManager::ReadArtAhead() {
  std::vector<std::string_view> art = EffectPool::Atlases();
  art.push_back(TileSkin::OverlayAtlas);
  for (std::string_view atlas : art) {
    if (std::any_of(heldArt.begin(), heldArt.end(), [&](const auto& held) { return held->name == atlas; }))
      continue;
    co_await NextFrame();
    try {
      heldArt.push_back(app.GetAssets().LoadAtlas(atlas));
    } catch (const std::exception&) {
      // Art that cannot be read says so where it is used.
    }
  }
}

void GameManager::Play() {
  ResetAutoHintTime();
  isPlaying = true;
  gameController->Resume();
  blockShown = false;
}

void GameManager::Pause() {
  isPlaying = false;
  blockShown = true;
}

void GameManager::Clear() {
  playInfo->Clear();
  tileController->Clear(true);
}

void GameManager::UpdateSkin(int id) {
  if (tileLook.skin.Current() != id) tileLook.skin.RefreshData(id);
  gameController->OnSkinChange();
  skinManager->SetSkin(id);
  tileController->UpdateSkin(id);
  gameController->CheckCurrentTile();
}

void GameManager::UpdateFreeTiles() {
  const bool show = !userData || userData->uData.isShowFreeTiles;
  tileLook.showFreeTiles = show;
  if (show)
    tileController->ShowFreeTile();
  else
    tileController->HideFreeTile();
}

void GameManager::SetSound(bool on) {
  assetHolder->effects.enabled = on;
}

void GameManager::ResetAutoHintTime() {
  gameController->core.ResetAutoHintTime(AutoHintDelay());
}

void GameManager::AutoHint() {
  gameController->ActivateHintHelp(false);
}

void GameManager::MUpdate(float deltaTime) {
  // A tap waits for the save of the move before it, so that a stop loses at most the move in flight.
  // A flushed write takes milliseconds: it is long done by the time a finger comes back, except when a
  // test plays faster than real time.
  if (writer && Input::TouchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began && writer->Busy())
    writer->Wait();
  if (gameController) gameController->MUpdate(isPlaying);
  CheckWrites();
  // Saved once the change has played out: a board in the middle of a chain would not come back whole.
  if (saveDirty && hasLevel && !settingUp && !shuffling && !won && IsInteractive()) SaveGame();
  if (!isPlaying) return;
  // The clock stops with the verdict (a win clearing the board, a stuck board being re-dealt).
  PlayCore& core = gameController->core;
  core.Tick(deltaTime);
  if (core.Started() && !core.IsOver())
    app.WakeWithin(SecondsToNextClockChange(playInfo->CurrentScore(), *starInfo));
  if (screenUpdate) screenUpdate();
  // The automatic hint waits while tiles move, and rests after a few rounds nobody answered.
  if (!IsInteractive()) return;
  if (core.AutoHintDue(deltaTime)) return AutoHint();
  if (const double wait = core.SecondsToAutoHint(); wait < DBL_MAX) app.WakeWithin(wait);
}

void GameManager::Charged(float cost) {
  if (cost > 0) OnCost.Raise(PlayCore::CostText(cost));
  clockCharged = true;
}

void GameManager::ActivateHintHelp() {
  ResetAutoHintTime();
  if (!isPlaying || !IsInteractive()) return;
  // The pair already shaking is shown again for nothing: taps in a row pay for one hint.
  if (!gameController->ActivateHintHelp(true)) return;
  saveDirty = true;
  assetHolder->Play("hint");
  Charged(gameController->core.costs.hintCost);
}

void GameManager::ActivateUndoHelp() {
  ResetAutoHintTime();
  assetHolder->Play("clickBtn");
  if (isPlaying && IsInteractive() && gameController->Undo(true)) {
    saveDirty = true;
    Charged(gameController->core.costs.undoCost);
  }
}

void GameManager::ActivateShuffleHelp() {
  if (!isPlaying || shuffling || !IsInteractive()) return;
  assetHolder->Play("clickBtn");
  // When no deal can win the board (with a small board's highest tile moved to the ground, if that is
  // what the re-deal would do), nothing is dealt and nothing charged.
  PlayCore& core = gameController->core;
  if (!core.StartRedeal(mapData)) return NoMoreMoves();
  Pause();
  shuffling = true;
  // What to save should the game be left while the board is a scratch board of the re-deal.
  beforeShuffle = Snapshot(*tileController);
  beforeShuffleUndo = tileController->RemoveTiles();
  Charged(core.costs.shuffleCost);
  StartRoutine([](GameManager* self) -> Routine {
    std::function<Routine()> redeal = [self] { return self->Redeal(); };
    std::function<void()> done = [self] {
      self->shuffling = false;
      self->saveDirty = true;
      self->clockCharged = true;
      self->gameController->MoveCamera(true);
      self->Play();
    };
    std::function<void()> clear = [self] { self->gameController->ClearCurrentTile(); };
    co_await self->shuffleManager->Shuffle(*self->tileController, std::move(redeal), std::move(done),
                                           std::move(clear));
    if (!self->gameController->core.EndRedeal(self->lastRedeal)) co_return self->NoMoreMoves();
    self->gameController->CheckVerdict();
  }(this));
}

Routine GameManager::Redeal() {
  poolController->withView = false;
  lastRedeal = {};
  co_await BoardRoutines::Shuffle(mapData, *tileController, boardController.get(), &lastRedeal);
  poolController->withView = true;
}

void GameManager::NoMoreMoves() {
  spdlog::info("no more moves");
  Pause();
  OnNoMoreMoves.Raise();
}

void GameManager::GameOver(bool win) {
  if (win) {
    isPlaying = false;
    won = true;
    // The progress is recorded by the result; the level is then saved finished, so a stop between the
    // win and the quit never plays it again.
    OnGameOver.Raise(true);
    SaveGame(true);
    return;
  }
  // A stuck board is re-dealt: by the screen when one listens, else here.
  if (OnGameOver.HasListeners())
    OnGameOver.Raise(false);
  else
    ActivateShuffleHelp();
}

void GameManager::ShowAddedPoint(GameObject& g, const std::string& p, Vector3 position, float t) {
  g.SetParent(worldCanvas, false);
  g.localScale = {1, 1, 1};
  g.Position({position.x, position.y + 0.8f, -2});
  g.SetActive(true);
  TextRenderer* text = g.GetTextRenderer();
  if (!text) return;
  text->text = p;
  text->color.a = 1;
  Tweens::Kill(text);
  Tweens::Kill(&g);
  auto seq = Tweens::Sequence();
  seq->SetTarget(&g);
  seq->Append(SceneTweens::Scale(g, 1.32f, t * 0.5f));
  seq->Append(SceneTweens::MoveY(g, position.y + 1.8f, t * 0.5f));
  auto fade = SceneTweens::Fade(*text, 0, t * 0.4f);
  seq->Insert(t * 0.5f + t * 0.1f, fade);
  seq->OnComplete([this, &g] { effectPool->Despawn(g); });
}

namespace {

// A save line without its clock, to tell a change of the board from the clock running on.
std::string_view ClockPart(std::string_view line, size_t& end) {
  const size_t at = line.find("\"time\":");
  if (at == std::string_view::npos) return {};
  end = line.find(',', at);
  return line.substr(at, end == std::string_view::npos ? line.npos : end - at);
}

std::string WithoutClock(std::string_view line) {
  size_t end = 0;
  const std::string_view clock = ClockPart(line, end);
  if (clock.empty()) return std::string(line);
  std::string rest(line.substr(0, size_t(clock.data() - line.data())));
  if (end != std::string_view::npos) rest += line.substr(end);
  return rest;
}

}  // namespace

std::string GameManager::SaveLine() {
  if (!hasLevel || !place) return {};
  if (settingUp) {
    // The board may be half built: keep what was loaded. A resumed level's save is still whole.
    if (isResume) return {};
    return SavedGame::ToJson(*place, loadedMap, UndoDataStack{}, starInfo->maxPoint, false);
  }
  if (won || tileController->IsWin()) {
    // A won level is finished whatever tiles remain (Collect, the fence): the next start goes on.
    MapData finished = mapData;
    finished.tiles.clear();
    return SavedGame::ToJson(*place, finished, UndoDataStack{}, playInfo->CurrentScore(), true);
  }
  if (shuffling) {
    mapData.tiles = beforeShuffle;
    return SavedGame::ToJson(*place, mapData, beforeShuffleUndo, playInfo->CurrentScore(), HasStarted());
  }
  mapData.tiles = Snapshot(*tileController);
  return SavedGame::ToJson(*place, mapData, tileController->RemoveTiles(), playInfo->CurrentScore(),
                           HasStarted());
}

void GameManager::SaveGame(bool force) {
  saveDirty = false;
  if (!savesGame) return;
  std::string line;
  try {
    line = SaveLine();
  } catch (const std::exception& e) {
    spdlog::error("saving the game in progress failed: {}", e.what());
    return;
  }
  // The clock alone runs on between taps; it is written with the next change (or a cost, or leaving).
  const bool clockOnly = !clockCharged && WithoutClock(line) == WithoutClock(lastSaved);
  clockCharged = false;
  if (line.empty() || line == lastSaved || (clockOnly && !force)) return;
  if (!writer) writer = std::make_unique<AsyncWriter>();
  std::error_code error;
  std::filesystem::create_directories(DataFolder::Path(), error);
  spdlog::debug("saved level {} with {} tiles", place->Name(), won ? 0 : tileController->GetTiles().Count());
  writer->Post(place->Path(), line + "\n");
  lastSaved = std::move(line);
}

void GameManager::CheckWrites() {
  if (!writer) return;
  const AsyncWriter::Outcome outcome = writer->Take();
  if (!outcome.done) return;
  if (!outcome.error) return SaveHealth::Succeeded("game");
  try {
    std::rethrow_exception(outcome.error);
  } catch (const std::exception& e) {
    if (!SaveHealth::Troubled()) spdlog::error("saving the game in progress failed: {}", e.what());
    SaveHealth::Failed("game", e);
  }
  // Written again with the next change, or by a retry.
  lastSaved.clear();
}

void GameManager::OnAppQuit() {
  SaveGame(true);
  if (!writer) return;
  writer->Wait();
  CheckWrites();
}

}  // namespace Mahjong
