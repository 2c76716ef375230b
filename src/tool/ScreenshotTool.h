#pragma once
// The capture tool: the game's own levels (pack `Pack`, level `Map`, daily `day`) shown on the edit
// board, captured without faces on a clear background, exported as JSON, or dealt and saved. Steps that
// need a drawn frame run one per frame.
#include <deque>
#include <filesystem>
#include <functional>

namespace Mahjong {

class LevelTool;

class ScreenshotTool {
 public:
  explicit ScreenshotTool(LevelTool& tool);

  void NextDay();        // N
  void ScreenshotAll();  // every level of every pack
  void Manual1();        // the current pack level without faces
  void Manual2();        // its capture
  void JsonExport();
  void PregenAll();
  void PregenOne();
  bool Busy() const { return !steps.empty(); }
  // One queued step; the N key.
  void Step();

  // Where the captures go, under the folders of the tool's settings.
  static std::filesystem::path ScreenshotPath(int width, int height, int pack, int level);
  static std::filesystem::path JsonPath(int pack, int level);
  static std::filesystem::path PregenPath(int pack, int level);

  int Pack = 1, Map = 1, day = 1;

 private:
  // Shows a pack level (dealt or as stored); false with the error logged.
  bool Show(int pack, int level, bool deal);
  void HideFaces();
  void Capture(int pack, int level);
  void Pregen(int pack, int level);
  void DrawPanel();

  LevelTool& tool;
  std::deque<std::function<void()>> steps;
};

}  // namespace Mahjong
