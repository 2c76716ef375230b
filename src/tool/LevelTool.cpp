// The level tool's scene: set-up, the controls, hand editing and hand play.
#include "tool/LevelTool.h"

#include <SDL.h>
#include <imgui.h>
#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "board/Utils.h"
#include "data/DataUtils.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/core/DataFolder.h"
#include "engine/core/Tween.h"
#include "game/EffectPool.h"
#include "game/Factory.h"
#include "game/GameController.h"
#include "game/TileAssetHolder.h"
#include "game/TileSkin.h"
#include "generator/LevelFiles.h"
#include "generator/MainMapInfo.h"
#include "tool/ImGuiLayer.h"
#include "tool/ToolLog.h"

namespace Mahjong {

namespace fs = std::filesystem;

// ---- Settings

namespace {

// The number of games of the AI test, kept between runs.
constexpr std::string_view AITestKey = "TotalTest";

fs::path FolderSetting(std::string_view key, std::string_view fallback) {
  const std::string value = Preferences::GetString(key);
  return value.empty() ? DataFolder::Persistent() / "tool" / fallback : fs::path(value);
}

}  // namespace

fs::path ToolSettings::ExportFolder() {
  return FolderSetting("exportKey", "export");
}
void ToolSettings::ExportFolder(const fs::path& folder) {
  Preferences::SetString("exportKey", folder.string());
}
fs::path ToolSettings::ScreenshotFolder() {
  return FolderSetting("toolScreenshotsKey", "Screenshots");
}
fs::path ToolSettings::JsonFolder() {
  return FolderSetting("toolLevelJsonKey", "leveljson");
}
fs::path ToolSettings::PregenFolder() {
  return FolderSetting("toolPreGenKey", "LvPreGen");
}
void ToolSettings::ScreenshotFolder(const fs::path& f) {
  Preferences::SetString("toolScreenshotsKey", f.string());
}
void ToolSettings::JsonFolder(const fs::path& f) {
  Preferences::SetString("toolLevelJsonKey", f.string());
}
void ToolSettings::PregenFolder(const fs::path& f) {
  Preferences::SetString("toolPreGenKey", f.string());
}

// ---- Set-up

LevelTool::LevelTool(Application& application, ImGuiLayer& layer, ToolLog& toolLog)
    : tileLook(application.GetAssets()), app(application), ui(layer), log(toolLog) {
  Scene& scene = app.GetScene();
  GameObject& root = scene.Create("LevelTool");
  boardRoot = &scene.Create("Board", &root);
  GameObject& effects = scene.Create("Effects", &root);
  if (tileLook.skin.Current() != 0) tileLook.skin.RefreshData(0);
  // The tool's deals draw from the faces it shows.
  creator.faces = tileLook.skin.DealFaces();
  factory = std::make_unique<Factory>(scene, *boardRoot, tileLook);
  creator.editPool.withView = true;
  factory->Attach(creator.editPool);
  creator.editTiles.useViewTile = true;
  creator.editTiles.CanSeeFreeTile(true);
  effectPool = std::make_unique<EffectPool>(scene, effects, app.GetAssets());
  gameController = std::make_unique<GameController>(scene, app.Routines(), &tileLook);
  gameController->fxPool = effectPool.get();
  gameController->playSound = [](std::string_view) {};
  gameController->Init();
  gameController->OnSkinChange();
  gameController->OnGameOver.Add([this](bool win) {
    resultText = win ? "Win" : "Lost";
    spdlog::info("Manual test: {}", resultText);
    StopManualTest();
  });
  Input::SetPointerOverUITest([this](Vector2) { return ui.WantsMouse(); });
  creator.exportFolderPath = ToolSettings::ExportFolder();
  creator.testWinRateTime = std::max(0, Preferences::GetInt(AITestKey, 1000));
  creator.drawList = std::make_shared<ConcurrentQueue<fs::path>>();
  batch.drawList = creator.drawList;
  batch.onReport = [](const std::string& text) { spdlog::info("{}", text); };
  creator.onReport = batch.onReport;
  EditShow();
  FrameCamera();
  ShowBoardFile("an empty board");
}

LevelTool::~LevelTool() {
  batch.CloseThread();
  Input::SetPointerOverUITest({});
  creator.editTiles.Clear(true);
  creator.editPool.EmptyPool();
  tileLook.skin.Unload();
}

bool LevelTool::Guard(const std::string& what, const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    spdlog::error("{}: {}", what, e.what());
    return false;
  }
}

void LevelTool::FrameCamera() {
  Camera& cam = app.MainCamera();
  // The board's world box with room for the layer offsets; it sits between the side panels, above the log.
  const float left = -Config::NodeWidth + 0.5f + Config::TileLayerOffsetX * 5;
  const float right = 0.5f + (Config::MaxWidth - 1) * Config::NodeWidth;
  const float bottom = 0.5f - Config::NodeHeight;
  const float top = 0.5f + (Config::MaxHeight - 1) * Config::NodeHeight + Config::TileLayerOffsetY * 5;
  const float screenH = float(std::max(1, cam.ScreenHeight())),
              screenW = float(std::max(1, cam.ScreenWidth()));
  const float areaH = screenH * 0.76f, areaW = screenW * 0.48f;  // between the panels, above the log
  const float unitsPerPixel = std::max((top - bottom) / areaH, (right - left) / areaW) * 1.04f;
  cam.orthographicSize = screenH * unitsPerPixel * 0.5f;
  const float logHeight = screenH - areaH;
  cam.position.x = (left + right) * 0.5f;
  cam.position.y = (top + bottom) * 0.5f - logHeight * 0.5f * unitsPerPixel;
}

void LevelTool::FrameLevel() {
  float left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f;
  creator.editTiles.GetLimit(left, right, top, bottom);
  if (left > right) return;
  Camera& cam = app.MainCamera();
  const float margin = 1.1f;
  cam.orthographicSize =
      std::max((top - bottom) * 0.5f, (right - left) * 0.5f / std::max(0.1f, cam.Aspect())) * margin;
  cam.position.x = (left + right) * 0.5f;
  cam.position.y = (top + bottom) * 0.5f;
}

std::pair<int, int> LevelTool::NodeAt(float windowX, float windowY, int layer) const {
  const Camera& cam = app.MainCamera();
  Vector3 p = cam.ScreenToWorldPoint({windowX, float(cam.ScreenHeight()) - windowY}, 0);
  const Vector3 offset = Utils::GetLayerOffset(std::max(0, layer));
  p.x -= offset.x;
  p.y -= offset.y;
  // The node whose lower-left corner is nearest, so a normal tile added there is centred on the pointer.
  return {int(std::lround((p.x - 0.5f) / Config::NodeWidth)),
          int(std::lround((p.y - 0.5f) / Config::NodeHeight))};
}

// ---- Opening and saving

bool LevelTool::Open(const fs::path& path, bool deal) {
  if (path.empty()) return false;
  if (creator.isManualTest) StopManualTest();
  const bool ok = Guard(path.string(), [&] {
    // Checked before the board is cleared, so a bad file leaves the level being worked on.
    (void)DataUtils::LoadMap(path);
    creator.LoadDataFromFile(path, true, deal);
  });
  if (!ok) return false;
  resultText.clear();
  EditShow();
  layerLookDirty = true;
  spdlog::info("open {}", path.filename().string());
  BoardReplaced(path, path.filename().string());
  return true;
}

bool LevelTool::OpenFile(const fs::path& path, bool deal) {
  if (!Open(path, deal)) return false;
  singleFilePath = path;
  return true;
}

bool LevelTool::OpenFolder(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!Guard(folder.string(), [&] { files = LevelFilesByWinRate(folder); })) return false;
  if (files.empty()) {
    spdlog::error("{}: no level files (.bytes)", folder.string());
    return false;
  }
  dataList = std::move(files);
  currentDataIdx = 0;
  if (!Open(dataList[0], true)) return false;
  StartAITest();
  return true;
}

void LevelTool::Next() {
  if (dataList.empty()) return;
  currentDataIdx = (currentDataIdx + 1) % int(dataList.size());
  if (Open(dataList[size_t(currentDataIdx)], true)) StartAITest();
}

void LevelTool::Previous() {
  if (dataList.empty()) return;
  currentDataIdx = (currentDataIdx + int(dataList.size()) - 1) % int(dataList.size());
  if (Open(dataList[size_t(currentDataIdx)], true)) StartAITest();
}

bool LevelTool::Save() {
  return SaveBoard() == SaveResult::Saved;
}

// ---- The board's file

void LevelTool::BoardReplaced(const fs::path& file, const std::string& what) {
  if (ask) {
    spdlog::warn("not saved: the board now holds {}", what);
    ask.reset();
  }
  // The selection marker hangs on a tile's view, which the pool hands to a tile of the new level: it
  // would show there (and in a capture).
  Deselect();
  // A level opened over a hand play is the board's now: the one played is not put back.
  beforePlay.reset();
  restoreAfterPlay = false;
  boardFile = file;
  boardShape = ShapeOfBoard();
  ShowBoardFile(what);
  for (const auto& told : onBoardReplaced) told();
}

void LevelTool::ShowBoardFile(const std::string& what) {
  const std::string shown = boardFile.empty() ? what + " (no file: nothing to save to)" : boardFile.string();
  SDL_SetWindowTitle(app.Window(), ("Mahjong level tool - " + shown).c_str());
  spdlog::info("board: {}", shown);
}

std::vector<std::array<int, 5>> LevelTool::ShapeOfBoard() const {
  std::vector<std::array<int, 5>> shape;
  for (const Tile* t : creator.editTiles.GetTiles())
    shape.push_back({t->gridL, t->gridX, t->gridY, t->width, t->height});
  std::sort(shape.begin(), shape.end());
  return shape;
}

std::string LevelTool::ShapeChange() const {
  const auto now = ShapeOfBoard();
  const std::string name = boardFile.filename().string();
  if (now.size() != boardShape.size())
    return fmt::format("{} holds {} tiles, the board {}", name, boardShape.size(), now.size());
  if (now != boardShape)
    return fmt::format("the board's {} tiles are laid out otherwise than {}'s", now.size(), name);
  return "";
}

LevelTool::SaveResult LevelTool::SaveBoard(std::function<void()> done) {
  if (creator.isManualTest) {
    spdlog::error("Don't save while manual Test");
    return SaveResult::Failed;
  }
  if (boardFile.empty()) {
    spdlog::error("can't save: the level on the board has no file; open one to save to it");
    return SaveResult::Failed;
  }
  // Refused before any question: an odd board is never written.
  if (creator.HasOddTilesToPair()) {
    spdlog::error("Số Tile Lẻ");
    return SaveResult::Failed;
  }
  const std::string change = ShapeChange();
  if (change.empty()) {
    if (!WriteBoard()) return SaveResult::Failed;
    if (done) done();
    return SaveResult::Saved;
  }
  spdlog::info("save {}: asking first ({})", boardFile.filename().string(), change);
  AskFirst("Replace " + boardFile.string() + "?\n" + change + ".", [this, done] {
    if (WriteBoard() && done) done();
  });
  return SaveResult::Asked;
}

bool LevelTool::WriteBoard() {
  if (boardFile.empty()) return false;
  bool saved = false;
  Guard(boardFile.string(), [&] { saved = creator.SaveDataToFile(boardFile); });
  if (!saved) return false;
  boardShape = ShapeOfBoard();
  spdlog::info("save {} ({})", boardFile.filename().string(), boardFile.string());
  return true;
}

void LevelTool::AskFirst(std::string question, std::function<void()> yes) {
  ask = Question{std::move(question), std::move(yes)};
}

void LevelTool::Refresh() {
  testButtonsEnabled = true;
  if (!singleFilePath.empty()) Open(singleFilePath, true);
}

// ---- Tests

void LevelTool::StartAITest() {
  if (creator.editTiles.GetTiles().Count() == 0 || creator.isManualTest) return;
  Preferences::SetInt(AITestKey, creator.testWinRateTime);
  Guard("AI test", [&] {
    creator.RebuildFromEdits();
    const float rate = creator.StartAITest(true);
    resultText = creator.aiResultText;
    spdlog::info("AI test: win rate {} over {} games", rate, creator.testWinRateTime);
  });
  layerLookDirty = true;
}

void LevelTool::StartManualTest() {
  if (creator.editTiles.GetTiles().Count() == 0 || creator.isManualTest) return;
  // Play starts on the board as edited: objective counts, the fence and blocked states made anew.
  if (!Guard("manual test", [&] { creator.RebuildFromEdits(); })) return;
  Deselect();
  testButtonsEnabled = false;
  creator.isManualTest = true;
  // What is played is the level as edited; it is put back when play ends, so a save never writes the
  // board as play left it.
  beforePlay = creator.EditedLevel();
  resultText.clear();
  creator.editTiles.playMode = creator.playMode;
  layerLookDirty = true;
  ApplyLayerLook();
  gameController->Setup(creator.editTiles, Config::MaxLayer);
  FrameCamera();
}

void LevelTool::StopManualTest() {
  creator.isManualTest = false;
  testButtonsEnabled = true;
  layerLookDirty = true;
  restoreAfterPlay = beforePlay.has_value();
}

void LevelTool::RestoreAfterPlay() {
  // On the frame after play ended: the game controller's routines are done with the tiles by then.
  if (!restoreAfterPlay) return;
  restoreAfterPlay = false;
  if (!beforePlay || creator.isManualTest) return;
  const std::string result = resultText;
  gameController->DeSelectTile();
  Guard("after hand play", [&] { creator.LoadLevel(std::move(*beforePlay), true, false, true); });
  beforePlay.reset();
  resultText = result;
  layerLookDirty = true;
  spdlog::info("hand play over: the board is back as it was before play");
}

// ---- Editing controls

void LevelTool::FlipDown() {
  creator.FlipDown();
}

void LevelTool::ShowTestLayer(int layerNb) {
  fields.layerField = creator.ShowTestLayer(layerNb);
  layerLookDirty = true;
}

void LevelTool::EditConfirm() {
  LevelHeader entered = fields.description;
  entered.mapId = creator.lvId;
  entered.fenceDir = creator.fenceDoorDir;
  entered.playMode = fields.playMode == 1 ? PlayMode::Collect : PlayMode::Classic;
  creator.Header(entered);
  creator.UpdateLevelDetail();
}

void LevelTool::EditShow() {
  fields.description = creator.Header();
  fields.playMode = int(creator.playMode);
}

void LevelTool::ApplyLayerLook() {
  if (!layerLookDirty) return;
  layerLookDirty = false;
  for (Tile* t : creator.editTiles.GetTiles()) {
    auto* holder = dynamic_cast<TileAssetHolder*>(t->View());
    if (!holder) continue;
    const auto look = creator.isManualTest ? LevelCreator::LayerLook::Shown : creator.LookOf(*t);
    if (look == LevelCreator::LayerLook::Hidden) {
      t->Hide();
      continue;
    }
    t->Show();
    Tweens::Kill(holder->viewRenderer);
    if (look == LevelCreator::LayerLook::Reference)
      holder->viewRenderer->color = {0.45f, 0.45f, 0.5f, 0.55f};
    else if (holder->isSelected)
      holder->viewRenderer->color = tileLook.skin.SelectedColor;
    else
      holder->viewRenderer->color = t->IsBlock() ? tileLook.skin.BlockedColor : tileLook.skin.NormalColor;
  }
}

void LevelTool::Deselect() {
  if (creator.currentTile) creator.currentTile->Deselect();
  creator.currentTile = nullptr;
  gameController->DeSelectTile();
}

void LevelTool::RemoveTile(Tile* tile) {
  if (!tile) return;
  spdlog::info("remove {}x{} at {},{} layer {}", tile->width, tile->height, tile->gridX, tile->gridY,
               tile->gridL);
  // The selection marker sits on the tile's view: it goes with the tile.
  tile->Deselect();
  gameController->SelectSpriteRender->SetActive(false);
  creator.RemoveTileByHand(tile);
  layerLookDirty = true;
}

// ---- Folder tools

void LevelTool::SetExportFolder(const fs::path& folder) {
  ToolSettings::ExportFolder(folder);
  creator.exportFolderPath = folder;
  spdlog::info("export folder {}", folder.string());
}

void LevelTool::ExportTable() {
  if (creator.isManualTest) StopManualTest();
  fs::path written;
  if (Guard("export table", [&] { written = creator.ExportTable(creator.exportFolderPath); }))
    spdlog::info("Done {}", written.string());
  layerLookDirty = true;
  // The export opened each file in turn: the board holds the last of them, which no save may replace.
  BoardReplaced({}, "the last level of the table export");
}

void LevelTool::QueueThumbnail(const fs::path& level) {
  thumbnailQueue.push_back(level);
}

void LevelTool::DrawThumbnails() {
  std::vector<fs::path> files;
  // Only level files: the table export and other files of the folder are no levels.
  if (!Guard("draw thumbnails", [&] { files = LevelFilesIn(creator.exportFolderPath); })) return;
  for (const fs::path& f : files) QueueThumbnail(f);
  spdlog::info("{} thumbnails queued", files.size());
}

void LevelTool::SelectTable(const fs::path& csv) {
  // The batch reads its own copy of the rows, but a table is not changed under a designer's running batch.
  if (batch.isRunning) {
    spdlog::error("a batch is running: the table stays {}", tablePath.filename().string());
    return;
  }
  std::vector<MainMapInfo> rows;
  // A bad line stops the reading; the rows read before it are kept, as the table's rules have it.
  const bool whole = Guard("select table", [&] {
    ReadMapInfoTable(csv, creator.specialTileService, rows,
                     [](const std::string& note) { spdlog::warn("{}", note); });
  });
  if (!whole && rows.empty()) return;
  tablePath = csv;
  mapInfoList = std::move(rows);
  spdlog::info("table {}: {} rows{}", csv.filename().string(), mapInfoList.size(),
               whole ? "" : " (those before the bad line)");
}

void LevelTool::Generate() {
  if (batch.isRunning) {
    spdlog::error("a batch is running");
    return;
  }
  if (mapInfoList.empty()) {
    spdlog::error("select a table first");
    return;
  }
  // Set only while no batch runs: its worker reads these.
  batch.mapInfoList = mapInfoList;
  batch.exportFolderPath = creator.exportFolderPath;
  batch.testWinRateTime = BatchTestGames;
  batch.faces = creator.faces;
  batch.jobs = 4;
  if (!batch.GenerateInThread(LevelBatch::BuildPerFile)) {
    spdlog::error("a batch is running");
    return;
  }
  batchWasRunning = true;
  batchProgress.clear();
  spdlog::info("Generate: {} rows of {}, {} attempts each, {} games per level", mapInfoList.size(),
               tablePath.filename().string(), LevelBatch::BuildPerFile, BatchTestGames);
}

void LevelTool::CheckBatchEnd() {
  if (batch.isRunning) {
    batchProgress = batch.ShowProcessText();
    return;
  }
  if (!batchWasRunning) return;
  // The batch has just ended: its progress once more, as it stands at the end.
  batchWasRunning = false;
  batchProgress = batch.ShowProcessText();
  spdlog::info("Generate: done {}, {} files written", batchProgress, batch.writtenNb.load());
}

void LevelTool::RetestCollect() {
  if (creator.isManualTest) StopManualTest();
  Guard("re-test in Collect mode", [&] {
    const auto moved = creator.RetestCollect(creator.exportFolderPath);
    spdlog::info("Done: {} files re-tested", moved.size());
  });
  // The re-test cleared the board.
  layerLookDirty = true;
  BoardReplaced({}, "an empty board (re-test in Collect mode)");
}

void LevelTool::GenerateOne() {
  if (creator.isManualTest) StopManualTest();
  LevelCreator& c = creator;
  // Generation leaves the board alone but takes over the description's fields: they come back after it,
  // so that the board's level is saved as it was opened.
  struct Description {
    LevelHeader header;
    int amount, width, height, totalLayer;
    float baseFill;
    Symmetry symmetry;
  };
  const Description kept{c.Header(), c.amount, c.width, c.height, c.totalLayer, c.baseFill, c.symmetry};
  c.amount = c.lvId = c.width = c.height = c.totalLayer = 0;
  c.baseFill = 0;
  c.symmetry = Symmetry(std::clamp(fields.symmetry, 0, 3));
  c.playMode = fields.genPlayMode == 1 ? PlayMode::Collect : PlayMode::Classic;
  c.lvId = fields.lvId;
  c.width = fields.width;
  c.height = fields.height;
  c.totalLayer = fields.layers;
  c.amount = fields.amount;
  c.baseFill = fields.fillPercent / 100;
  int written = 0;
  c.onWritten = [&written](const fs::path&) { ++written; };
  const int attempts = std::max(1, fields.attempts);
  const bool ran = Guard("Generate one", [&] {
    c.specialTileService.Init(ParseObjectiveList(fields.objectives), {}, ParsePowerupList(fields.powerups));
    c.GenerateCurrentMap(attempts);
  });
  c.onWritten = nullptr;
  const int level = c.lvId;
  c.Header(kept.header);
  c.amount = kept.amount, c.width = kept.width, c.height = kept.height, c.totalLayer = kept.totalLayer;
  c.baseFill = kept.baseFill, c.symmetry = kept.symmetry;
  for (const fs::path& p : c.drawList->Drain()) QueueThumbnail(p);
  if (!ran) return;
  if (written == 0)
    spdlog::warn("Generate one: {} attempt(s) wrote no level", attempts);
  else
    spdlog::info("Generate one: {} level(s) written to {}", written,
                 (c.exportFolderPath / std::to_string(level)).string());
}

// ---- Per frame

void LevelTool::Frame(float) {
  ui.NewFrame();
  RestoreAfterPlay();
  // First: a capture starting now hides the panels of this very frame.
  for (auto& step : frameSteps) step();
  CheckBatchEnd();
  for (const fs::path& p : creator.drawList->Drain()) QueueThumbnail(p);  // from the batch's workers
  if (!capturing) DrawPanels();
  for (auto& panel : extraPanels) panel();
  if (!capturing) chooser.Draw();
  if (!capturing) DrawAskPopup();
  // Captures keep the alpha channel: the board alone on a clear background.
  app.MainCamera().backgroundColor.a = capturing ? 0 : 1;
  if (creator.isManualTest) gameController->MUpdate(true);
  HandleKeysAndMouse();
  DrawNextThumbnail();
  ApplyLayerLook();
  if (!capturing) DrawOverlay();
}

void LevelTool::HandleKeysAndMouse() {
  Camera& cam = app.MainCamera();
  const bool keys = !ui.WantsKeyboard() && !chooser.IsOpen();
  const bool mouse = !ui.WantsMouse() && !chooser.IsOpen();
  if (keys) {
    if (Input::GetKeyDown(SDLK_a)) cam.position.x -= 1;
    if (Input::GetKeyDown(SDLK_d)) cam.position.x += 1;
    if (Input::GetKeyDown(SDLK_w)) cam.position.y += 1;
    if (Input::GetKeyDown(SDLK_s)) cam.position.y -= 1;
  }
  if (mouse && Input::MouseScrollDelta().y != 0)
    cam.orthographicSize = std::max(1.0f, cam.orthographicSize - Input::MouseScrollDelta().y * 0.7f);

  if (creator.isManualTest) {
    if (keys && !gameController->IsAnim() && !gameController->IsBlock()) {
      if (Input::GetKeyDown(SDLK_SPACE)) gameController->ActivateBomHelp();
      if (Input::GetKeyDown(SDLK_RETURN)) gameController->ActivateHintHelp();
    }
    return;
  }

  const bool alt = Input::GetKey(SDLK_LALT);
  const bool leftDown = mouse && Input::GetMouseButtonDown();
  // The engine's input knows the left button only; the panels' input has the others.
  const bool rightDown = mouse && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  const Vector2 pointer = Input::MousePosition();
  const float windowX = pointer.x, windowY = float(cam.ScreenHeight()) - pointer.y;
  const int shown = creator.currentDisplayedLayerNb;
  const int fromLayer = shown < 0 ? Config::MaxLayer - 1 : shown;
  Tile* under = creator.editTiles.FindTileAt(cam.ScreenToWorldPoint(pointer, 0), fromLayer);
  if (under && creator.LookOf(*under) == LevelCreator::LayerLook::Hidden) under = nullptr;

  if (alt && (leftDown || rightDown) && under && under == creator.currentTile) {
    LevelCreator::StepFace(*under, leftDown ? 1 : -1, std::max(1, tileLook.skin.MaxNormalTile()));
    return;
  }
  if (leftDown || (keys && Input::GetKeyDown(SDLK_c))) {
    Deselect();
    if (shown >= 0 && creator.isBuildingMode && creator.isCreateTile) {
      const int size = alt ? 4 : 2;
      auto [x, y] = NodeAt(windowX, windowY, shown);
      if (size == 4) --x, --y;
      if (creator.AddTileByHand(x, y, shown, size)) {
        spdlog::info("add {}x{} at {},{} layer {}", size, size, x, y, shown);
        layerLookDirty = true;
        under = creator.editTiles.FindTileAt(cam.ScreenToWorldPoint(pointer, 0), fromLayer);
      }
    }
    if (under && Input::GetKey(SDLK_LSHIFT) && creator.isBuildingMode && under->gridL == shown) {
      RemoveTile(under);
    } else if (under) {
      creator.currentTile = under;
      under->Select();
    }
  }
  if (!keys) return;
  if (Input::GetKeyDown(SDLK_x) && creator.currentTile) RemoveTile(creator.currentTile);
  if (Input::GetKeyDown(SDLK_z) && !creator.HistoryAddedTilesList.empty())
    RemoveTile(creator.HistoryAddedTilesList.back());
  if (Input::GetKeyDown(SDLK_LCTRL)) creator.isCreateTile = !creator.isCreateTile;
  if (Input::GetKeyDown(SDLK_TAB)) {
    tabHeld = true;
    creator.ShowTestLayer(-1);
    layerLookDirty = true;
  }
  if (tabHeld && Input::GetKeyUp(SDLK_TAB)) {
    tabHeld = false;
    ShowTestLayer(fields.layerField);
  }
  if (Input::GetKeyDown(SDLK_q)) ShowTestLayer(fields.layerField - 1);
  if (Input::GetKeyDown(SDLK_e)) ShowTestLayer(fields.layerField + 1);
}

}  // namespace Mahjong
