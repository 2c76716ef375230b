/*
 * Draws a level as a square PNG seen from above. Draw loads the level onto a scratch board,
 * GetDrawData flattens the tiles into plain float records, Render paints these from the lowest
 * layer up, and EncodePng packs the pixels for the file. TileBox and Frame split the geometry: the
 * first gives a tile's rectangle at a fixed size, the second the scale and offset that fit all
 * rectangles into the picture.
 */
#include "generator/Thumbnail.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "board/Config.h"
#include "board/Tile.h"
#include "board/TileController.h"
#include "data/DataUtils.h"
#include "generator/Canvas.h"

namespace Mahjong {

namespace {

constexpr int NodeW = 36;  // tiles are drawn taller than wide, as in play
constexpr int NodeH = 42;
constexpr int LayerDx = -5, LayerDy = -6;

// Objective letters by objective + 1 (0 none): panda, rabbit, monkey, chameleon, lion, ostrich, elephant,
// penguin, beaver, fence.
constexpr const char* ObjectiveLetters[] = {"", "P", "R", "M", "C", "L", "Os", "E", "G", "B", "F"};
// Shares its index with ObjectiveLetters, and DrawTile checks the index against the letters only,
// so both tables must grow together.
constexpr Rgb ObjectiveColours[] = {{0, 0, 0},      {40, 40, 40},   {230, 120, 160}, {150, 90, 40},
                                    {60, 170, 80},  {220, 160, 30}, {120, 100, 200}, {110, 120, 130},
                                    {30, 110, 200}, {140, 80, 50},  {120, 70, 30}};
// Blocker symbols: hidden, frozen, wrapped on two sides, on four sides, turning over.
constexpr const char* BlockerSymbols[] = {"?", "*", "=", "#", "~"};
// Indexed like BlockerSymbols, whose length is the only bound checked; keep the two equally long.
constexpr Rgb BlockerColours[] = {
    {90, 90, 90}, {70, 160, 230}, {230, 130, 40}, {200, 60, 40}, {150, 70, 200}};

// Higher layers are lighter. The clamp keeps the channels within a byte: layer 7 gives 252 for
// red, while layer 8 would give 269 and wrap round to 13.
Rgb LayerShade(int layer) {
  const int l = std::clamp(layer, 1, 7) - 1;
  return {std::uint8_t(150 + 17 * l), std::uint8_t(146 + 17 * l), std::uint8_t(128 + 17 * l)};
}

struct Box {
  float x0, y0, x1, y1;
};

// The tile's rectangle on an unscaled board: nodes of NodeW × NodeH, rows from the top, each layer shifted
// up and left.
Box TileBox(const DrawData& d) {
  // Undoes the halving in GetDrawData. A tile at gridX 4 with width 2 has x 2.25 and size 1, so cx
  // is 5 and the box runs from 144 to 216, which is nodes 4 to 6.
  const float cx = 2 * d.x + 0.5f, cy = 2 * d.y + 0.5f;  // the centre in nodes
  const float shift = d.layer - 1;
  const float x0 = (cx - d.size) * NodeW + shift * LayerDx;
  // Subtracting from MaxHeight turns the board over, since its y grows upwards and the picture's
  // downwards.
  const float y0 = (Config::MaxHeight - cy - d.size) * NodeH + shift * LayerDy;
  return {x0, y0, x0 + 2 * d.size * NodeW, y0 + 2 * d.size * NodeH};
}

// Scales and centres the level's extent in the picture, above the legend line.
struct Frame {
  float scale = 1, ox = 0, oy = 0;
  explicit Frame(std::span<const DrawData> data) {
    // Without tiles there is no first box to start from, so scale 1 and offset 0 stay.
    if (data.empty()) return;
    Box all = TileBox(data[0]);
    for (const DrawData& d : data) {
      const Box b = TileBox(d);
      all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
    }
    constexpr float Room = Thumbnail::Size - 120;
    // One scale for both axes keeps the tiles' proportions; the cap of 1.6 stops a level of few
    // tiles from filling the picture.
    scale = std::min({Room / (all.x1 - all.x0), Room / (all.y1 - all.y0), 1.6f});
    ox = (Thumbnail::Size - (all.x1 - all.x0) * scale) / 2 - all.x0 * scale;
    oy = (Thumbnail::Size - 40 - (all.y1 - all.y0) * scale) / 2 - all.y0 * scale;
  }
};

void DrawTile(Canvas& canvas, const DrawData& d, const Frame& f) {
  const Box b = TileBox(d);
  // Corners are rounded down, not sizes, so neighbours on one layer share the same edge pixel and
  // leave no gap.
  const int x0 = int(f.ox + b.x0 * f.scale), y0 = int(f.oy + b.y0 * f.scale);
  const int x1 = int(f.ox + b.x1 * f.scale), y1 = int(f.oy + b.y1 * f.scale);
  const int objective = int(d.objectiveType);
  const bool fence = objective == int(ObjectiveType::FenceTile) + 1;

  canvas.Fill(x0 + 4, y0 + 4, x1 + 4, y1 + 4, {20, 22, 26});  // shadow
  canvas.Fill(x0, y0, x1, y1, fence ? Rgb{170, 120, 70} : LayerShade(int(d.layer)));
  if (d.isBlock > 0.5f)
    canvas.Frame(x0, y0, x1, y1, std::max(3, int(4 * f.scale)), {40, 200, 90});
  else
    canvas.Frame(x0, y0, x1, y1, 2, {50, 50, 50});

  const float mx = (x0 + x1) / 2.0f, my = (y0 + y1) / 2.0f;
  if (objective > 0 && objective < int(std::size(ObjectiveLetters))) {
    const float radius = 0.3f * float(std::min(x1 - x0, y1 - y0));
    canvas.Disc(mx, my, radius, ObjectiveColours[objective]);
    const float scale = (d.size > 1.5f ? 5.0f : 3.0f) * f.scale;
    const char* letter = ObjectiveLetters[objective];
    canvas.Text(mx - Canvas::TextWidth(letter, scale) / 2, my - 3.5f * scale, letter, scale, {255, 255, 255});
  } else if (!fence) {
    // A small layer number on plain tiles, so stacks can be read.
    const char digit[2] = {char('0' + std::clamp(int(d.layer), 0, 9)), 0};
    const float scale = 2 * f.scale;
    canvas.Text(mx - Canvas::TextWidth(digit, scale) / 2, my - 3.5f * scale, digit, scale, {90, 85, 70});
  }
  const int blocker = int(d.blockerType);
  // Values outside the table, negative ones included, draw no badge.
  if (blocker >= 0 && blocker < int(std::size(BlockerSymbols))) {
    const int badge = int(22 * f.scale), inset = int(4 * f.scale);
    const float scale = 2 * f.scale;
    canvas.Fill(x1 - inset - badge, y1 - inset - badge, x1 - inset, y1 - inset, BlockerColours[blocker]);
    canvas.Text(x1 - inset - badge / 2.0f - Canvas::TextWidth(BlockerSymbols[blocker], scale) / 2,
                y1 - inset - badge / 2.0f - 3.5f * scale, BlockerSymbols[blocker], scale, {255, 255, 255});
  }
}

}  // namespace

DrawData Thumbnail::GetDrawData(const Tile& t) {
  DrawData d;
  d.x = float((t.gridX + (t.width - 2) / 2) + 0.5f) * 0.5f;
  d.y = float((t.gridY + (t.height - 2) / 2) + 0.5f) * 0.5f;
  d.layer = float(t.gridL + 1);
  d.size = float(t.width / 2);
  // The record holds the opposite of IsBlock: 1 marks a free tile, which DrawTile gives the green
  // border.
  d.isBlock = t.IsBlock() ? 0.0f : 1.0f;
  d.objectiveType = float(int(t.objectiveType) + 1);
  d.blockerType = float(int(t.blockerType));
  return d;
}

std::vector<DrawData> Thumbnail::GetDrawData(const FixedList<Tile*>& tiles) {
  std::vector<DrawData> data;
  data.reserve(size_t(tiles.Count()));
  for (const Tile* t : tiles) data.push_back(GetDrawData(*t));
  return data;
}

std::vector<std::uint8_t> Thumbnail::Render(std::span<const DrawData> data) {
  Canvas canvas(Size, Size);
  canvas.Fill(0, 0, Size, Size, {38, 42, 50});
  std::vector<const DrawData*> order;
  for (const DrawData& d : data) order.push_back(&d);
  // Upper layers must be painted last to cover those below; the stable sort keeps tiles of one
  // layer in their given order, so the same data gives the same picture.
  std::stable_sort(order.begin(), order.end(),
                   [](const DrawData* a, const DrawData* b) { return a->layer < b->layer; });
  const Frame frame(data);
  for (const DrawData* d : order) DrawTile(canvas, *d, frame);
  canvas.Text(16, Size - 30,
              "green border: free   letters: objectives   corner badge: blocker   digit: layer", 2,
              {200, 200, 200});
  // A member is not moved out of a local object by a plain return, so the explicit move saves
  // copying the whole pixel buffer.
  return std::move(canvas.pixels);
}

std::vector<std::uint8_t> Thumbnail::EncodePng(const std::vector<std::uint8_t>& rgba) {
  // The pixels must be a Size by Size picture, as Render returns.
  return EncodeRgbaPng(rgba, Size, Size);
}

std::filesystem::path Thumbnail::Draw(const std::filesystem::path& level, TileController& scratch) {
  MapData map = DataUtils::LoadMap(level);
  // Whatever the caller had on the scratch board is lost, and it is handed back cleared. The draw
  // data are values, not pointers to tiles, so they outlast the second Clear.
  scratch.Clear(true);
  InitTiles(scratch, map, int(map.tiles.size()), false, false);
  const std::vector<DrawData> data = GetDrawData(scratch.GetTiles());
  scratch.Clear(true);
  std::filesystem::path out = level;
  // Appends to the full name instead of replacing the extension: 12.bytes becomes 12.bytes.png
  // beside the level.
  out += ".png";
  DataUtils::WriteToFile(out, EncodePng(Render(data)), FileIO::WriteMode::Atomic);  // drawn again at will
  return out;
}

}  // namespace Mahjong
