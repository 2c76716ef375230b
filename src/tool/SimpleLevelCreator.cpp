#include "tool/SimpleLevelCreator.h"

#include <imgui.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Resources.h"
#include "generator/LevelFiles.h"
#include "tool/LevelTool.h"

namespace Mahjong {

namespace fs = std::filesystem;

SimpleLevelCreator::SimpleLevelCreator(LevelTool& levelTool, fs::path folder)
    : folderPath(std::move(folder)), tool(levelTool) {
  std::error_code ec;
  fs::create_directories(folderPath, ec);
  if (ec) spdlog::error("{}: {}", folderPath.string(), ec.message());
  std::strncpy(folderField, folderPath.string().c_str(), sizeof folderField - 1);
  tool.extraPanels.push_back([this] { DrawPanel(); });
}

fs::path SimpleLevelCreator::DefaultMap() {
  return Resources::PathOf("Tool/defaultmap", ".bytes");
}

fs::path SimpleLevelCreator::CurrentFile() const {
  return currentNumber > 0 ? folderPath / (std::to_string(currentNumber) + ".bytes") : fs::path();
}

bool SimpleLevelCreator::Save() {
  if (tool.creator.isManualTest) {
    spdlog::info("Don't save while manual Test");
    return false;
  }
  if (currentNumber <= 0) {
    spdlog::error("can't save empty file");
    return false;
  }
  const fs::path path = CurrentFile();
  try {
    if (tool.creator.editTiles.GetTiles().Count() == 0) {
      fs::copy_file(DefaultMap(), path, fs::copy_options::overwrite_existing);
      tool.Open(path, false);
    }
    if (!tool.creator.SaveDataToFile(path)) return false;
  } catch (const std::exception& e) {
    spdlog::error("{}: {}", path.string(), e.what());
    return false;
  }
  spdlog::info("Save: Done");
  return true;
}

bool SimpleLevelCreator::SaveFirst() {
  // With no file open there is nothing to save: the first file can still be made or opened.
  return currentNumber <= 0 || Save();
}

bool SimpleLevelCreator::OpenNumber(int number) {
  const fs::path path = folderPath / (std::to_string(number) + ".bytes");
  if (!tool.Open(path, false)) return false;
  currentNumber = number;
  tool.currentFile = path;
  try {
    files = NumberedLevelFiles(folderPath);
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
  }
  return true;
}

bool SimpleLevelCreator::New() {
  if (!SaveFirst()) return false;
  try {
    fs::create_directories(folderPath);
    // After the highest number, so a gap in the numbering never leads to an overwrite.
    const int number = NextLevelNumber(folderPath);
    const fs::path path = folderPath / (std::to_string(number) + ".bytes");
    fs::copy_file(DefaultMap(), path, fs::copy_options::none);
    spdlog::info("New map {}", path.filename().string());
    return OpenNumber(number);
  } catch (const std::exception& e) {
    spdlog::error("New: {}", e.what());
    return false;
  }
}

bool SimpleLevelCreator::OpenFolder() {
  if (!SaveFirst()) return false;
  folderPath = folderField;
  try {
    fs::create_directories(folderPath);
    files = NumberedLevelFiles(folderPath);
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
    return false;
  }
  currentNumber = 0;
  if (files.empty()) {
    spdlog::info("no Map in Folder => auto Create New one");
    return New();
  }
  return OpenNumber(std::stoi(files.front().stem().string()));
}

bool SimpleLevelCreator::OpenMap(const fs::path& file) {
  if (!SaveFirst()) return false;
  int number = 0;
  try {
    number = std::stoi(file.stem().string());
  } catch (const std::exception&) {
  }
  if (number <= 0 || file.extension() != ".bytes") {
    spdlog::error("{}: not a numbered level file (1.bytes, 2.bytes, ...)", file.string());
    return false;
  }
  folderPath = file.parent_path();
  std::strncpy(folderField, folderPath.string().c_str(), sizeof folderField - 1);
  return OpenNumber(number);
}

bool SimpleLevelCreator::Next() {
  if (files.empty() || !SaveFirst()) return false;
  const auto at = std::find(files.begin(), files.end(), CurrentFile());
  const size_t i = at == files.end() ? 0 : (size_t(at - files.begin()) + 1) % files.size();
  return OpenNumber(std::stoi(files[i].stem().string()));
}

bool SimpleLevelCreator::Previous() {
  if (files.empty() || !SaveFirst()) return false;
  const auto at = std::find(files.begin(), files.end(), CurrentFile());
  const size_t i = at == files.end() ? 0 : (size_t(at - files.begin()) + files.size() - 1) % files.size();
  return OpenNumber(std::stoi(files[i].stem().string()));
}

bool SimpleLevelCreator::Reset() {
  if (tool.creator.isManualTest) {
    spdlog::info("Don't re-new in Manual test mode");
    return false;
  }
  if (currentNumber <= 0) {
    spdlog::info("no map open yet!");
    return false;
  }
  try {
    fs::copy_file(DefaultMap(), CurrentFile(), fs::copy_options::overwrite_existing);
  } catch (const std::exception& e) {
    spdlog::error("Reset: {}", e.what());
    return false;
  }
  return OpenNumber(currentNumber);
}

bool SimpleLevelCreator::RefreshBoard() {
  if (!tool.creator.isManualTest) {
    spdlog::info("This btn use to refresh board in Manual test mode");
    return false;
  }
  return OpenNumber(currentNumber);
}

void SimpleLevelCreator::DrawPanel() {
  if (tool.capturing) return;
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(size.x - 320 - 250, 10), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(240, 0), ImGuiCond_Always);
  ImGui::SetNextWindowCollapsed(true, ImGuiCond_Once);
  active =
      ImGui::Begin("Numbered files", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  if (active) {
    ImGui::SetNextItemWidth(-1);
    ImGui::InputText("##folder", folderField, sizeof folderField);
    const float w = (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) / 2;
    if (ImGui::Button("Open folder", ImVec2(w, 0))) OpenFolder();
    ImGui::SameLine();
    if (ImGui::Button("New", ImVec2(w, 0))) New();
    if (ImGui::Button("Previous##n", ImVec2(w, 0))) Previous();
    ImGui::SameLine();
    if (ImGui::Button("Next##n", ImVec2(w, 0))) Next();
    if (ImGui::Button("Save##n", ImVec2(w, 0))) Save();
    ImGui::SameLine();
    if (ImGui::Button("Reset", ImVec2(w, 0))) Reset();
    if (ImGui::Button("Open map", ImVec2(w, 0)))
      tool.chooser.Open("Open map", FileChooser::Kind::File, folderPath, ".bytes",
                        [this](const fs::path& p) { OpenMap(p); });
    ImGui::SameLine();
    if (ImGui::Button("Refresh##n", ImVec2(w, 0))) RefreshBoard();
    if (ImGui::Button("Manual test##n", ImVec2(-1, 0))) tool.StartManualTest();
    ImGui::Text("File: %s", currentNumber > 0 ? (std::to_string(currentNumber) + ".bytes").c_str() : "none");
    ImGui::Text("Tiles: %d", tool.creator.editTiles.GetTiles().Count());
  }
  ImGui::End();
}

}  // namespace Mahjong
