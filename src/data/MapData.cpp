#include "data/MapData.h"

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "board/Config.h"
#include "board/TileController.h"
#include "board/TileFit.h"
#include "engine/core/JsonFields.h"

namespace Mahjong {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(std::string_view source, const std::string& what) {
  throw std::runtime_error(std::string(source) + ": " + what);
}

using JsonFields::Member;

// The keys of the JSON form, in the order they are written.
const JsonFields::Table<LevelHeader>& HeaderFields() {
  static const JsonFields::Table<LevelHeader> table{
      {"moveLimit", Member<&LevelHeader::moveLimit>}, {"timeLimit", Member<&LevelHeader::timeLimit>},
      {"reward", Member<&LevelHeader::reward>},       {"mapId", Member<&LevelHeader::mapId>},
      {"star1", Member<&LevelHeader::star1>},         {"star2", Member<&LevelHeader::star2>},
      {"star3", Member<&LevelHeader::star3>},         {"fenceDir", Member<&LevelHeader::fenceDir>},
      {"playMode", Member<&LevelHeader::playMode>},
  };
  return table;
}

const JsonFields::Table<TileData>& TileFields() {
  static const JsonFields::Table<TileData> table{
      {"width", Member<&TileData::width>},
      {"height", Member<&TileData::height>},
      {"gridX", Member<&TileData::gridX>},
      {"gridY", Member<&TileData::gridY>},
      {"gridL", Member<&TileData::gridL>},
      {"type", Member<&TileData::type>},
      {"unblockFlag", Member<&TileData::unblockFlag>},
      {"objectiveType", Member<&TileData::objectiveType>},
      {"blockerType", Member<&TileData::blockerType>},
      {"powerupType", Member<&TileData::powerupType>},
      {"isUp", Member<&TileData::isUp>},
  };
  return table;
}

std::string TileName(size_t i, const TileData& t) {
  return "tile " + std::to_string(i) + " (" + t.Log() + ")";
}

}  // namespace

std::string MapData::ToJson() const {
  std::string out = "{";
  HeaderFields().AppendMembers(*this, out);
  out += ",\"tiles\":";
  AppendTiles(tiles, out);
  out += '}';
  return out;
}

void MapData::AppendTiles(std::span<const TileData> tiles, std::string& out) {
  out += '[';
  for (size_t i = 0; i < tiles.size(); ++i) {
    if (i > 0) out += ',';
    out += '{';
    TileFields().AppendMembers(tiles[i], out);
    out += '}';
  }
  out += ']';
}

std::vector<TileData> MapData::TilesFromJson(const nlohmann::ordered_json& list, std::string_view source) {
  if (!list.is_array()) Fail(source, "\"tiles\" is not an array");
  std::vector<TileData> tiles;
  tiles.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    TileData t;
    TileFields().Read(list[i], t, std::string(source) + ": tile " + std::to_string(i) + ": ");
    tiles.push_back(t);
  }
  return tiles;
}

MapData MapData::FromJson(std::string_view text, std::string_view source, BoardCheck check) {
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) Fail(source, "not valid JSON");
  return FromObject(j, source, check);
}

MapData MapData::FromObject(const nlohmann::ordered_json& j, std::string_view source, BoardCheck check) {
  if (!j.is_object()) Fail(source, "not a JSON object");
  MapData map;
  HeaderFields().Read(j, map, std::string(source) + ": ");
  if (const auto it = j.find("tiles"); it != j.end() && !it->is_null())
    map.tiles = TilesFromJson(*it, source);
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
