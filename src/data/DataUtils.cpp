#include "data/DataUtils.h"

#include <flatbuffers/flatbuffers.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "board/Config.h"
#include "board/Tile.h"
#include "data/FlatBytes.h"
#include "data/TextFormat.h"
#include "data/schema/Board_generated.h"
#include "engine/core/Resources.h"

namespace Mahjong {

namespace fs = std::filesystem;

namespace {

// The level header and the board table of the level file, both ways; the file's names differ in one
// place (modeId), and the writer's field order gives the bytes the schema's own code would.
LevelHeader HeaderOf(const Data::DBoard& board) {
  LevelHeader h;
  h.fenceDir = Direction(board.fenceDir());
  h.playMode = PlayMode(board.modeId());
  h.mapId = board.mapId();
  h.reward = board.reward();
  h.timeLimit = board.timeLimit();
  h.moveLimit = board.moveLimit();
  h.star1 = board.star1();
  h.star2 = board.star2();
  h.star3 = board.star3();
  return h;
}

flatbuffers::Offset<Data::DBoard> CreateBoard(
    flatbuffers::FlatBufferBuilder& builder, const LevelHeader& h,
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<Data::DTile>>> tiles) {
  return Data::CreateDBoard(builder, tiles, std::int8_t(h.fenceDir), h.mapId, int(h.playMode), h.reward,
                            h.moveLimit, h.timeLimit, h.star1, h.star2, h.star3);
}

}  // namespace

MapData DataUtils::LoadMap(std::span<const std::uint8_t> bytes, std::string_view source, BoardCheck check) {
  flatbuffers::Verifier verifier(bytes.data(), bytes.size());
  if (!Data::VerifyDBoardBuffer(verifier))
    throw std::runtime_error("level file " + std::string(source) + ": not a valid level buffer");
  const Data::DBoard* board = Data::GetDBoard(bytes.data());

  MapData map;
  if (const auto* tiles = board->tiles()) {
    map.tiles.reserve(tiles->size());
    for (const Data::DTile* t : *tiles)
      map.tiles.emplace_back(t->gridX(), t->gridY(), t->width(), t->height(), t->layer(), t->type(),
                             ObjectiveType(t->objectiveType()), BlockerType(t->blockerType()),
                             PowerupType(t->powerupType()), true, 0);
  }
  std::stable_sort(map.tiles.begin(), map.tiles.end(),
                   [](const TileData& a, const TileData& b) { return a.gridL < b.gridL; });
  map.Header() = HeaderOf(*board);
  if (check == BoardCheck::Play) map.CheckBoard("level file " + std::string(source));
  return map;
}

MapData DataUtils::LoadMap(int packId, int lvId) {
  const std::string name = FormatPath(Config::NormalMapDataPath, packId, lvId);
  return LoadMap(Resources::ReadBytes(name), name);
}

MapData DataUtils::LoadDaily(int day) {
  const std::string name = std::string(Config::DailyDataPath) + std::to_string(day);
  return LoadMap(Resources::ReadBytes(name), name);
}

MapData DataUtils::LoadMap(const fs::path& path, BoardCheck check) {
  return LoadMap(LoadFile(path), path.string(), check);
}

std::vector<std::uint8_t> DataUtils::SaveTiles(const ExtraMapInfo& info, std::span<const TileData> tiles) {
  std::vector<const TileData*> ordered;
  ordered.reserve(tiles.size());
  for (const TileData& t : tiles) ordered.push_back(&t);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TileData* a, const TileData* b) { return a->gridL < b->gridL; });

  flatbuffers::FlatBufferBuilder builder(1024);
  std::vector<flatbuffers::Offset<Data::DTile>> offsets;
  offsets.reserve(ordered.size());
  for (const TileData* t : ordered)
    offsets.push_back(Data::CreateDTile(builder, t->gridX, t->gridY, t->gridL, t->width, t->height, t->type,
                                        std::int8_t(t->objectiveType), std::int8_t(t->blockerType),
                                        std::int8_t(t->powerupType)));
  // An empty level has no tiles field at all.
  const auto vector = offsets.empty() ? 0 : builder.CreateVector(offsets);
  builder.Finish(CreateBoard(builder, info, vector));
  return FinishedBytes(builder);
}

namespace {

// The first count tiles as descriptions.
std::vector<TileData> Descriptions(const FixedList<Tile*>& tiles, int count) {
  if (count < 0 || count > tiles.Count())
    throw std::out_of_range("SaveTiles: count " + std::to_string(count) + " of a list of " +
                            std::to_string(tiles.Count()) + " tiles");
  std::vector<TileData> data;
  data.reserve(size_t(count));
  for (int i = 0; i < count; ++i) data.emplace_back(*tiles[i]);
  return data;
}

}  // namespace

std::vector<std::uint8_t> DataUtils::SaveTiles(const ExtraMapInfo& info, const FixedList<Tile*>& tiles,
                                               int count) {
  return SaveTiles(info, Descriptions(tiles, count));
}

void DataUtils::SaveTiles(const fs::path& path, const ExtraMapInfo& info, const FixedList<Tile*>& tiles,
                          int count) {
  WriteToFile(path, SaveTiles(info, tiles, count));
}

fs::path DataUtils::SaveTiles(const fs::path& folder, const ExtraMapInfo& info, int winRate,
                              const FixedList<Tile*>& tiles, int count, int idx) {
  return SaveTiles(folder, info, winRate, Descriptions(tiles, count), idx);
}

fs::path DataUtils::SaveTiles(const fs::path& folder, const ExtraMapInfo& info, int winRate,
                              std::span<const TileData> tiles, int idx) {
  const fs::path dir = folder / std::to_string(info.mapId);
  fs::create_directories(dir);
  const fs::path path = dir / ("map_" + std::to_string(info.mapId) + "_" + std::to_string(idx) + "_" +
                               std::to_string(winRate) + ".bytes");
  WriteToFile(path, SaveTiles(info, tiles), FileIO::WriteMode::Atomic);
  return path;
}

}  // namespace Mahjong
