#include "generator/MainMapInfo.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "board/Config.h"
#include "data/DataUtils.h"
#include "generator/SpecialTileService.h"

namespace Mahjong {

namespace {

constexpr char DataSplit1 = '_';
constexpr char DataSplit2 = ';';
constexpr char DataSplit3 = 'x';

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string_view Trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// A cell as a message quotes it: at most ExcerptLength characters (a whole UTF-8 sequence each, of at most
// four bytes even in bytes that are no UTF-8), "..." after a cut, so that a runaway cell does not flood the
// terminal.
constexpr size_t ExcerptLength = 40;

std::string Excerpt(std::string_view text) {
  size_t end = 0;
  for (size_t characters = 0; end < text.size() && characters < ExcerptLength; ++characters) {
    ++end;
    for (int more = 0;
         more < 3 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++more)
      ++end;
  }
  return std::string(text.substr(0, end)) + (end < text.size() ? "..." : "");
}

std::string Quoted(std::string_view text) {
  return "\"" + Excerpt(text) + "\"";
}

// The entries between the brackets; none for an empty list.
std::vector<std::string_view> Entries(std::string_view raw) {
  if (raw.size() <= 2) return {};
  const std::string_view inner = raw.substr(1, raw.size() - 2);
  if (Trim(inner).empty()) return {};
  return Split(inner, DataSplit2);
}

std::vector<std::string_view> Parts(std::string_view entry, size_t needed, const char* kind) {
  std::vector<std::string_view> parts = Split(entry, DataSplit1);
  if (parts.size() < needed)
    throw std::invalid_argument(std::string(kind) + " entry " + Quoted(entry) + " has " +
                                std::to_string(parts.size()) + " part(s), needs " + std::to_string(needed));
  return parts;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A whole number as a designer writes it: an optional sign and ASCII digits, white space around.
// Throws std::invalid_argument naming the text; empty is 0.
int StrictInt(std::string_view text) {
  const std::string_view cell = Trim(text);
  if (cell.empty()) return 0;
  std::string_view digits = cell;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit))
    throw std::invalid_argument(Quoted(cell) + " is not a whole number");
  long long value = 0;
  const char* from = cell.front() == '+' ? cell.data() + 1 : cell.data();
  const auto [end, error] = std::from_chars(from, cell.data() + cell.size(), value);
  if (error != std::errc() || end != cell.data() + cell.size() || value < INT_MIN || value > INT_MAX)
    throw std::invalid_argument(Quoted(cell) + " is out of range");
  return int(value);
}

// A decimal number without exponent ("62", "62.5", ".5"); empty is 0.
float StrictDecimal(std::string_view text) {
  const std::string_view cell = Trim(text);
  if (cell.empty()) return 0;
  std::string_view body = cell;
  if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
  const size_t point = body.find('.');
  const bool digitsOnly =
      std::all_of(body.begin(), body.end(), [](char c) { return IsDigit(c) || c == '.'; });
  float value = 0;
  if (body.empty() || body == "." || !digitsOnly ||
      (point != std::string_view::npos && body.find('.', point + 1) != std::string_view::npos) ||
      !DataUtils::ParseInvariantFloat(cell, value))
    throw std::invalid_argument(Quoted(cell) + " is not a number");
  if (!std::isfinite(value)) throw std::invalid_argument(Quoted(cell) + " is out of range");
  return value;
}

// What a value out of its range is told: "is less than 1", "is outside 0 to 3".
std::string OutOfRange(std::string_view text, long long low, long long high) {
  return Quoted(Trim(text)) + (high == INT_MAX
                                   ? " is less than " + std::to_string(low)
                                   : " is outside " + std::to_string(low) + " to " + std::to_string(high));
}

// Strict cells that must also lie in [low, high].
auto IntIn(int low, int high) {
  return [low, high](std::string_view text) {
    const int value = StrictInt(text);
    if (value < low || value > high) throw std::invalid_argument(OutOfRange(text, low, high));
    return value;
  };
}

auto DecimalIn(int low, int high) {
  return [low, high](std::string_view text) {
    const float value = StrictDecimal(text);
    if (value < float(low) || value > float(high)) throw std::invalid_argument(OutOfRange(text, low, high));
    return value;
  };
}

// A number in a list entry: lenient for list texts read from tiles, strict for the table.
int ListNumber(std::string_view text, bool strict) {
  return strict ? StrictInt(text) : ParseIntCell(text);
}

// A size in tiles as nodes, refusing what would not fit an int.
int Nodes(std::string_view text, bool strict) {
  const int tiles = ListNumber(text, strict);
  if (strict && (tiles > INT_MAX / 2 || tiles < INT_MIN / 2))
    throw std::invalid_argument("the size " + Quoted(Trim(text)) + " is out of range");
  return strict ? tiles * 2 : int(unsigned(tiles) * 2u);
}

// A table's list cell is empty or bracketed.
void CheckBrackets(std::string_view raw, bool strict) {
  if (!strict) return;
  const std::string_view cell = Trim(raw);
  if (!cell.empty() && (cell.front() != '[' || cell.back() != ']' || cell.size() < 2))
    throw std::invalid_argument(Quoted(cell) + " is not a list in brackets, like [0_4_1x1]");
}

}  // namespace

ObjectiveData::ObjectiveData(ObjectiveType t, int w, int h, int amount)
    : type(t), width(w), height(h), maxAmount(amount) {
  Refresh();
}

void ObjectiveData::Refresh() {
  currentAmount = maxAmount;
  isOk = false;
}

BlockerData::BlockerData(BlockerType t, int amount) : type(t), maxAmount(amount), currentAmount(amount) {}

PowerupData::PowerupData(PowerupType t, int amount) : type(t), maxAmount(amount), currentAmount(amount) {}

int ParseIntCell(std::string_view cell) {
  cell = Trim(cell);
  if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (error != std::errc() || end != cell.data() + cell.size() || cell.empty()) return 0;
  if (value < INT_MIN || value > INT_MAX) return 0;
  return int(value);
}

float ParseFloatCell(std::string_view cell) {
  float value = 0;
  return DataUtils::ParseInvariantFloat(cell, value) ? value : 0.0f;
}

std::vector<ObjectiveData> ParseObjectiveList(std::string_view raw, bool strict) {
  CheckBrackets(raw, strict);
  std::vector<ObjectiveData> list;
  for (std::string_view entry : Entries(strict ? Trim(raw) : raw)) {
    const auto parts = Parts(entry, 3, "objective");
    const auto size = Split(parts[2], DataSplit3);
    if (size.size() < 2)
      throw std::invalid_argument("objective entry " + Quoted(entry) + " has the size " + Quoted(parts[2]) +
                                  ", not WxH");
    list.emplace_back(ObjectiveType(ListNumber(parts[0], strict)), Nodes(size[0], strict),
                      Nodes(size[1], strict), ListNumber(parts[1], strict));
    if (!strict) continue;
    const ObjectiveData& o = list.back();
    if (int(o.type) < 0 || int(o.type) >= int(ObjectiveType::FenceTile))
      throw std::invalid_argument("objective entry " + Quoted(entry) + ": the kind " +
                                  OutOfRange(parts[0], 0, 8));
    if (o.maxAmount < 0)
      throw std::invalid_argument("objective entry " + Quoted(entry) + ": the amount " +
                                  OutOfRange(parts[1], 0, INT_MAX));
    // Tiles come in two sizes, and an objective is one tile.
    const bool normal = o.width == Config::NormalSize && o.height == Config::NormalSize;
    const bool big = o.width == Config::BigSize && o.height == Config::BigSize;
    if (!normal && !big)
      throw std::invalid_argument("objective entry " + Quoted(entry) + " has the size " +
                                  Quoted(Trim(parts[2])) + ": an objective is 1x1 or 2x2");
  }
  return list;
}

namespace {

// Blocker and power-up lists share one form: "[kind_amount;...]".
template <typename Data, typename Kind>
std::vector<Data> ParseKindList(std::string_view raw, const char* what, int lastKind, bool strict) {
  CheckBrackets(raw, strict);
  std::vector<Data> list;
  for (std::string_view entry : Entries(strict ? Trim(raw) : raw)) {
    const auto parts = Parts(entry, 2, what);
    list.emplace_back(Kind(ListNumber(parts[0], strict)), ListNumber(parts[1], strict));
    if (!strict) continue;
    const auto at = std::string(what) + " entry " + Quoted(entry);
    if (int(list.back().type) < 0 || int(list.back().type) > lastKind)
      throw std::invalid_argument(at + ": the kind " + OutOfRange(parts[0], 0, lastKind));
    if (list.back().maxAmount < 0)
      throw std::invalid_argument(at + ": the amount " + OutOfRange(parts[1], 0, INT_MAX));
  }
  return list;
}

// The amounts of a list, refusing a total that would not fit the budget's counters.
template <typename Data>
void CheckTotal(const std::vector<Data>& list) {
  long long total = 0;
  for (const Data& d : list) total += d.maxAmount;
  if (total > INT_MAX || total < INT_MIN)
    throw std::invalid_argument("the amounts add up to " + std::to_string(total) + ", out of range");
}

}  // namespace

std::vector<BlockerData> ParseBlockerList(std::string_view raw, bool strict) {
  return ParseKindList<BlockerData, BlockerType>(raw, "blocker", BlockerTypeMax, strict);
}

std::vector<PowerupData> ParsePowerupList(std::string_view raw, bool strict) {
  return ParseKindList<PowerupData, PowerupType>(raw, "power-up", PowerupTypeMax, strict);
}

const char* MainMapInfo::ColumnName(int index) {
  static constexpr const char* names[CellCount] = {
      "level id", "name",         "mode",     "objectives", "note",   "note",     "width",
      "height",   "layers",       "blockers", "power-ups",  "amount", "win rate", "symmetry",
      "fill",     "odd priority", "star 1",   "star 2",     "star 3", "reward"};
  return index >= 0 && index < CellCount ? names[index] : "extra";
}

MainMapInfo::MainMapInfo(const std::vector<std::string>& cells, SpecialTileService& service) {
  if (int(cells.size()) < CellCount)
    throw std::invalid_argument("the row has " + std::to_string(cells.size()) + " cells, needs " +
                                std::to_string(CellCount));
  auto cell = [&cells](int i) { return std::string_view(cells[size_t(i)]); };
  // Every cell is read strictly, so that a typing slip is named with its column instead of becoming 0.
  auto read = [&cell](int index, auto parse) {
    try {
      return parse(cell(index));
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument("column " + std::to_string(index + 1) + " (" + ColumnName(index) +
                                  "): " + e.what());
    }
  };
  // A cell past the last column is a slip (a comma too many, a shifted row), not something to drop.
  for (size_t i = CellCount; i < cells.size(); ++i)
    if (!Trim(cells[i]).empty())
      throw std::invalid_argument("column " + std::to_string(i + 1) + ": " + Quoted(Trim(cells[i])) +
                                  " is past the last of the " + std::to_string(CellCount) + " columns");
  lvId = read(LvIdRowIdx, IntIn(1, INT_MAX));  // names a folder and the files in it
  mode = PlayMode(read(ModeRowIdx, IntIn(0, 1)));
  width = read(WidthRowIdx, StrictInt);
  height = read(HeightRowIdx, StrictInt);
  layer = read(LayerRowIdx, StrictInt);
  amount = read(AmountRowIdx, StrictInt);
  winRate = read(WinRateRowIdx, DecimalIn(0, 100)) / 100;
  symmetry = Symmetry(read(SymmetryRowIdx, IntIn(0, 3)));
  fillRate = read(BaseFillRowIdx, DecimalIn(0, 100)) / 100;
  oddPriority = read(OddPriorityRowIdx, IntIn(0, 3));
  star1 = read(Star1RowIdx, IntIn(0, INT_MAX));
  star2 = read(Star2RowIdx, IntIn(0, INT_MAX));
  star3 = read(Star3RowIdx, IntIn(0, INT_MAX));
  reward = read(RewardRowIdx, StrictInt);
  // The list cells are checked strictly first; Process, which reads them as the tool does, then cannot fail.
  read(ObjectiveRowIdx, [](std::string_view raw) {
    CheckTotal(ParseObjectiveList(raw, true));
    return 0;
  });
  read(BlockerRowIdx, [](std::string_view raw) {
    CheckTotal(ParseBlockerList(raw, true));
    return 0;
  });
  read(PowerupRowIdx, [](std::string_view raw) {
    CheckTotal(ParsePowerupList(raw, true));
    return 0;
  });
  service.Process(cell(ObjectiveRowIdx), cell(BlockerRowIdx), cell(PowerupRowIdx));
  objectiveData = service.objectives;
  blockerData = service.blockers;
  powerupData = service.powerups;
}

void ReadMapInfoTable(std::string_view text, std::string_view source, SpecialTileService& service,
                      std::vector<MainMapInfo>& rows, const std::function<void(const std::string&)>& onNote) {
  rows.clear();
  const std::string where(source);
  if (Trim(text).empty())
    throw TableError(where + ": the table is empty: it needs a header line and a row per level");
  const std::vector<std::string_view> lines = Split(text, '\n');
  // A table whose first line is a level already lost that level to the header's place.
  const std::string_view first = Trim(Split(lines[0], ',')[0]);
  if (!first.empty() && std::all_of(first.begin(), first.end(), IsDigit))
    throw TableError(where + ": line 1 is a row of level " + Excerpt(first) +
                     ", but the first line must be the header (the column names)");
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string at = where + ": line " + std::to_string(i + 1) + ": ";
    std::vector<std::string> cells;
    for (std::string_view c : Split(line, ',')) cells.emplace_back(c);
    if (Trim(cells.front()).empty()) {
      if (onNote && !Trim(line).empty() &&
          std::any_of(cells.begin(), cells.end(), [](const std::string& c) { return !Trim(c).empty(); }))
        onNote(at + "no level id in column 1: the row is skipped");
      continue;
    }
    for (size_t c = 0; c < cells.size(); ++c)
      if (!Trim(cells[c]).empty() && Trim(cells[c]).front() == '"')
        throw TableError(at + "column " + std::to_string(c + 1) + " (" + MainMapInfo::ColumnName(int(c)) +
                         "): " + Quoted(cells[c]) +
                         " starts a quoted cell; cells are not quoted and hold no commas");
    try {
      rows.emplace_back(cells, service);
    } catch (const std::invalid_argument& e) {
      throw TableError(at + e.what());
    }
    rows.back().line = int(i + 1);
  }
}

void ReadMapInfoTable(const std::filesystem::path& path, SpecialTileService& service,
                      std::vector<MainMapInfo>& rows, const std::function<void(const std::string&)>& onNote) {
  rows.clear();
  const std::vector<std::uint8_t> bytes = DataUtils::LoadFile(path);
  ReadMapInfoTable(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path.string(),
                   service, rows, onNote);
}

}  // namespace Mahjong
