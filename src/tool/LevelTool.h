#pragma once
// The level tool's scene: LevelCreator's edit board drawn with the game's tile views, the ImGui panels of
// its controls, hand editing with keys and mouse, hand play through the game controller, the AI test,
// browsing a folder by win rate, exports, the generator, and thumbnails drawn with the game's art.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generator/LevelBatch.h"
#include "generator/LevelCreator.h"
#include "tool/FileChooser.h"

namespace Mahjong {

class Application;
class EffectPool;
class Factory;
class GameController;
class GameObject;
class ImGuiLayer;
class ToolLog;

// The tool's folders, kept as preferences: the export folder ("exportKey") and the three capture folders,
// which default to folders under the data folder.
struct ToolSettings {
  static std::filesystem::path ExportFolder();
  static void ExportFolder(const std::filesystem::path& folder);
  static std::filesystem::path ScreenshotFolder();  // "toolScreenshotsKey"
  static std::filesystem::path JsonFolder();        // "toolLevelJsonKey"
  static std::filesystem::path PregenFolder();      // "toolPreGenKey"
  static void ScreenshotFolder(const std::filesystem::path& folder);
  static void JsonFolder(const std::filesystem::path& folder);
  static void PregenFolder(const std::filesystem::path& folder);
};

class LevelTool {
 public:
  LevelTool(Application& app, ImGuiLayer& ui, ToolLog& log);
  ~LevelTool();
  LevelTool(const LevelTool&) = delete;
  LevelTool& operator=(const LevelTool&) = delete;

  // ---- The controls (each also behind a panel button)
  // "open file" (deal) and "open file without dealing": remembers path as singleFilePath. A file that is
  // not a level is reported in the log panel and on stderr; the board stays as it was. False then.
  bool OpenFile(const std::filesystem::path& path, bool deal);
  // Opens path as the level being worked on (browsed or alone), dealt or not; errors as OpenFile.
  bool Open(const std::filesystem::path& path, bool deal);
  // "open folder": lists its level files by win rate and opens and AI-tests the first.
  bool OpenFolder(const std::filesystem::path& folder);
  void Next();
  void Previous();
  // "save": writes the board to the file it came from; false with the reason logged.
  bool Save();
  // "refresh": re-enables the tests and reopens singleFilePath with dealing.
  void Refresh();
  void StartAITest();
  void StartManualTest();
  void StopManualTest();
  void FlipDown();
  void ShowTestLayer(int layerNb);
  // "edit confirm" and "edit show" between the fields and the description.
  void EditConfirm();
  void EditShow();
  void ExportTable();
  // "draw thumbnails": queues the level files (".bytes") of the export folder.
  void DrawThumbnails();
  void QueueThumbnail(const std::filesystem::path& level);
  void SelectTable(const std::filesystem::path& csv);
  void Generate();
  void RetestCollect();
  void GenerateOne();
  void SetExportFolder(const std::filesystem::path& folder);

  // ---- Per frame
  // The panels, the keys and the mouse, hand play and one queued thumbnail.
  void Frame(float dt);
  // Draws one thumbnail of the queue with the game's art; false when the queue is empty.
  bool DrawNextThumbnail();
  // Draws the level file's thumbnail at its path followed by ".png" with the game's art; returns it.
  std::filesystem::path DrawArtThumbnail(const std::filesystem::path& level);

  // The edit board's node under a window pixel (y down) on layer (its tiles drawn shifted up and left).
  std::pair<int, int> NodeAt(float windowX, float windowY, int layer) const;
  // Frames the whole edit board between the panels.
  void FrameCamera();
  // Frames the level on the board in the whole window (captures).
  void FrameLevel();
  // Applies the displayed layer to the tile views (shown, dimmed, hidden).
  void ApplyLayerLook();
  // Takes a tile off the board by hand (X, Shift-click, Z, the panel's button).
  void RemoveTile(Tile* tile);

  LevelCreator creator;
  std::filesystem::path singleFilePath;
  std::filesystem::path currentFile;  // the file on the board, browsed or opened alone
  std::vector<std::filesystem::path> dataList;
  int currentDataIdx = 0;
  std::string resultText;  // "Win", "Lost" or the AI test's text
  bool testButtonsEnabled = true;
  std::deque<std::filesystem::path> thumbnailQueue;
  std::vector<std::filesystem::path> thumbnailsDrawn;
  // Extra panels drawn inside the tool's window (the numbered-file editor, the capture tool).
  std::vector<std::function<void()>> extraPanels;
  // A ghost tile under the pointer while tiles can be created.
  bool showGhost = true;
  std::unique_ptr<GameController> gameController;
  LevelBatch batch;
  FileChooser chooser;
  // Set while a capture draws the board alone: no panels, no frame, a clear background.
  bool capturing = false;

  // ---- Fields of the panels
  struct Fields {
    int playMode = 0, moveLimit = 0, timeLimit = 0, coinReward = 0, star1 = 0, star2 = 0, star3 = 0;
    int layerField = -1;
    // generation from the input fields
    int symmetry = 0, genPlayMode = 0, attempts = 1, lvId = 1, width = 8, height = 8, layers = 3, amount = 0;
    float fillPercent = 60;
    char objectives[256] = "", powerups[256] = "";
  } fields;

 private:
  // A panel fixed at a window rectangle, its background filled plainly under the panels.
  void BeginPanel(const char* name, float x, float y, float w, float h);
  void DrawPanels();
  void DrawBoardPanel();
  void DrawDetailPanel();
  void DrawLogPanel();
  void DrawOverlay();
  void HandleKeysAndMouse();
  void ClearBoardViews();
  bool Guard(const std::string& what, const std::function<void()>& action);

  Application& app;
  ImGuiLayer& ui;
  ToolLog& log;
  GameObject* boardRoot = nullptr;
  std::unique_ptr<Factory> factory;
  std::unique_ptr<EffectPool> effectPool;
  std::filesystem::path tablePath;
  bool tabHeld = false;
  bool layerLookDirty = true;
};

}  // namespace Mahjong
