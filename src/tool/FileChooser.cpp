#include "tool/FileChooser.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

namespace Mahjong {

namespace fs = std::filesystem;

void FileChooser::Open(std::string name, Kind k, const fs::path& start, std::string ext,
                       std::function<void(const fs::path&)> onChosen) {
  title = std::move(name);
  kind = k;
  extension = std::move(ext);
  chosen = std::move(onChosen);
  error.clear();
  fs::path at = start.empty() ? fs::current_path() : fs::absolute(start);
  std::error_code ec;
  while (!at.empty() && !fs::is_directory(at, ec) && at != at.parent_path()) at = at.parent_path();
  Go(at);
  open = true;
}

std::vector<fs::directory_entry> FileChooser::Entries(const fs::path& folder, Kind kind,
                                                      const std::string& extension) {
  std::vector<fs::directory_entry> folders, files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_directory(ec))
      folders.push_back(*it);
    else if (kind == Kind::File && (extension.empty() || (name.size() >= extension.size() &&
                                                          name.compare(name.size() - extension.size(),
                                                                       extension.size(), extension) == 0)))
      files.push_back(*it);
  }
  auto byName = [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename() < b.path().filename();
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

void FileChooser::Go(const fs::path& to) {
  folder = to;
  entries = Entries(folder, kind, extension);
  typed[0] = 0;
}

void FileChooser::Choose() {
  // Empty: the folder shown; a relative name: inside it.
  fs::path path = typed[0] ? fs::path(typed) : folder;
  if (path.is_relative()) path = folder / path;
  std::error_code ec;
  if (kind == Kind::Folder ? !fs::is_directory(path, ec) : !fs::is_regular_file(path, ec)) {
    error = (kind == Kind::Folder ? "not a folder: " : "not a file: ") + path.string();
    return;
  }
  open = false;
  if (chosen) chosen(path);
}

void FileChooser::Draw() {
  if (!open) return;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(560, 420), ImGuiCond_Always);
  ImGui::SetNextWindowFocus();
  if (!ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::End();
    return;
  }
  if (ImGui::Button("Up") && folder.has_parent_path()) Go(folder.parent_path());
  ImGui::SameLine();
  ImGui::TextWrapped("%s", folder.string().c_str());
  ImGui::SetNextItemWidth(-1);
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  const bool entered = ImGui::InputTextWithHint(
      "##path", kind == Kind::Folder ? "folder (empty: the one shown)" : "file name or path", typed,
      sizeof typed, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::BeginChild("entries", ImVec2(0, -ImGui::GetFrameHeightWithSpacing() * 2), true);
  fs::path go;
  for (const fs::directory_entry& e : entries) {
    const bool isFolder = e.is_directory();
    const std::string label =
        (isFolder ? "[" + e.path().filename().string() + "]" : e.path().filename().string());
    if (ImGui::Selectable(label.c_str(), fs::path(typed) == e.path(),
                          ImGuiSelectableFlags_AllowDoubleClick)) {
      if (isFolder && ImGui::IsMouseDoubleClicked(0)) {
        go = e.path();
      } else {
        std::strncpy(typed, e.path().string().c_str(), sizeof typed - 1);
        typed[sizeof typed - 1] = 0;
      }
    }
  }
  ImGui::EndChild();
  if (!go.empty()) Go(go);
  if (!error.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", error.c_str());
  if (ImGui::Button("Choose") || entered) Choose();
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) open = false;
  ImGui::End();
}

}  // namespace Mahjong
