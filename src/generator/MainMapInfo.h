#pragma once
// One row of the level parameter table, the special-tile records its list cells hold, and the table reader.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/TileTypes.h"
#include "generator/GeneratorTypes.h"

namespace Mahjong {

class SpecialTileService;

struct ObjectiveData {
  ObjectiveType type = ObjectiveType::PandaTile;
  int width = 2;   // in nodes: 2 for a normal tile, 4 for a big one
  int height = 2;  // in nodes
  int maxAmount = 0;
  int currentAmount = 0;  // still to place
  bool isOk = false;      // nothing more of it to place

  ObjectiveData() = default;
  ObjectiveData(ObjectiveType type, int width, int height, int maxAmount);
  void Refresh();
};

struct BlockerData {
  BlockerType type = BlockerType::Hidden;
  int maxAmount = 0;
  int currentAmount = 0;

  BlockerData() = default;
  BlockerData(BlockerType type, int maxAmount);
  void Refresh() { currentAmount = maxAmount; }
};

struct PowerupData {
  PowerupType type = PowerupType::Lightning;
  int maxAmount = 0;
  int currentAmount = 0;

  PowerupData() = default;
  PowerupData(PowerupType type, int maxAmount);
  void Refresh() { currentAmount = maxAmount; }
};

// A list text is "[" entries ";" "]": the first and last characters are dropped whatever they are; an
// objective entry is type_amount_WxH (size in tiles), the others type_amount (a size part is ignored).
// Numbers that do not parse are 0; an entry with too few parts throws std::invalid_argument naming it.
// strict (the parameter table) also wants the brackets and whole numbers that fit, and names what is wrong.
std::vector<ObjectiveData> ParseObjectiveList(std::string_view raw, bool strict = false);
std::vector<BlockerData> ParseBlockerList(std::string_view raw, bool strict = false);
std::vector<PowerupData> ParsePowerupList(std::string_view raw, bool strict = false);

// Lenient cells: an integer (or a decimal number) with white space around, else 0.
int ParseIntCell(std::string_view cell);
float ParseFloatCell(std::string_view cell);

struct MainMapInfo {
  static constexpr int LvIdRowIdx = 0;
  static constexpr int ModeRowIdx = 2;
  static constexpr int ObjectiveRowIdx = 3;
  static constexpr int WidthRowIdx = 6;
  static constexpr int HeightRowIdx = 7;
  static constexpr int LayerRowIdx = 8;
  static constexpr int BlockerRowIdx = 9;
  static constexpr int PowerupRowIdx = 10;
  static constexpr int AmountRowIdx = 11;
  static constexpr int WinRateRowIdx = 12;
  static constexpr int SymmetryRowIdx = 13;
  static constexpr int BaseFillRowIdx = 14;
  static constexpr int OddPriorityRowIdx = 15;
  static constexpr int Star1RowIdx = 16;
  static constexpr int Star2RowIdx = 17;
  static constexpr int Star3RowIdx = 18;
  static constexpr int RewardRowIdx = 19;
  static constexpr int CellCount = 20;

  // Throws std::invalid_argument for fewer than 20 cells, a cell that is not empty and does not parse (a
  // word, a fraction where a whole number belongs, an exponent, a number out of range, a list without its
  // brackets) or a malformed list entry, naming the column and the text. An empty cell is 0.
  MainMapInfo(const std::vector<std::string>& cells, SpecialTileService& specialTileService);
  MainMapInfo() = default;
  // The column's name in messages ("width", "fill", ...).
  static const char* ColumnName(int index);

  int lvId = 0;
  PlayMode mode = PlayMode::Classic;
  std::vector<ObjectiveData> objectiveData;
  int width = 0;
  int height = 0;
  int layer = 0;
  std::vector<BlockerData> blockerData;
  std::vector<PowerupData> powerupData;
  int amount = 0;
  float winRate = 0;
  Symmetry symmetry = Symmetry::None;
  float fillRate = 0;
  int oddPriority = 0;
  int star1 = 0;
  int star2 = 0;
  int star3 = 0;
  int reward = 0;

  int line = 0;  // the table line it came from (1 is the header), for messages
  // Where a batch writes the row's levels, under its own folder: "" straight in it; a batch of several
  // tables gives each table's rows a folder of their own.
  std::string folder;
};

// A table that could not be read whole: the rows before the bad line were read.
struct TableError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the level parameter table into rows (replacing them): the header line is skipped, and so is every
// line whose first cell is empty (onNote hears of each such line that holds anything). On a bad line rows
// keeps what came before it and TableError names the source, the line and the column (counted from 1).
// An empty table, or one whose first line is a level's row instead of the header, is a TableError.
void ReadMapInfoTable(std::string_view text, std::string_view source, SpecialTileService& service,
                      std::vector<MainMapInfo>& rows,
                      const std::function<void(const std::string&)>& onNote = {});
void ReadMapInfoTable(const std::filesystem::path& path, SpecialTileService& service,
                      std::vector<MainMapInfo>& rows,
                      const std::function<void(const std::string&)>& onNote = {});

}  // namespace Mahjong
