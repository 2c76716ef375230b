#pragma once
// The numbered-file editor: a folder of levels named 1.bytes, 2.bytes, ... edited on the level tool's
// board, with the default map for new files and a ghost tile under the pointer.
#include <filesystem>
#include <vector>

namespace Mahjong {

class LevelTool;

class SimpleLevelCreator {
 public:
  // Works on folder (created when missing). Registers its panel with the tool.
  SimpleLevelCreator(LevelTool& tool, std::filesystem::path folder);

  // Each answers false when it stopped (the log says why).
  bool Save();
  bool New();
  bool OpenFolder();
  bool OpenMap(const std::filesystem::path& file);
  bool Next();
  bool Previous();
  bool Reset();
  bool RefreshBoard();

  // The default map shipped with the tool.
  static std::filesystem::path DefaultMap();
  std::filesystem::path CurrentFile() const;

  std::filesystem::path folderPath;
  int currentNumber = 0;  // 0: no file open
  bool active = false;    // the panel is open: the ghost tile shows

 private:
  bool SaveFirst();
  bool OpenNumber(int number);
  void DrawPanel();

  LevelTool& tool;
  std::vector<std::filesystem::path> files;
  char folderField[1024] = {};
};

}  // namespace Mahjong
