#include "generator/MainMapInfo.h"

#include <charconv>
#include <climits>
#include <string>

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
    throw std::invalid_argument(std::string(kind) + " entry \"" + std::string(entry) + "\" has " +
                                std::to_string(parts.size()) + " part(s), needs " + std::to_string(needed));
  return parts;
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

std::vector<ObjectiveData> ParseObjectiveList(std::string_view raw) {
  std::vector<ObjectiveData> list;
  for (std::string_view entry : Entries(raw)) {
    const auto parts = Parts(entry, 3, "objective");
    const auto size = Split(parts[2], DataSplit3);
    if (size.size() < 2)
      throw std::invalid_argument("objective entry \"" + std::string(entry) + "\" has the size \"" +
                                  std::string(parts[2]) + "\", not WxH");
    list.emplace_back(ObjectiveType(ParseIntCell(parts[0])), ParseIntCell(size[0]) * 2,
                      ParseIntCell(size[1]) * 2, ParseIntCell(parts[1]));
  }
  return list;
}

namespace {

// Blocker and power-up lists share one form: "[kind_amount;...]".
template <typename Data, typename Kind>
std::vector<Data> ParseKindList(std::string_view raw, const char* what) {
  std::vector<Data> list;
  for (std::string_view entry : Entries(raw)) {
    const auto parts = Parts(entry, 2, what);
    list.emplace_back(Kind(ParseIntCell(parts[0])), ParseIntCell(parts[1]));
  }
  return list;
}

}  // namespace

std::vector<BlockerData> ParseBlockerList(std::string_view raw) {
  return ParseKindList<BlockerData, BlockerType>(raw, "blocker");
}

std::vector<PowerupData> ParsePowerupList(std::string_view raw) {
  return ParseKindList<PowerupData, PowerupType>(raw, "power-up");
}

MainMapInfo::MainMapInfo(const std::vector<std::string>& cells, SpecialTileService& service) {
  if (int(cells.size()) < CellCount)
    throw std::invalid_argument("the row has " + std::to_string(cells.size()) + " cells, needs " +
                                std::to_string(CellCount));
  auto cell = [&cells](int i) { return std::string_view(cells[size_t(i)]); };
  lvId = ParseIntCell(cell(LvIdRowIdx));
  mode = PlayMode(ParseIntCell(cell(ModeRowIdx)));
  width = ParseIntCell(cell(WidthRowIdx));
  height = ParseIntCell(cell(HeightRowIdx));
  layer = ParseIntCell(cell(LayerRowIdx));
  amount = ParseIntCell(cell(AmountRowIdx));
  winRate = ParseFloatCell(cell(WinRateRowIdx)) / 100;
  symmetry = Symmetry(ParseIntCell(cell(SymmetryRowIdx)));
  fillRate = ParseFloatCell(cell(BaseFillRowIdx)) / 100;
  oddPriority = ParseIntCell(cell(OddPriorityRowIdx));
  star1 = ParseIntCell(cell(Star1RowIdx));
  star2 = ParseIntCell(cell(Star2RowIdx));
  star3 = ParseIntCell(cell(Star3RowIdx));
  reward = ParseIntCell(cell(RewardRowIdx));
  // Each list cell is checked on its own first, so that an error names the cell; Process then cannot fail.
  auto check = [&cell](int index, const char* name, auto parse) {
    try {
      (void)parse(cell(index));
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument("column " + std::to_string(index + 1) + " (" + name + "): " + e.what());
    }
  };
  check(ObjectiveRowIdx, "objectives", ParseObjectiveList);
  check(BlockerRowIdx, "blockers", ParseBlockerList);
  check(PowerupRowIdx, "power-ups", ParsePowerupList);
  service.Process(cell(ObjectiveRowIdx), cell(BlockerRowIdx), cell(PowerupRowIdx));
  objectiveData = service.objectives;
  blockerData = service.blockers;
  powerupData = service.powerups;
}

void ReadMapInfoTable(std::string_view text, std::string_view source, SpecialTileService& service,
                      std::vector<MainMapInfo>& rows) {
  rows.clear();
  const std::vector<std::string_view> lines = Split(text, '\n');
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> cells;
    for (std::string_view c : Split(line, ',')) cells.emplace_back(c);
    if (cells.front().empty()) continue;
    try {
      rows.emplace_back(cells, service);
    } catch (const std::invalid_argument& e) {
      throw TableError(std::string(source) + ": line " + std::to_string(i + 1) + ": " + e.what());
    }
    rows.back().line = int(i + 1);
  }
}

void ReadMapInfoTable(const std::filesystem::path& path, SpecialTileService& service,
                      std::vector<MainMapInfo>& rows) {
  rows.clear();
  const std::vector<std::uint8_t> bytes = DataUtils::LoadFile(path);
  ReadMapInfoTable(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path.string(),
                   service, rows);
}

}  // namespace Mahjong
