#pragma once
// A file or folder chooser drawn as an ImGui panel over std::filesystem (no native dialog): the path can
// be typed or built by clicking folders and files; "Choose" answers the path.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Mahjong {

class FileChooser {
 public:
  enum class Kind { Folder, File };

  // Opens the panel at start (its folder, or the nearest existing parent) for a folder or for a file
  // whose name ends in extension (any file when empty).
  void Open(std::string title, Kind kind, const std::filesystem::path& start, std::string extension,
            std::function<void(const std::filesystem::path&)> chosen);
  bool IsOpen() const { return open; }
  // Draws the panel while it is open.
  void Draw();

  // What the panel lists for folder: sub-folders first, then the files that match, each by name.
  static std::vector<std::filesystem::directory_entry> Entries(const std::filesystem::path& folder, Kind kind,
                                                               const std::string& extension);

 private:
  void Go(const std::filesystem::path& folder);
  void Choose();

  std::string title;
  Kind kind = Kind::File;
  std::string extension;
  std::filesystem::path folder;
  std::vector<std::filesystem::directory_entry> entries;
  char typed[1024] = {};
  std::string error;
  std::function<void(const std::filesystem::path&)> chosen;
  bool open = false;
};

}  // namespace Mahjong
