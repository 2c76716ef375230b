/*
 * Turns a game in progress into one line of JSON and back, and finds the file it belongs in.
 * Writing appends the place, clock, started flag and undo stack to the level's own JSON object.
 * Reading parses that line again, and for a save without a place it takes the undo stack from a
 * second file and the clock from the preferences. Pack levels share one file while each daily day
 * has its own, so the place decides the path before anything is read or written. A save that can't
 * be read is logged and gives no state, so the level starts fresh.
 */
#include "game/SavedGame.h"

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "data/DataUtils.h"
#include "engine/Preferences.h"
#include "engine/core/DataFolder.h"
#include "engine/core/JsonFields.h"

namespace Mahjong {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Ticks of 100 nanoseconds: 86,400 seconds times 10,000,000.
constexpr std::int64_t TicksPerDay = 864'000'000'000;
// Day 0 of a place is 0001-01-01, while chrono counts from 1970-01-01. Name subtracts this offset
// and PlaceFrom adds it, so 1970-01-02 is day 719,163 in both directions.
constexpr std::int64_t DaysFrom0001To1970 = 719'162;
// Path builds the daily file names with this prefix and RemoveDailiesBefore finds them by it, so
// both must keep using the same text.
constexpr std::string_view DailyPrefix = "dailygame-";
// The biggest board with a full undo stack is a few hundred kilobytes.
constexpr std::uintmax_t ReadLimit = 8u << 20;

// The save is the first line alone, so the JSON written must contain no line break. A carriage
// return before the break is dropped too, and an empty file gives an empty string, which then
// fails to parse as JSON.
std::string FirstLine(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = DataUtils::LoadFile(path, ReadLimit);
  std::string text(bytes.begin(), bytes.end());
  if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

}  // namespace

fs::path SavedGame::LocalDataPathCurrentGame() {
  return DataFolder::File("currentgame");
}

fs::path SavedGame::LocalDataPathCurrentGameUndoData() {
  return DataFolder::File("currentgameundodata");
}

namespace {

// The entries most recent first, their tiles in the level description's JSON form, so that the save,
// the undo file and the level share one writer and one reader with its checks.
void AppendUndo(std::string& out, const UndoDataStack& stack) {
  out += '[';
  // The newest entry sits at the back of the stack, so walking it in reverse puts that entry first
  // in the file. UndoFrom reverses the order again.
  for (auto it = stack.data.rbegin(); it != stack.data.rend(); ++it) {
    if (it != stack.data.rbegin()) out += ',';
    out += "{\"data\":";
    MapData::AppendTiles(it->data, out);
    out += ",\"replace\":";
    // An entry without a replacement is written as null. The reader treats null and a missing
    // member alike.
    if (it->replace)
      MapData::AppendTiles(*it->replace, out);
    else
      out += "null";
    out += '}';
  }
  out += ']';
}

// A missing or null list is an empty stack, but a malformed one throws with the index of the bad
// entry, so a stack is never restored in part.
UndoDataStack UndoFrom(const Json* list, const std::string& where) {
  UndoDataStack stack;
  if (!list || list->is_null()) return stack;
  if (!list->is_array()) throw std::runtime_error(where + ": \"data\" is not an array");
  // The file lists the most recent entry first; the stack keeps it last.
  for (size_t i = list->size(); i-- > 0;) {
    const Json& e = (*list)[i];
    const std::string entry = where + ": entry " + std::to_string(i);
    if (!e.is_object()) throw std::runtime_error(entry + " is not a JSON object");
    UndoData data;
    const auto tiles = e.find("data");
    if (tiles == e.end() || !tiles->is_array() || tiles->empty() || tiles->size() > 2)
      throw std::runtime_error(entry + ": \"data\" must hold one or two tiles");
    data.data = MapData::TilesFromJson(*tiles, entry);
    if (const auto r = e.find("replace"); r != e.end() && !r->is_null()) {
      // The size is checked before the conversion because the pair is indexed directly below.
      if (!r->is_array() || r->size() != 2)
        throw std::runtime_error(entry + ": \"replace\" must hold two tiles");
      const auto pair = MapData::TilesFromJson(*r, entry);
      data.replace = std::array<TileData, 2>{pair[0], pair[1]};
    }
    stack.Push(std::move(data));
  }
  return stack;
}

}  // namespace

UndoDataStack SavedGame::UndoFromJson(std::string_view text, std::string_view source) {
  // With exceptions turned off the parser returns a discarded value on bad text, so the error
  // thrown below can name the source.
  const Json j = Json::parse(text, nullptr, false);
  const std::string where(source);
  if (j.is_discarded() || !j.is_object()) throw std::runtime_error(where + ": not a JSON object");
  const auto list = j.find("data");
  return UndoFrom(list == j.end() ? nullptr : &*list, where);
}

std::string SavedGame::UndoToJson(const UndoDataStack& stack) {
  std::string out = "{\"data\":";
  AppendUndo(out, stack);
  out += '}';
  return out;
}

// Division drops the time of day, so every moment of one day gives the same place and the same
// file. Negative ticks count as day 0.
SavePlace SavePlace::Daily(std::int64_t ticks) {
  return {true, 0, 0, ticks >= 0 ? ticks / TicksPerDay : 0};
}

// Path and ToJson cut the first six characters, "daily ", off a daily name to get the bare date.
// Changing that word means changing both cuts.
std::string SavePlace::Name() const {
  if (!isDaily) return std::to_string(packId) + "-" + std::to_string(mapId);
  using namespace std::chrono;
  const year_month_day date{sys_days{days{day - DaysFrom0001To1970}}};
  char text[32];
  std::snprintf(text, sizeof text, "daily %04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                unsigned(date.day()));
  return text;
}

// Pack and level play no part in the path: saving one pack level replaces the save of another.
fs::path SavePlace::Path() const {
  if (!isDaily) return SavedGame::LocalDataPathCurrentGame();
  return DataFolder::File(std::string(DailyPrefix) + Name().substr(6));
}

std::string SavedGame::ToJson(const SavePlace& place, const MapData& board, const UndoDataStack& undo,
                              float time, bool started) {
  std::string out = board.ToJson();
  // The board's JSON must end in its closing brace and hold at least one member, since what
  // follows starts with a comma.
  out.pop_back();  // the closing brace: the members of the save follow the level's
  if (place.isDaily)
    fmt::format_to(std::back_inserter(out), ",\"place\":{{\"daily\":\"{}\"}}", place.Name().substr(6));
  else
    fmt::format_to(std::back_inserter(out), ",\"place\":{{\"pack\":{},\"level\":{}}}", place.packId,
                   place.mapId);
  // JSON has no infinity or NaN, so a clock that isn't finite is saved as 0 to keep the line
  // readable.
  fmt::format_to(std::back_inserter(out),
                 ",\"time\":{},\"started\":{},\"undo\":", std::isfinite(time) ? double(time) : 0.0, started);
  AppendUndo(out, undo);
  out += '}';
  return out;
}

void SavedGame::Write(const SavePlace& place, const MapData& board, const UndoDataStack& undo, float time,
                      bool started) {
  std::error_code error;
  // An error here is ignored because the folder usually exists already.
  fs::create_directories(DataFolder::Path(), error);
  DataUtils::SaveFile(place.Path(), ToJson(place, board, undo, time, started) + "\n");
}

// Looks at the pack levels' file only, not at the daily ones. The status is that of the entry
// itself, so a link counts even if its target is gone.
bool SavedGame::Exists() {
  std::error_code error;
  return fs::exists(fs::symlink_status(LocalDataPathCurrentGame(), error));
}

namespace {

const JsonFields::Table<SavePlace>& PackPlaceFields() {
  static const JsonFields::Table<SavePlace> table{
      {"pack", JsonFields::Member<&SavePlace::packId>, std::nullopt, JsonFields::Required},
      {"level", JsonFields::Member<&SavePlace::mapId>, std::nullopt, JsonFields::Required},
  };
  return table;
}

// A "daily" member decides the kind of place, and pack and level are then not read. Without it
// both numbers are required.
SavePlace PlaceFrom(const Json& j, const std::string& where) {
  const std::string at = where + ": \"place\": ";
  JsonFields::RequireObject(j, at);
  if (const auto daily = j.find("daily"); daily != j.end()) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (!daily->is_string()) JsonFields::Refuse(at, "daily", "is not a string", &*daily);
    // Three numbers must be found; text after them is not looked at.
    if (std::sscanf(daily->get<std::string>().c_str(), "%d-%u-%u", &y, &m, &d) != 3)
      JsonFields::Refuse(at, "daily", "names no day", &*daily);
    using namespace std::chrono;
    // A date can parse and still not exist: 2023-02-30 passes the scan and is refused here.
    const year_month_day date{year{y}, month{m}, std::chrono::day{d}};
    if (!date.ok()) JsonFields::Refuse(at, "daily", "names no real day", &*daily);
    SavePlace place;
    place.isDaily = true;
    place.day = sys_days{date}.time_since_epoch().count() + DaysFrom0001To1970;
    return place;
  }
  SavePlace place;
  PackPlaceFields().Read(j, place, at);
  return place;
}

// The save in one file; none without the file. Damage is an error.
std::optional<SavedState> ReadFile(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(path, error))) return std::nullopt;
  const std::string line = FirstLine(path);
  const Json j = Json::parse(line, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error(path.string() + ": not valid JSON");
  SavedState state;
  state.board = MapData::FromObject(j, path.string());
  const auto place = j.find("place");
  if (place == j.end()) return state;  // an earlier version's: the board alone
  state.place = PlaceFrom(*place, path.string());
  if (const auto time = j.find("time"); time != j.end()) {
    float seconds = 0;
    JsonFields::Assign(JsonFields::SlotOf(&seconds), *time, std::nullopt, 0, path.string() + ": ", "time");
    state.time = seconds;
  }
  if (const auto started = j.find("started"); started != j.end() && started->is_boolean())
    state.started = started->get<bool>();
  const auto undo = j.find("undo");
  *state.undo = UndoFrom(undo == j.end() ? nullptr : &*undo, path.string() + ": undo");
  return state;
}

}  // namespace

// The place in the result is the one stored in the file. For pack levels it may name a different
// level from the one asked for, and nothing here compares them.
std::optional<SavedState> SavedGame::Read(const SavePlace& place) {
  const fs::path path = place.Path();
  try {
    std::optional<SavedState> state = ReadFile(path);
    if (!state && place.isDaily) {
      // An earlier version kept a daily day's game in "currentgame" too.
      state = ReadFile(LocalDataPathCurrentGame());
      // A save that names its place was written in the newer form, where a daily game has its own
      // file, so this one isn't the day's game.
      if (state && state->place) return std::nullopt;
    }
    // Without a place the file held the board alone. A game counts as started if its undo stack
    // has at least one entry.
    if (state && !state->place) {
      state->undo = ReadUndo();
      if (Preferences::HasKey(CurrentGameTimeKey)) state->time = Preferences::GetFloat(CurrentGameTimeKey);
      state->started = !state->undo->Empty();
    }
    return state;
  } catch (const std::exception& e) {
    // Setting the file aside can itself fail, so it has its own try and the caller gets an empty
    // result either way.
    try {
      const fs::path aside = DataUtils::KeepAside(path);
      spdlog::error("saved game unreadable ({}); kept as {}, the level starts fresh", e.what(),
                    aside.string());
    } catch (const std::exception& moved) {
      spdlog::error("saved game unreadable ({}); the level starts fresh ({})", e.what(), moved.what());
    }
    // An earlier version's undo stack belongs to that board.
    std::error_code error;
    if (!place.isDaily && fs::exists(fs::symlink_status(LocalDataPathCurrentGameUndoData(), error))) try {
        DataUtils::KeepAside(LocalDataPathCurrentGameUndoData());
      } catch (const std::exception&) {
      }
    return std::nullopt;
  }
}

// Never fails the caller: if the file can't be moved, the warning carries that error instead of
// the new name.
void SavedGame::KeepAside(const SavePlace& place, std::string_view why) {
  try {
    spdlog::warn("saved game {}: {}; kept as {}", place.Path().filename().string(), why,
                 DataUtils::KeepAside(place.Path()).string());
  } catch (const std::exception& e) {
    spdlog::warn("saved game {}: {} ({})", place.Path().filename().string(), why, e.what());
  }
}

// The first day itself is kept; only strictly earlier days go. The count includes just the files
// actually removed.
int SavedGame::RemoveDailiesBefore(std::int64_t firstDay) {
  int removed = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(DataFolder::Path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(DailyPrefix, 0) != 0) continue;
    try {
      Json place;
      // The rest of the file name is wrapped as a JSON place so that PlaceFrom applies its date
      // checks. A name that is no date throws and the file stays.
      place["daily"] = name.substr(DailyPrefix.size());
      if (PlaceFrom(place, name).day < firstDay && fs::remove(entry.path(), error)) ++removed;
    } catch (const std::exception&) {
      // Not one of ours.
    }
  }
  return removed;
}

std::optional<MapData> SavedGame::ReadBoard() {
  // The numbers don't matter, since all pack places lead to the same file.
  auto state = Read(SavePlace::Pack(0, 0));
  if (!state) return std::nullopt;
  return std::move(state->board);
}

// Never returns null: a missing or unreadable file gives an empty stack, so the board can still be
// resumed.
std::shared_ptr<UndoDataStack> SavedGame::ReadUndo() {
  auto stack = std::make_shared<UndoDataStack>();
  const fs::path path = LocalDataPathCurrentGameUndoData();
  std::error_code error;
  if (!fs::exists(path, error)) return stack;
  try {
    *stack = UndoFromJson(FirstLine(path), path.string());
  } catch (const std::exception& e) {
    try {
      const fs::path aside = DataUtils::KeepAside(path);
      spdlog::error("saved undo stack unreadable ({}); kept as {}, resuming without it", e.what(),
                    aside.string());
    } catch (const std::exception& moved) {
      spdlog::error("saved undo stack unreadable ({}; {}), resuming without it", e.what(), moved.what());
    }
    stack->Clear();
  }
  return stack;
}

float SavedGame::ReadTime(float fallback) {
  return Preferences::HasKey(CurrentGameTimeKey) ? Preferences::GetFloat(CurrentGameTimeKey, fallback)
                                                 : fallback;
}

// Rounds up, so 0.5 seconds left still shows 00:01 and 61.2 shows 01:02. The small subtraction
// keeps a value a hair above a whole second, such as 59.00005, at 00:59. Zero, negative and NaN
// give 00:00, and minutes run past 59: 3600 is 60:00.
std::string ClockText(float seconds) {
  const long total = seconds > 0 ? long(std::ceil(seconds - 1e-4f)) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld", total / 60, total % 60);
  return text;
}

}  // namespace Mahjong
