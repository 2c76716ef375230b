// The level tool's scene: set-up, the controls, hand editing and hand play.
#include "tool/LevelTool.h"

#include <imgui.h>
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
    : app(application), ui(layer), log(toolLog) {
  Scene& scene = app.GetScene();
  GameObject& root = scene.Create("LevelTool");
  boardRoot = &scene.Create("Board", &root);
  GameObject& effects = scene.Create("Effects", &root);
  if (TileSkin::Current() != 0) TileSkin::RefreshData(0);
  factory = std::make_unique<Factory>(scene, *boardRoot);
  creator.editPool.withView = true;
  factory->Attach(creator.editPool);
  creator.editTiles.useViewTile = true;
  creator.editTiles.CanSeeFreeTile(true);
  effectPool = std::make_unique<EffectPool>(scene, effects);
  gameController = std::make_unique<GameController>(scene, app.Routines());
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
  creator.drawList = std::make_shared<ConcurrentQueue<fs::path>>();
  batch.drawList = creator.drawList;
  batch.onReport = [](const std::string& text) { spdlog::info("{}", text); };
  creator.onReport = batch.onReport;
  EditShow();
  FrameCamera();
}

LevelTool::~LevelTool() {
  batch.CloseThread();
  Input::SetPointerOverUITest({});
  creator.editTiles.Clear(true);
  creator.editPool.EmptyPool();
  TileSkin::Unload();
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
  Camera& cam = Camera::Main();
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
  Camera& cam = Camera::Main();
  const float margin = 1.1f;
  cam.orthographicSize =
      std::max((top - bottom) * 0.5f, (right - left) * 0.5f / std::max(0.1f, cam.Aspect())) * margin;
  cam.position.x = (left + right) * 0.5f;
  cam.position.y = (top + bottom) * 0.5f;
}

std::pair<int, int> LevelTool::NodeAt(float windowX, float windowY, int layer) const {
  const Camera& cam = Camera::Main();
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
  currentFile = path;
  resultText.clear();
  EditShow();
  layerLookDirty = true;
  spdlog::info("open {}", path.filename().string());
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
  if (creator.isManualTest) {
    spdlog::error("Don't save while manual Test");
    return false;
  }
  // The file on the board (browsed or opened alone), never a stale one opened earlier.
  const fs::path path = currentFile.empty() ? singleFilePath : currentFile;
  if (path.empty()) {
    spdlog::error("can't save empty file");
    return false;
  }
  bool saved = false;
  Guard(path.string(), [&] { saved = creator.SaveDataToFile(path); });
  if (saved) spdlog::info("save {}", path.filename().string());
  return saved;
}

void LevelTool::Refresh() {
  testButtonsEnabled = true;
  if (!singleFilePath.empty()) Open(singleFilePath, true);
}

// ---- Tests

void LevelTool::StartAITest() {
  if (creator.editTiles.GetTiles().Count() == 0 || creator.isManualTest) return;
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
  if (creator.currentTile) creator.currentTile->Deselect();
  creator.currentTile = nullptr;
  testButtonsEnabled = false;
  creator.isManualTest = true;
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
  creator.playMode = fields.playMode == 1 ? PlayMode::Collect : PlayMode::Classic;
  creator.moveLimit = fields.moveLimit;
  creator.timeLimit = fields.timeLimit;
  creator.coinReward = fields.coinReward;
  creator.star1 = fields.star1;
  creator.star2 = fields.star2;
  creator.star3 = fields.star3;
  creator.UpdateLevelDetail();
}

void LevelTool::EditShow() {
  fields.playMode = int(creator.playMode);
  fields.moveLimit = creator.moveLimit;
  fields.timeLimit = creator.timeLimit;
  fields.coinReward = creator.coinReward;
  fields.star1 = creator.star1;
  fields.star2 = creator.star2;
  fields.star3 = creator.star3;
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
      holder->viewRenderer->color = TileSkin::SelectedColor;
    else
      holder->viewRenderer->color = t->IsBlock() ? TileSkin::BlockedColor : TileSkin::NormalColor;
  }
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
  currentFile.clear();
  layerLookDirty = true;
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
  std::vector<MainMapInfo> rows;
  if (!Guard(csv.string(), [&] {
        ReadMapInfoTable(csv, creator.specialTileService, rows,
                         [](const std::string& note) { spdlog::warn("{}", note); });
      }))
    return;
  tablePath = csv;
  batch.mapInfoList = std::move(rows);
  spdlog::info("table {}: {} rows", csv.filename().string(), batch.mapInfoList.size());
}

void LevelTool::Generate() {
  if (batch.mapInfoList.empty()) {
    spdlog::error("select a table first");
    return;
  }
  batch.exportFolderPath = creator.exportFolderPath;
  batch.testWinRateTime = creator.testWinRateTime;
  batch.jobs = 4;
  if (!batch.GenerateInThread(LevelBatch::BuildPerFile)) spdlog::error("a batch is running");
}

void LevelTool::RetestCollect() {
  if (creator.isManualTest) StopManualTest();
  Guard("re-test in Collect mode", [&] {
    const auto moved = creator.RetestCollect(creator.exportFolderPath);
    spdlog::info("Done: {} files re-tested", moved.size());
  });
  currentFile.clear();
}

void LevelTool::GenerateOne() {
  if (creator.isManualTest) StopManualTest();
  LevelCreator& c = creator;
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
  Guard("generate one", [&] {
    c.specialTileService.Init(ParseObjectiveList(fields.objectives), {}, ParsePowerupList(fields.powerups));
    c.GenerateCurrentMap(std::max(1, fields.attempts));
  });
  for (const fs::path& p : c.drawList->Drain()) QueueThumbnail(p);
  currentFile.clear();
  layerLookDirty = true;
}

// ---- Per frame

void LevelTool::Frame(float) {
  ui.NewFrame();
  for (const fs::path& p : creator.drawList->Drain()) QueueThumbnail(p);  // from the batch's workers
  if (!capturing) DrawPanels();
  for (auto& panel : extraPanels) panel();
  if (!capturing) chooser.Draw();
  // Captures keep the alpha channel: the board alone on a clear background.
  Camera::Main().backgroundColor.a = capturing ? 0 : 1;
  if (creator.isManualTest) gameController->MUpdate(true);
  HandleKeysAndMouse();
  DrawNextThumbnail();
  ApplyLayerLook();
  if (!capturing) DrawOverlay();
}

void LevelTool::HandleKeysAndMouse() {
  Camera& cam = Camera::Main();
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
    LevelCreator::StepFace(*under, leftDown ? 1 : -1, std::max(1, TileSkin::MaxNormalTile()));
    return;
  }
  if (leftDown || (keys && Input::GetKeyDown(SDLK_c))) {
    if (creator.currentTile) creator.currentTile->Deselect();
    creator.currentTile = nullptr;
    gameController->SelectSpriteRender->SetActive(false);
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
