#include "tool/ScreenshotTool.h"

#include <imgui.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

#include "data/DataUtils.h"
#include "data/GameConfig.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "game/GameController.h"
#include "game/TileAssetHolder.h"
#include "game/TileSkin.h"
#include "tool/LevelTool.h"

namespace Mahjong {

namespace fs = std::filesystem;

namespace {

std::string Number(int n) {
  return std::to_string(n);
}

}  // namespace

ScreenshotTool::ScreenshotTool(LevelTool& levelTool) : tool(levelTool) {
  // Steps run before the tool draws its panels, so the frame a capture starts in shows none.
  tool.frameSteps.push_back([this] { Step(); });
  tool.extraPanels.push_back([this] { DrawPanel(); });
}

fs::path ScreenshotTool::ScreenshotPath(int width, int height, int pack, int level) {
  return ToolSettings::ScreenshotFolder() / (Number(width) + "x" + Number(height)) / Number(pack) /
         (Number(level) + ".png");
}

fs::path ScreenshotTool::JsonPath(int pack, int level) {
  return ToolSettings::JsonFolder() / Number(pack) / (Number(level) + ".json");
}

fs::path ScreenshotTool::PregenPath(int pack, int level) {
  return ToolSettings::PregenFolder() / Number(pack) / (Number(level) + ".bytes");
}

bool ScreenshotTool::Show(int pack, int level, bool deal) {
  if (tool.creator.isManualTest) tool.StopManualTest();
  try {
    tool.creator.LoadDataFromFileScreenshot(pack, level, deal);
  } catch (const std::exception& e) {
    spdlog::error("pack {} level {}: {}", pack, level, e.what());
    return false;
  }
  tool.ShowTestLayer(-1);
  tool.BoardReplaced({}, "pack " + Number(pack) + " level " + Number(level) + " of the game");
  tool.ApplyLayerLook();
  tool.FrameLevel();
  return true;
}

void ScreenshotTool::HideFaces() {
  for (Tile* t : tool.creator.editTiles.GetTiles())
    if (auto* holder = dynamic_cast<TileAssetHolder*>(t->View())) {
      // The tile's back stands in for the empty face; without one the face goes and the shadow stays.
      holder->viewRenderer->sprite = tool.tileLook.skin.Overlay("back");
      holder->ToggleView(holder->viewRenderer->sprite != nullptr);
    }
}

void ScreenshotTool::Capture(int pack, int level) {
  // The board alone: no selection marker either.
  tool.Deselect();
  const Camera& cam = tool.App().MainCamera();
  const fs::path path = ScreenshotPath(cam.ScreenWidth(), cam.ScreenHeight(), pack, level);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    spdlog::error("{}: {}", path.parent_path().string(), ec.message());
    return;
  }
  tool.App().RequestScreenshot(path);
}

void ScreenshotTool::Pregen(int pack, int level) {
  const fs::path path = PregenPath(pack, level);
  try {
    fs::create_directories(path.parent_path());
    LevelCreator::SaveLevel(tool.creator.EditedLevel(), path);
  } catch (const std::exception& e) {
    spdlog::error("{}: {}", path.string(), e.what());
  }
}

void ScreenshotTool::NextDay() {
  ++day;
  spdlog::info("Show Daily Day: {}", day);
  try {
    tool.creator.LoadDataFromFileScreenshotDaily(day, false);
    tool.ShowTestLayer(-1);
    tool.BoardReplaced({}, "daily level " + Number(day) + " of the game");
    tool.ApplyLayerLook();
    tool.FrameLevel();
  } catch (const std::exception& e) {
    spdlog::error("daily {}: {}", day, e.what());
  }
}

void ScreenshotTool::ScreenshotAll() {
  const GameConfig& config = GameConfig::Asset();
  for (int p = 1; p <= config.GetTotalPack(); ++p)
    for (int l = 1; l <= config.GetTotalMapInPack(p); ++l)
      steps.push_back([this, p, l] {
        tool.capturing = true;
        if (!Show(p, l, false)) return;
        HideFaces();
        Capture(p, l);  // saved once this frame is drawn
      });
  steps.push_back([this] {
    tool.capturing = false;
    spdlog::info("Done");
  });
}

void ScreenshotTool::Manual1() {
  if (Show(Pack, Map, false)) HideFaces();
}

void ScreenshotTool::Manual2() {
  steps.push_back([this] {
    tool.capturing = true;
    Capture(Pack, Map);
  });
  steps.push_back([this] { tool.capturing = false; });
}

void ScreenshotTool::JsonExport() {
  const GameConfig& config = GameConfig::Asset();
  for (int p = 1; p <= config.GetTotalPack(); ++p)
    for (int l = 1; l <= config.GetTotalMapInPack(p); ++l) {
      const fs::path path = JsonPath(p, l);
      try {
        const std::string json = DataUtils::LoadMap(p, l).ToJson();
        fs::create_directories(path.parent_path());
        DataUtils::SaveFile(path, json);
      } catch (const std::exception& e) {
        spdlog::error("{}: {}", path.string(), e.what());
      }
    }
  spdlog::info("Done");
}

void ScreenshotTool::PregenAll() {
  const GameConfig& config = GameConfig::Asset();
  for (int p = 1; p <= config.GetTotalPack(); ++p)
    for (int l = 1; l <= config.GetTotalMapInPack(p); ++l) {
      steps.push_back([this, p, l] {
        if (!Show(p, l, true)) steps.pop_front();  // nothing to save
      });
      steps.push_back([this, p, l] { Pregen(p, l); });
    }
  steps.push_back([] { spdlog::info("Done"); });
}

void ScreenshotTool::PregenOne() {
  const int p = Pack, l = Map;
  steps.push_back([this, p, l] {
    if (!Show(p, l, true)) steps.pop_front();
  });
  steps.push_back([this, p, l] { Pregen(p, l); });
  steps.push_back([] { spdlog::info("Done"); });
}

void ScreenshotTool::Step() {
  if (!steps.empty()) {
    auto step = std::move(steps.front());
    steps.pop_front();
    step();
  }
  if (!ImGui::GetIO().WantCaptureKeyboard && !tool.chooser.IsOpen() && Input::GetKeyDown(SDLK_n)) NextDay();
}

void ScreenshotTool::DrawPanel() {
  if (tool.capturing) return;
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(330, 40), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(240, 0), ImGuiCond_Always);
  ImGui::SetNextWindowCollapsed(true, ImGuiCond_Once);
  (void)size;
  if (ImGui::Begin("Capture", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::PushItemWidth(70);
    ImGui::InputInt("Pack", &Pack, 0, 0);
    ImGui::SameLine();
    ImGui::InputInt("Map", &Map, 0, 0);
    ImGui::InputInt("Day", &day, 0, 0);
    ImGui::PopItemWidth();
    Pack = std::max(1, Pack);
    Map = std::max(1, Map);
    const float w = (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) / 2;
    const bool idle = !Busy();
    if (!idle) ImGui::BeginDisabled();
    if (ImGui::Button("Next day (N)", ImVec2(w, 0))) NextDay();
    ImGui::SameLine();
    if (ImGui::Button("Screenshot all", ImVec2(w, 0))) ScreenshotAll();
    if (ImGui::Button("Manual 1", ImVec2(w, 0))) Manual1();
    ImGui::SameLine();
    if (ImGui::Button("Manual 2", ImVec2(w, 0))) Manual2();
    if (ImGui::Button("JSON export", ImVec2(w, 0))) JsonExport();
    ImGui::SameLine();
    if (ImGui::Button("Pre-gen one", ImVec2(w, 0))) PregenOne();
    if (ImGui::Button("Pre-gen all", ImVec2(w, 0))) PregenAll();
    if (!idle) ImGui::EndDisabled();
    if (!idle) ImGui::Text("Steps left: %d", int(steps.size()));
  }
  ImGui::End();
}

}  // namespace Mahjong
