#pragma once
// Thumbnails of level files: one DrawData per tile, painted on the CPU into a 1024 × 1024 PNG beside the
// level file. Lower layers are darker, free tiles have a green border, objectives carry a letter in a disc
// and blockers a symbol in a corner badge.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "board/FixedList.h"

namespace Mahjong {

class Tile;
class TileController;

struct DrawData {
  float x;              // (gridX + (width - 2) / 2 + 0.5) × 0.5, integer division inside
  float y;              // likewise with gridY and height
  float layer;          // gridL + 1
  float size;           // width / 2
  float isBlock;        // 0 blocked, 1 free
  float objectiveType;  // objective + 1, 0 for none
  float blockerType;    // blocker, -1 for none
};

struct Thumbnail {
  static constexpr int Size = 1024;

  static DrawData GetDrawData(const Tile& tile);
  static std::vector<DrawData> GetDrawData(const FixedList<Tile*>& tiles);
  // RGBA rows from the top, Size × Size.
  static std::vector<std::uint8_t> Render(std::span<const DrawData> data);
  static std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgba);
  // Loads the level, builds it on scratch (which is left empty) to learn which tiles are free, and writes
  // the thumbnail at the level's path followed by ".png"; returns that path. Errors name the file.
  static std::filesystem::path Draw(const std::filesystem::path& level, TileController& scratch);
};

}  // namespace Mahjong
