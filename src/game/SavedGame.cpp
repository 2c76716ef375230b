#include "game/SavedGame.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "data/DataUtils.h"
#include "engine/Preferences.h"
#include "engine/core/DataFolder.h"

namespace Mahjong {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Tiles in the level description's JSON form, so both files share one reader and its checks.
Json TilesJson(const std::vector<TileData>& tiles) {
  MapData holder;
  holder.tiles = tiles;
  return Json::parse(holder.ToJson())["tiles"];
}

std::vector<TileData> TilesFrom(const Json& list, std::string_view source) {
  Json holder = Json::object();
  holder["tiles"] = list;
  return MapData::FromJson(holder.dump(), source, BoardCheck::None).tiles;
}

std::string FirstLine(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = DataUtils::LoadFile(path);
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

std::string SavedGame::UndoToJson(const UndoDataStack& stack) {
  Json entries = Json::array();
  for (auto it = stack.data.rbegin(); it != stack.data.rend(); ++it) {
    Json entry;
    entry["data"] = TilesJson(it->data);
    if (it->replace)
      entry["replace"] = TilesJson({(*it->replace)[0], (*it->replace)[1]});
    else
      entry["replace"] = nullptr;
    entries.push_back(std::move(entry));
  }
  Json j;
  j["data"] = std::move(entries);
  return j.dump();
}

UndoDataStack SavedGame::UndoFromJson(std::string_view text, std::string_view source) {
  const Json j = Json::parse(text, nullptr, false);
  const std::string where(source);
  if (j.is_discarded() || !j.is_object()) throw std::runtime_error(where + ": not a JSON object");
  UndoDataStack stack;
  const auto list = j.find("data");
  if (list == j.end() || list->is_null()) return stack;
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
    data.data = TilesFrom(*tiles, entry);
    if (const auto r = e.find("replace"); r != e.end() && !r->is_null()) {
      if (!r->is_array() || r->size() != 2)
        throw std::runtime_error(entry + ": \"replace\" must hold two tiles");
      const auto pair = TilesFrom(*r, entry);
      data.replace = std::array<TileData, 2>{pair[0], pair[1]};
    }
    stack.Push(std::move(data));
  }
  return stack;
}

void SavedGame::Write(const MapData& board, const UndoDataStack& undo, float currentScore) {
  fs::create_directories(DataFolder::Path());
  DataUtils::SaveFile(LocalDataPathCurrentGame(), board.ToJson() + "\n");
  Preferences::SetFloat(CurrentGameTimeKey, currentScore);
  DataUtils::SaveFile(LocalDataPathCurrentGameUndoData(), UndoToJson(undo) + "\n");
}

bool SavedGame::Exists() {
  std::error_code error;
  return fs::exists(LocalDataPathCurrentGame(), error);
}

std::optional<MapData> SavedGame::ReadBoard() {
  const fs::path path = LocalDataPathCurrentGame();
  if (!Exists()) return std::nullopt;
  try {
    return MapData::FromJson(FirstLine(path), path.string());
  } catch (const std::exception& e) {
    const fs::path aside = DataUtils::KeepAside(path);
    spdlog::error("saved game unreadable ({}); kept as {}, the level starts fresh", e.what(), aside.string());
    // Its undo stack belongs to that board.
    std::error_code error;
    if (fs::exists(LocalDataPathCurrentGameUndoData(), error))
      DataUtils::KeepAside(LocalDataPathCurrentGameUndoData());
    return std::nullopt;
  }
}

std::shared_ptr<UndoDataStack> SavedGame::ReadUndo() {
  auto stack = std::make_shared<UndoDataStack>();
  const fs::path path = LocalDataPathCurrentGameUndoData();
  std::error_code error;
  if (!fs::exists(path, error)) return stack;
  try {
    *stack = UndoFromJson(FirstLine(path), path.string());
  } catch (const std::exception& e) {
    const fs::path aside = DataUtils::KeepAside(path);
    spdlog::error("saved undo stack unreadable ({}); kept as {}, resuming without it", e.what(),
                  aside.string());
    stack->Clear();
  }
  return stack;
}

float SavedGame::ReadTime(float fallback) {
  return Preferences::HasKey(CurrentGameTimeKey) ? Preferences::GetFloat(CurrentGameTimeKey, fallback)
                                                 : fallback;
}

std::string ClockText(float seconds) {
  const long total = seconds > 0 ? long(std::ceil(seconds - 1e-4f)) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld", total / 60, total % 60);
  return text;
}

}  // namespace Mahjong
