#include "generator/LevelFiles.h"

#include <algorithm>
#include <stdexcept>

namespace Mahjong {

namespace fs = std::filesystem;

std::vector<fs::path> LevelFilesIn(const fs::path& folder) {
  if (!fs::is_directory(folder)) throw std::runtime_error("not a folder: " + folder.string());
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() == ".bytes") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> NameParts(const fs::path& path) {
  const std::string name = path.filename().string();
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = name.find('_', start)) != std::string::npos; start = end + 1)
    parts.push_back(name.substr(start, end - start));
  parts.push_back(name.substr(start));
  return parts;
}

void MoveWithoutOverwrite(const fs::path& from, const fs::path& to) {
  if (from == to) return;
  if (fs::exists(to))
    throw std::runtime_error("cannot rename " + from.string() + ": " + to.string() + " exists already");
  fs::rename(from, to);
}

}  // namespace Mahjong
