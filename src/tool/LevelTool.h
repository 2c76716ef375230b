#pragma once
// The level tool's scene: LevelCreator's edit board drawn with the game's tile views, the ImGui panels of
// its controls, hand editing with keys and mouse, hand play through the game controller, the AI test,
// browsing a folder by win rate, exports, the generator, and thumbnails drawn with the game's art.
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/TileLook.h"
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
  // "save": writes the board to its file (below); false with the reason logged, or while it asks.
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

  // ---- The board's level and its file
  // A save writes only to the board's file: the one the level on the board was loaded from or last saved
  // as. It is empty while the board holds a level from elsewhere (a game level shown by the capture tool,
  // the last file of a table export, a re-test). The window title and the log show every change.
  const std::filesystem::path& BoardFile() const { return boardFile; }
  // Whatever puts another level on the board calls this with the level's file (empty: none) and says what
  // it is; a question pending about the old level is dropped and onBoardReplaced is told.
  void BoardReplaced(const std::filesystem::path& file, const std::string& what);
  std::vector<std::function<void()>> onBoardReplaced;
  // How the board's level differs from the one its file held when loaded or last saved: another tile
  // count or layout (tile places and sizes); empty when it does not (faces, kinds and description aside).
  std::string ShapeChange() const;
  enum class SaveResult { Saved, Asked, Failed };
  // Saves the board to its file. A save that would give the file another tile count or layout asks first
  // in a popup and saves on "Replace"; done runs once the file is written.
  SaveResult SaveBoard(std::function<void()> done = {});
  // Writes the board to its file at once (no question); false with the reason logged.
  bool WriteBoard();
  // A question in a popup: yes runs on "Replace", nothing on "Cancel". Dropped when the board changes.
  void AskFirst(std::string question, std::function<void()> yes);
  bool Asking() const { return ask.has_value(); }
  // While a batch runs, the controls that would change what its worker reads are disabled.
  bool BatchRunning() const { return batch.isRunning; }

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
  // Forgets the selected tile and hides its marker.
  void Deselect();
  // Takes a tile off the board by hand (X, Shift-click, Z, the panel's button).
  void RemoveTile(Tile* tile);

  // The board's skin, settings and tile events, shared by the views and the controller (it outlives
  // both).
  TileLook tileLook;
  LevelCreator creator;
  std::filesystem::path singleFilePath;
  std::vector<std::filesystem::path> dataList;
  int currentDataIdx = 0;
  std::string resultText;  // "Win", "Lost" or the AI test's text
  bool testButtonsEnabled = true;
  std::deque<std::filesystem::path> thumbnailQueue;
  std::vector<std::filesystem::path> thumbnailsDrawn;
  // Steps run at the start of every frame, before anything is drawn (the capture tool's, so that a
  // capture never shows the panels of the frame it starts in).
  std::vector<std::function<void()>> frameSteps;
  // Extra panels drawn inside the tool's window (the numbered-file editor, the capture tool).
  std::vector<std::function<void()>> extraPanels;
  // A ghost tile under the pointer while tiles can be created.
  bool showGhost = true;
  std::unique_ptr<GameController> gameController;
  LevelBatch batch;
  // The table chosen with "select table"; a batch works on its own copy, so a table chosen later never
  // changes the rows a running batch reads.
  std::vector<MainMapInfo> mapInfoList;
  // The batch's progress as last shown, kept once it has ended.
  std::string batchProgress;
  // The number of games a batch tests each level with, whatever the AI test's count.
  static constexpr int BatchTestGames = 1000;
  FileChooser chooser;
  // Set while a capture draws the board alone: no panels, no frame, a clear background.
  bool capturing = false;

  // ---- Fields of the panels
  struct Fields {
    // The description as entered; its level id and fence side are not entered here, and the mode is a
    // number (1 Collect, anything else Classic).
    LevelHeader description;
    int playMode = 0;
    int layerField = -1;
    // generation from the input fields
    int symmetry = 0, genPlayMode = 0, attempts = 1, lvId = 1, width = 8, height = 8, layers = 3, amount = 0;
    float fillPercent = 60;
    char objectives[256] = "", powerups[256] = "";
  } fields;

  // The application the tool runs in.
  Application& App() const { return app; }

 private:
  // A panel fixed at a window rectangle, its background filled plainly under the panels.
  void BeginPanel(const char* name, float x, float y, float w, float h);
  void DrawPanels();
  void DrawBoardPanel();
  void DrawDetailPanel();
  void DrawLogPanel();
  void DrawOverlay();
  void DrawAskPopup();
  void CheckBatchEnd();
  void RestoreAfterPlay();
  void ShowBoardFile(const std::string& what);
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
  std::filesystem::path boardFile;
  // The layout (tile places and sizes, sorted) of the level boardFile held when loaded or last saved.
  std::vector<std::array<int, 5>> boardShape;
  std::vector<std::array<int, 5>> ShapeOfBoard() const;
  struct Question {
    std::string text;
    std::function<void()> yes;
  };
  std::optional<Question> ask;
  // The level as hand play started, put back when it ends, so that what was played is never saved.
  std::optional<MapData> beforePlay;
  bool restoreAfterPlay = false;
  bool batchWasRunning = false;
  bool tabHeld = false;
  bool layerLookDirty = true;
};

}  // namespace Mahjong
