// The level tool's ImGui panels: the controls on the left, the detail and the selected tile on the
// right, the log below the board, and the board's frame and ghost tile drawn behind the panels.
#include <imgui.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

#include "board/Utils.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "game/GameController.h"
#include "game/TileSkin.h"
#include "tool/ImGuiLayer.h"
#include "tool/LevelTool.h"
#include "tool/ToolLog.h"

namespace Mahjong {

namespace fs = std::filesystem;

namespace {

// BeginPanel's callers share this width: the left and right panels take it in full, and the log
// gets what is left between them. In a window 1600 wide the log is 1600 - 2 * 320 = 960 wide.
constexpr float SideWidth = 320;
constexpr float LogShare = 0.24f;  // of the window's height, under the board
constexpr ImGuiWindowFlags Fixed = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

void Section(const char* title) {
  ImGui::Spacing();
  ImGui::TextColored(ImVec4(0.95f, 0.8f, 0.45f, 1), "%s", title);
  ImGui::Separator();
}

// A button that is greyed out and ignores clicks while enabled is false. BeginDisabled and
// EndDisabled must stay paired around it, or the controls that follow would be greyed out too. A
// width of 0 lets ImGui size the button to its label.
bool EnabledButton(const char* label, bool enabled, float width = 0) {
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = ImGui::Button(label, ImVec2(width, 0));
  if (!enabled) ImGui::EndDisabled();
  return clicked && enabled;
}

// Buttons of one row sharing the panel's width.
float RowWidth(int count) {
  // The gaps between the buttons come off first, one fewer than there are buttons. With 304 pixels
  // available and a spacing of 8, three buttons get (304 - 16) / 3 = 96 each. It reads the space
  // left at the cursor, so call it at the start of a row, before the first button.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  return (ImGui::GetContentRegionAvail().x - spacing * float(count - 1)) / float(count);
}

// A combo for an enum whose values start at -1 for none. The names must follow the enum's order
// with "None" first, and count must equal the array's length, since ImGui reads that many entries.
template <typename Enum>
bool EnumCombo(const char* label, Enum& value, const char* const* names, int count) {
  // The list position is the value plus one: value 2 selects entry 3, and choosing entry 0 gives
  // back -1.
  int index = int(value) + 1;  // -1 is "None"
  const bool changed = ImGui::Combo(label, &index, names, count);
  if (changed) value = Enum(index - 1);
  return changed;
}

const char* const ObjectiveNames[] = {"None", "Panda",   "Rabbit",   "Monkey",  "Chameleon",
                                      "Lion", "Ostrich", "Elephant", "Penguin", "Beaver"};
const char* const BlockerNames[] = {"None", "Hidden", "Frozen", "Wrap", "Upgraded wrap", "Flip"};
const char* const PowerupNames[] = {"None", "Lightning", "Guide", "Time", "Move"};

}  // namespace

// Starts a panel that the caller must close with ImGui::End. Position and size are set anew on
// each call, so the panels follow a resized window.
void LevelTool::BeginPanel(const char* name, float x, float y, float w, float h) {
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(w, h));
  ui.AddBackdrop({x, y, w, h});
  // The window's own background is made transparent because the backdrop added above fills the
  // same rectangle. The colour is popped right after Begin, so it does not reach windows or popups
  // begun later.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
  ImGui::Begin(name, nullptr, Fixed);
  ImGui::PopStyleColor();
}

void LevelTool::DrawPanels() {
  DrawBoardPanel();
  DrawDetailPanel();
  DrawLogPanel();
}

// Draws the left column and calls the tool's controls straight from the button clicks. File and
// folder buttons only open the chooser; the work happens in the callback, once a path has been
// picked.
void LevelTool::DrawBoardPanel() {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  BeginPanel("Level tool", 0, 0, SideWidth, size.y);
  const bool idle = !creator.isManualTest;

  Section("Level");
  float w = RowWidth(2);
  if (ImGui::Button("Open file", ImVec2(w, 0)))
    chooser.Open("Open file", FileChooser::Kind::File,
                 singleFilePath.empty() ? creator.exportFolderPath : singleFilePath, "",
                 [this](const fs::path& p) { OpenFile(p, true); });
  ImGui::SameLine();
  if (ImGui::Button("Open without dealing", ImVec2(w, 0)))
    chooser.Open("Open file without dealing", FileChooser::Kind::File,
                 singleFilePath.empty() ? creator.exportFolderPath : singleFilePath, "",
                 [this](const fs::path& p) { OpenFile(p, false); });
  w = RowWidth(3);
  if (ImGui::Button("Save", ImVec2(w, 0))) Save();
  ImGui::SameLine();
  if (ImGui::Button("Refresh", ImVec2(w, 0))) Refresh();
  ImGui::SameLine();
  if (ImGui::Button("Flip down", ImVec2(w, 0))) FlipDown();
  if (ImGui::Button("Open folder", ImVec2(w, 0)))
    chooser.Open("Open folder", FileChooser::Kind::Folder, creator.exportFolderPath, "",
                 [this](const fs::path& p) { OpenFolder(p); });
  ImGui::SameLine();
  // Stepping needs a list, which comes from opening a folder, so both buttons stay grey while
  // dataList is empty.
  if (EnabledButton("Previous", !dataList.empty(), w)) Previous();
  ImGui::SameLine();
  if (EnabledButton("Next", !dataList.empty(), w)) Next();
  // The index counts from 0 and is shown from 1, so index 0 of 12 files reads "1/12". It must lie
  // inside dataList here, as the name is looked up without a check.
  if (!dataList.empty())
    ImGui::Text("%d/%d %s", currentDataIdx + 1, int(dataList.size()),
                dataList[size_t(currentDataIdx)].filename().string().c_str());
  else
    // Always one line, so the controls below keep their places.
    ImGui::Text("%s", boardFile.empty() ? "(no file)" : boardFile.filename().string().c_str());

  Section("Edit");
  ImGui::Checkbox("Building mode", &creator.isBuildingMode);
  ImGui::SameLine();
  ImGui::Checkbox("Create tiles", &creator.isCreateTile);
  w = RowWidth(3);
  // Layers are stepped from the panel's own field, where 2 asks for layer 1. Nothing is clamped
  // here: from -1 the button asks for -2, and ShowTestLayer receives that number as it is.
  if (ImGui::Button("Layer down", ImVec2(w, 0))) ShowTestLayer(fields.layerField - 1);
  ImGui::SameLine();
  if (ImGui::Button("Layer up", ImVec2(w, 0))) ShowTestLayer(fields.layerField + 1);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(w);
  // ImGui edits a copy, so the field is not changed behind ShowTestLayer's back; a typed number
  // takes the same path as the two buttons.
  int typed = fields.layerField;
  if (ImGui::InputInt("##layer", &typed, 0, 0)) ShowTestLayer(typed);

  Section("Tests");
  w = RowWidth(2);
  // Both tests need the test buttons enabled and no hand play under way, so a test cannot be
  // started from here on a board that is being played.
  if (EnabledButton("AI test", testButtonsEnabled && idle, w)) StartAITest();
  ImGui::SameLine();
  if (EnabledButton("Manual test", testButtonsEnabled && idle, w)) StartManualTest();
  ImGui::SetNextItemWidth(120);
  ImGui::InputInt("AI games", &creator.testWinRateTime, 100, 1000);
  // Runs on every draw, so typed numbers are bounded as well as stepped ones: at 50 games the
  // minus button gives -50, which becomes 0.
  creator.testWinRateTime = std::clamp(creator.testWinRateTime, 0, 100000);

  Section("Description");
  ImGui::PushItemWidth(90);
  // The inputs of this section write only to fields. Edit confirm and Edit show carry values
  // between them and the level's description, so typing here does not change the level by itself.
  ImGui::InputInt("Mode", &fields.playMode, 0, 0);
  ImGui::SameLine();
  ImGui::InputInt("Coins", &fields.description.reward, 0, 0);
  ImGui::InputInt("Moves", &fields.description.moveLimit, 0, 0);
  ImGui::SameLine();
  ImGui::InputInt("Time", &fields.description.timeLimit, 0, 0);
  ImGui::PopItemWidth();
  // ImGui draws a label to the right of its input, so each input takes 60% of its share and leaves
  // the rest for the label. With a share of 96, the input is 57.6 wide.
  ImGui::PushItemWidth(RowWidth(3) * 0.6f);
  ImGui::InputInt("S1", &fields.description.star1, 0, 0);
  ImGui::SameLine();
  ImGui::InputInt("S2", &fields.description.star2, 0, 0);
  ImGui::SameLine();
  ImGui::InputInt("S3", &fields.description.star3, 0, 0);
  ImGui::PopItemWidth();
  w = RowWidth(2);
  if (ImGui::Button("Edit confirm", ImVec2(w, 0))) EditConfirm();
  ImGui::SameLine();
  if (ImGui::Button("Edit show", ImVec2(w, 0))) EditShow();

  Section("Folder");
  ImGui::Text("%s",
              creator.exportFolderPath.string().c_str());  // one line: the buttons below keep their places
  w = RowWidth(2);
  if (ImGui::Button("Export folder", ImVec2(w, 0)))
    chooser.Open("Export folder", FileChooser::Kind::Folder, creator.exportFolderPath, "",
                 [this](const fs::path& p) { SetExportFolder(p); });
  ImGui::SameLine();
  // The batch reads the table and the settings it was started with: what would change them waits.
  const bool batchIdle = !batch.isRunning;
  if (EnabledButton("Select table", batchIdle, w))
    chooser.Open("Select table", FileChooser::Kind::File,
                 tablePath.empty() ? creator.exportFolderPath : tablePath, ".csv",
                 [this](const fs::path& p) { SelectTable(p); });
  // Grey while a batch runs, like the table button, so a second batch cannot be started from here
  // over a running one.
  if (EnabledButton("Generate", batchIdle, w)) Generate();
  ImGui::SameLine();
  if (ImGui::Button("Export table", ImVec2(w, 0))) ExportTable();
  if (ImGui::Button("Draw thumbnails", ImVec2(w, 0))) DrawThumbnails();
  ImGui::SameLine();
  if (ImGui::Button("Re-test Collect", ImVec2(w, 0))) RetestCollect();
  if (ImGui::Button("Create event pack", ImVec2(w, 0))) {
  }
  // One line whatever the state, so the controls below keep their places.
  std::string status = !batchIdle               ? "Generating " + batchProgress + " (the table waits)"
                       : !batchProgress.empty() ? "Generated " + batchProgress
                                                : "No batch yet";
  // Thumbnails are drawn from their own queue, whatever the batch does, so their count is added to
  // any of the three states above.
  if (!thumbnailQueue.empty()) status += ", thumbnails left: " + std::to_string(thumbnailQueue.size());
  ImGui::TextUnformatted(status.c_str());

  // The header and its button would share one ID by their label, and the button's click would be lost.
  if (ImGui::CollapsingHeader("Generate one##fields")) {
    ImGui::PushItemWidth(80);
    ImGui::InputInt("Symmetry", &fields.symmetry, 0, 0);
    ImGui::SameLine();
    ImGui::InputInt("Play mode", &fields.genPlayMode, 0, 0);
    ImGui::InputInt("Attempts", &fields.attempts, 0, 0);
    ImGui::SameLine();
    ImGui::InputInt("Level id", &fields.lvId, 0, 0);
    ImGui::InputInt("Width", &fields.width, 0, 0);
    ImGui::SameLine();
    ImGui::InputInt("Height", &fields.height, 0, 0);
    ImGui::InputInt("Layers", &fields.layers, 0, 0);
    ImGui::SameLine();
    ImGui::InputInt("Amount", &fields.amount, 0, 0);
    ImGui::InputFloat("Fill %", &fields.fillPercent, 0, 0, "%.1f");
    ImGui::PopItemWidth();
    // The two texts are fixed arrays inside Fields, so sizeof gives their full 256 bytes, which is
    // 255 characters and the terminator. It would give the size of a pointer if they became
    // pointers.
    ImGui::InputText("Objectives", fields.objectives, sizeof fields.objectives);
    ImGui::InputText("Power-ups", fields.powerups, sizeof fields.powerups);
    // Off during a batch: both write into the level folders of the export folder.
    if (EnabledButton("Generate one##run", batchIdle, -1)) GenerateOne();
  }
  ImGui::End();
}

// Draws the right column: the level's details, the last result, the selected tile with its
// editable properties, and the buttons that shift the level.
void LevelTool::DrawDetailPanel() {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  BeginPanel("Detail", size.x - SideWidth, 0, SideWidth, size.y);
  // Drawn unformatted, so a percent sign in the level's text is shown as it is and not read as a
  // format.
  ImGui::TextUnformatted(creator.levelDetailText.c_str());
  ImGui::Text("Tiles on the board: %d", creator.editTiles.GetTiles().Count());
  ImGui::Text("Layer shown: %s", creator.currentDisplayedLayerNb < 0
                                     ? "all"
                                     : std::to_string(creator.currentDisplayedLayerNb).c_str());
  ImGui::Text("Tile creation: %s%s", creator.isCreateTile ? "on" : "off",
              creator.isBuildingMode ? "" : " (building mode off)");
  if (creator.isManualTest)
    ImGui::TextColored(ImVec4(1, 0.85f, 0.3f, 1), "Manual test: Space bomb, Return hint");

  Section("Result");
  ImGui::TextUnformatted(resultText.c_str());

  Section("Selected tile");
  // During hand play the selection counts as none, so the tile's properties cannot be edited and
  // the tile cannot be removed from this panel.
  Tile* t = creator.isManualTest ? nullptr : creator.currentTile;
  if (!t) {
    ImGui::TextDisabled("none");
  } else {
    ImGui::Text("x %d  y %d  layer %d  size %dx%d  face %d", t->gridX, t->gridY, t->gridL, t->width,
                t->height, t->type);
    // The combo edits a local copy, and a change goes through the creator's setter instead of
    // being written to the tile directly. The blocker and the power-up below work the same way.
    ObjectiveType objective = t->objectiveType;
    if (EnumCombo("Objective", objective, ObjectiveNames, 10)) creator.SetObjective(*t, objective);
    BlockerType blocker = t->blockerType;
    if (EnumCombo("Blocker", blocker, BlockerNames, 6)) creator.SetBlocker(*t, blocker);
    PowerupType powerup = t->powerupType;
    if (EnumCombo("Power-up", powerup, PowerupNames, 5)) creator.SetPowerup(*t, powerup);
    const float w = RowWidth(2);
    // Removal comes last in this block, after the tile has been read and edited. Code added after
    // it should not count on t still being on the board.
    if (ImGui::Button("Remove (X)", ImVec2(w, 0))) RemoveTile(t);
  }
  Section("Move the level");
  const float w = RowWidth(4);
  bool moved = false;
  if (EnabledButton("Left", !creator.isManualTest, w)) moved = creator.MoveLevel(Direction::Left) || true;
  ImGui::SameLine();
  if (EnabledButton("Right", !creator.isManualTest, w)) moved = creator.MoveLevel(Direction::Right) || true;
  ImGui::SameLine();
  if (EnabledButton("Up", !creator.isManualTest, w)) moved = creator.MoveLevel(Direction::Top) || true;
  ImGui::SameLine();
  if (EnabledButton("Down", !creator.isManualTest, w)) moved = creator.MoveLevel(Direction::Bottom) || true;
  // The new places need the layer look (shown, dimmed or hidden) again. It is only marked as due
  // here, not applied while the panel is being drawn.
  if (moved) layerLookDirty = true;

  Section("Keys");
  ImGui::TextWrapped(
      "A D W S camera, wheel zoom. Click or C: add (building mode, a layer shown) and pick; Left Alt: big "
      "tile, "
      "or with a click on the selected tile its face up or down. Shift-click removes, X removes the "
      "selection, "
      "Z the last added. Ctrl toggles creation, Tab shows all layers, Q E layer down and up.");
  ImGui::End();
}

// Fills the strip between the side panels at the bottom of the window. In a window 1000 high it is
// 240 high and starts at y 760.
void LevelTool::DrawLogPanel() {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  const float height = size.y * LogShare;
  BeginPanel("Log", SideWidth, size.y - height, size.x - 2 * SideWidth, height);
  // Long lines (an error with its path) wrap rather than run under the detail panel.
  ImGui::PushTextWrapPos(0);
  for (const ToolLog::Line& line : log.Lines()) {
    // spdlog's levels rise with severity, so the first test takes critical messages along with
    // errors. Warnings are amber and anything lower is pale.
    const ImVec4 color = line.level >= spdlog::level::err    ? ImVec4(1, 0.45f, 0.4f, 1)
                         : line.level == spdlog::level::warn ? ImVec4(1, 0.8f, 0.4f, 1)
                                                             : ImVec4(0.85f, 0.9f, 0.85f, 1);
    ImGui::TextColored(color, "%s", line.text.c_str());
  }
  ImGui::PopTextWrapPos();
  // Follows new lines only when the view is already at the bottom, within one pixel. Someone who
  // has scrolled up to read keeps their place.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1) ImGui::SetScrollHereY(1);
  ImGui::End();
}

// Keeps the popup in step with ask: a pending question opens it, an answer or a dropped question
// closes it. It has to be called each frame while either is present, since a popup left open after
// its question was dropped is closed only here.
void LevelTool::DrawAskPopup() {
  const char* const title = "Replace the file?##ask";
  const bool open = ImGui::IsPopupOpen(title);
  if (!ask && !open) return;
  if (!open) ImGui::OpenPopup(title);
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  // Held by its bottom edge: the buttons stay in one place however many lines the question takes.
  ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f, size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 1));
  ImGui::SetNextWindowSize(ImVec2(440, 0), ImGuiCond_Always);
  // EndPopup belongs only to a BeginPopupModal that returned true, so this return must not call
  // it, while each path below must.
  if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize)) return;
  if (!ask) {  // dropped meanwhile: the board holds another level
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  ImGui::TextWrapped("%s", ask->text.c_str());
  ImGui::Spacing();
  const float w = RowWidth(2);
  // The keys count only on the press itself, not on repeats while held down. If both answers
  // arrive in one frame, Replace wins.
  const bool replace = ImGui::Button("Replace (Return)##ask", ImVec2(w, 0)) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
  ImGui::SameLine();
  const bool cancel = ImGui::Button("Cancel (Esc)##ask", ImVec2(w, 0)) ||
                      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  if (replace || cancel) {
    // The action is taken out and the question cleared before it runs. It may therefore ask a new
    // question, which a later reset would wipe out, and it does not run from inside an object
    // being destroyed.
    std::function<void()> yes = std::move(ask->yes);
    ask.reset();
    ImGui::CloseCurrentPopup();
    if (replace)
      yes();
    else
      spdlog::info("not saved: {} kept as it was", boardFile.filename().string());
  }
  ImGui::EndPopup();
}

// Draws the board's outline, the layer label and the ghost tile on ImGui's background list, which
// lies behind the windows. None of it is shown during hand play.
void LevelTool::DrawOverlay() {
  if (creator.isManualTest) return;
  const Camera& cam = app.MainCamera();
  const float h = float(cam.ScreenHeight());
  auto screen = [&](float x, float y) {
    // The camera's screen points count y up from the bottom and ImGui counts it down from the top.
    // In a window 900 high, a point at 200 is drawn at 700.
    const Vector2 p = cam.WorldToScreenPoint({x, y, 0});
    return ImVec2(p.x, h - p.y);
  };
  // With all layers shown the number is negative, so the outline uses the offset of layer 0.
  const int layer = std::max(0, creator.currentDisplayedLayerNb);
  const Vector3 offset = Utils::GetLayerOffset(layer);
  // A node's box: a normal tile at (x, y) covers nodes x, x + 1 and y, y + 1.
  auto node = [&](int x, int y) {
    // The point (cx, cy) is the node's upper right corner in the world, and the box runs one node
    // left and down from it. Before the layer's offset, node (3, 2) spans x from 0.5 + 2 to 0.5 +
    // 3 node widths, and y from 0.5 + 1 to 0.5 + 2 node heights.
    const float cx = 0.5f + x * Config::NodeWidth + offset.x, cy = 0.5f + y * Config::NodeHeight + offset.y;
    return std::pair{screen(cx - Config::NodeWidth, cy), screen(cx, cy - Config::NodeHeight)};
  };
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  // The outline needs only two nodes: the top left corner of the upper left one and the bottom
  // right corner of the lower right one.
  const auto [topLeft, unused1] = node(0, Config::MaxHeight - 1);
  const auto [unused2, bottomRight] = node(Config::MaxWidth - 1, 0);
  (void)unused1;
  (void)unused2;
  draw->AddRect(topLeft, bottomRight, IM_COL32(255, 255, 255, 70), 0, 0, 1.5f);
  const std::string label = creator.currentDisplayedLayerNb < 0
                                ? "all layers"
                                : "layer " + std::to_string(creator.currentDisplayedLayerNb);
  draw->AddText(ImVec2(topLeft.x + 4, topLeft.y + 4), IM_COL32(255, 255, 255, 140), label.c_str());

  // The ghost needs one definite layer, so it is absent while all are shown. It also disappears
  // when ImGui claims the mouse, as it does over a panel.
  if (showGhost && creator.isBuildingMode && creator.isCreateTile && creator.currentDisplayedLayerNb >= 0 &&
      !ImGui::GetIO().WantCaptureMouse) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const int size = ImGui::GetIO().KeyAlt ? 4 : 2;
    auto [x, y] = NodeAt(mouse.x, mouse.y, layer);
    // Moves a big tile's origin so that it is centred on the same point as a normal one. Over node
    // 5 a normal tile covers 5 and 6, a big one 4 to 7. At node 0 the origin becomes -1, and
    // CanPlaceTile is asked about that.
    if (size == 4) --x, --y;
    const bool fits = creator.CanPlaceTile(x, y, layer, size);
    // Opposite corners again: a big tile at (4, 4) takes its top left from node (4, 7) and its
    // bottom right from node (7, 4). Green means that CanPlaceTile accepts the place, red that it
    // does not; nothing is placed here.
    const auto [a, unusedA] = node(x, y + size - 1);
    const auto [unusedB, b] = node(x + size - 1, y);
    (void)unusedA;
    (void)unusedB;
    draw->AddRectFilled(a, b, fits ? IM_COL32(120, 220, 140, 90) : IM_COL32(230, 90, 80, 90), 4);
  }
}

}  // namespace Mahjong
