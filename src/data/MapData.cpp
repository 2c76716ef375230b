#include "data/MapData.h"

#include <array>
#include <climits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "board/Config.h"
#include "board/TileController.h"
#include "board/TileFit.h"

namespace Mahjong {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(std::string_view source, const std::string& what) {
  throw std::runtime_error(std::string(source) + ": " + what);
}

// A present key must hold a value of the field's kind; an absent one leaves the field alone.
void ReadInt(const Json& object, const char* key, int& field, std::string_view source,
             const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (!it->is_number_integer()) Fail(source, where + "\"" + key + "\" is not a whole number");
  // A value past 32 bits must not wrap into something that looks valid.
  if (it->is_number_unsigned() ? it->get<unsigned long long>() > unsigned(INT_MAX)
                               : (it->get<long long>() < INT_MIN || it->get<long long>() > INT_MAX))
    Fail(source, where + "\"" + key + "\" is out of range");
  field = it->get<int>();
}

template <typename E>
void ReadEnum(const Json& object, const char* key, E& field, std::string_view source,
              const std::string& where) {
  int value = int(field);
  ReadInt(object, key, value, source, where);
  field = E(value);
}

void ReadBool(const Json& object, const char* key, bool& field, std::string_view source,
              const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (!it->is_boolean()) Fail(source, where + "\"" + key + "\" is not true or false");
  field = it->get<bool>();
}

std::string TileName(size_t i, const TileData& t) {
  return "tile " + std::to_string(i) + " (" + t.Log() + ")";
}

}  // namespace

std::string MapData::ToJson() const {
  Json j;
  j["moveLimit"] = moveLimit;
  j["timeLimit"] = timeLimit;
  j["reward"] = reward;
  j["mapId"] = mapId;
  j["star1"] = star1;
  j["star2"] = star2;
  j["star3"] = star3;
  j["fenceDir"] = int(fenceDir);
  j["playMode"] = int(playMode);
  Json list = Json::array();
  for (const TileData& t : tiles) {
    Json o;
    o["width"] = t.width;
    o["height"] = t.height;
    o["gridX"] = t.gridX;
    o["gridY"] = t.gridY;
    o["gridL"] = t.gridL;
    o["type"] = t.type;
    o["unblockFlag"] = t.unblockFlag;
    o["objectiveType"] = int(t.objectiveType);
    o["blockerType"] = int(t.blockerType);
    o["powerupType"] = int(t.powerupType);
    o["isUp"] = t.isUp;
    list.push_back(std::move(o));
  }
  j["tiles"] = std::move(list);
  return j.dump();
}

MapData MapData::FromJson(std::string_view text, std::string_view source, BoardCheck check) {
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) Fail(source, "not valid JSON");
  if (!j.is_object()) Fail(source, "not a JSON object");
  MapData map;
  const std::string top;
  ReadInt(j, "moveLimit", map.moveLimit, source, top);
  ReadInt(j, "timeLimit", map.timeLimit, source, top);
  ReadInt(j, "reward", map.reward, source, top);
  ReadInt(j, "mapId", map.mapId, source, top);
  ReadInt(j, "star1", map.star1, source, top);
  ReadInt(j, "star2", map.star2, source, top);
  ReadInt(j, "star3", map.star3, source, top);
  ReadEnum(j, "fenceDir", map.fenceDir, source, top);
  ReadEnum(j, "playMode", map.playMode, source, top);
  if (const auto it = j.find("tiles"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) Fail(source, "\"tiles\" is not an array");
    map.tiles.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& o = (*it)[i];
      const std::string where = "tile " + std::to_string(i) + ": ";
      if (!o.is_object()) Fail(source, where + "not a JSON object");
      TileData t;
      ReadInt(o, "width", t.width, source, where);
      ReadInt(o, "height", t.height, source, where);
      ReadInt(o, "gridX", t.gridX, source, where);
      ReadInt(o, "gridY", t.gridY, source, where);
      ReadInt(o, "gridL", t.gridL, source, where);
      ReadInt(o, "type", t.type, source, where);
      ReadInt(o, "unblockFlag", t.unblockFlag, source, where);
      ReadEnum(o, "objectiveType", t.objectiveType, source, where);
      ReadEnum(o, "blockerType", t.blockerType, source, where);
      ReadEnum(o, "powerupType", t.powerupType, source, where);
      ReadBool(o, "isUp", t.isUp, source, where);
      map.tiles.push_back(t);
    }
  }
  if (check == BoardCheck::Play) map.CheckBoard(source);
  return map;
}

void MapData::CheckBoard(std::string_view source) const {
  if (int(fenceDir) < 0 || int(fenceDir) > 3)
    Fail(source, "unknown fence side " + std::to_string(int(fenceDir)));
  if (int(playMode) < 0 || int(playMode) > 1)
    Fail(source, "unknown play mode " + std::to_string(int(playMode)));

  // Which tile covers each node and layer of the board of play; -1 where none.
  std::array<int, Config::MaxTiles> cover;
  cover.fill(-1);
  for (size_t i = 0; i < tiles.size(); ++i) {
    const TileData& t = tiles[i];
    const int layers = LayersOf(t.objectiveType);
    const auto bad = [&](const std::string& problem) { Fail(source, TileName(i, t) + " " + problem); };
    switch (CheckTileFits(t.gridX, t.gridY, t.gridL, t.width, t.height, layers, Config::MaxWidth,
                          Config::MaxHeight, Config::MaxLayer)) {
      case TileMisfit::None:
        break;
      case TileMisfit::Size:
        bad("has a size other than 2 or 4 nodes (" + std::to_string(t.width) + "x" +
            std::to_string(t.height) + ")");
        break;
      case TileMisfit::Nodes:
        bad("lies outside the board of 20 x 22 nodes");
        break;
      case TileMisfit::Layers:
        bad("lies outside layers 0 to 5");
        break;
    }
    if (int(t.objectiveType) < ObjectiveTypeMin || int(t.objectiveType) > ObjectiveTypeMax)
      bad("has an unknown objective " + std::to_string(int(t.objectiveType)));
    if (int(t.blockerType) < BlockerTypeMin || int(t.blockerType) > BlockerTypeMax)
      bad("has an unknown blocker " + std::to_string(int(t.blockerType)));
    if (int(t.powerupType) < PowerupTypeMin || int(t.powerupType) > PowerupTypeMax)
      bad("has an unknown power-up " + std::to_string(int(t.powerupType)));
    for (int l = t.gridL; l < t.gridL + layers; ++l)
      for (int y = t.gridY; y < t.gridY + t.height; ++y)
        for (int x = t.gridX; x < t.gridX + t.width; ++x) {
          int& slot = cover[size_t((l * Config::MaxHeight + y) * Config::MaxWidth + x)];
          if (slot >= 0) bad("lies on tile " + std::to_string(slot) + " (" + tiles[size_t(slot)].Log() + ")");
          slot = int(i);
        }
  }
}

void InitTiles(TileController& tileController, const MapData& mapData, int length, bool canUseViewTile,
               bool usingUndo) {
  if (length < 0 || length > int(mapData.tiles.size()))
    throw std::invalid_argument("TileController::Init: " + std::to_string(length) +
                                " tiles asked of a level of " + std::to_string(mapData.tiles.size()));
  tileController.Init(mapData.tiles.data(), length, mapData.fenceDir, mapData.playMode, canUseViewTile,
                      usingUndo);
}

}  // namespace Mahjong
