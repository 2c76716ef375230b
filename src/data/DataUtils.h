#pragma once
// Level files to MapData and boards back to level files, the progress list files, star tables, and the
// whole-file helpers every store shares. Errors are exceptions that name the file (and tile or line).
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/FixedList.h"
#include "data/MapData.h"
#include "data/ProgressRecords.h"
#include "data/StarInfo.h"
#include "engine/core/FileIO.h"

namespace Mahjong {

class Tile;

struct DataUtils {
  // Level files
  // A level from the bytes of a level file: tiles sorted by layer (ties in file order). The buffer is
  // verified first; with BoardCheck::Play the level must fit the board. Nothing partial comes back.
  static MapData LoadMap(std::span<const std::uint8_t> bytes, std::string_view source = "level buffer",
                         BoardCheck check = BoardCheck::Play);
  // The resource "Packs/{packId}/{lvId}".
  static MapData LoadMap(int packId, int lvId);
  // The resource "DailyData/{day}".
  static MapData LoadDaily(int day);
  // The daily levels are numbered 1 ... DailyLevelCount; the same level comes back every 90 days.
  static constexpr int DailyLevelCount = 90;
  // The daily level of a day of the year (1 on 1 January).
  static constexpr int DailyMapId(int dayOfYear) { return dayOfYear % DailyLevelCount + 1; }
  static MapData LoadMap(const std::filesystem::path& path, BoardCheck check = BoardCheck::Play);

  // The bytes of a level file of the first count tiles (stable-sorted by layer).
  static std::vector<std::uint8_t> SaveTiles(const ExtraMapInfo& info, const FixedList<Tile*>& tiles,
                                             int count);
  static void SaveTiles(const std::filesystem::path& path, const ExtraMapInfo& info,
                        const FixedList<Tile*>& tiles, int count);
  // Writes "{folder}/{mapId}/map_{mapId}_{idx}_{winRate}.bytes" (the folder is created) and returns its path:
  // a batch's file, made again from its seed, so not flushed to the disk (FileIO::WriteMode::Atomic).
  static std::filesystem::path SaveTiles(const std::filesystem::path& folder, const ExtraMapInfo& info,
                                         int winRate, const FixedList<Tile*>& tiles, int count, int idx);
  static std::filesystem::path SaveTiles(const std::filesystem::path& folder, const ExtraMapInfo& info,
                                         int winRate, std::span<const TileData> tiles, int idx);
  // The same writer over tile descriptions, for callers without live tiles.
  static std::vector<std::uint8_t> SaveTiles(const ExtraMapInfo& info, std::span<const TileData> tiles);

  // Whole files (the shared helpers of engine/core, under the names the stores use)
  static std::vector<std::uint8_t> LoadFile(const std::filesystem::path& path,
                                            std::uintmax_t maxBytes = FileIO::DefaultReadLimit) {
    return FileIO::LoadFile(path, maxBytes);
  }
  static void WriteToFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                          FileIO::WriteMode mode = FileIO::WriteMode::Durable) {
    FileIO::WriteToFile(path, bytes, mode);
  }
  static void SaveFile(const std::filesystem::path& path, std::string_view text) {
    FileIO::SaveFile(path, text);
  }
  static int RemoveLeftoverTemps(const std::filesystem::path& folder) {
    return FileIO::RemoveLeftoverTemps(folder);
  }
  static std::filesystem::path KeepAside(const std::filesystem::path& path) {
    return FileIO::KeepAside(path);
  }

  // Progress lists. A missing file reads as an empty map. A damaged file (not a valid buffer, or two
  // records with one id) is kept aside with an error log; what could be read (the first record of each
  // id) is returned and written back in its place. What is not a regular file (a folder, a FIFO, a link
  // to a device) or cannot be read is moved aside with an error log and reads as an empty map.
  static IdMap<PackData> LoadPackList(const std::filesystem::path& path);
  static void SavePackList(const IdMap<PackData>& packs, const std::filesystem::path& path);
  static IdMap<LevelData> LoadLevelList(const std::filesystem::path& path);
  static void SaveLevelList(const IdMap<LevelData>& levels, const std::filesystem::path& path);
  static std::vector<std::uint8_t> EncodePackList(const IdMap<PackData>& packs);
  static std::vector<std::uint8_t> EncodeLevelList(const IdMap<LevelData>& levels);

  // Star tables
  // The thresholds of level mapId with MapSize tiles from "Packs/{packId}/star" / "DailyData/star".
  static StarInfo LoadStarFromCSV(int packId, int mapId, int MapSize);
  static StarInfo LoadStarDailyFromCSV(int mapId, int MapSize);
  // The numbers in cells 1 to 3 of line mapId; a cell that does not parse counts as 0. A missing line or
  // one with fewer than four cells is an error naming source and line.
  static std::array<float, 3> LoadStar(std::string_view text, int mapId,
                                       std::string_view source = "star table");
  // The thresholds from one line's numbers (single precision).
  static StarInfo MakeStarInfo(const std::array<float, 3>& c, int MapSize);
  // A number in the invariant culture: optional sign, digits with an optional decimal point, optional
  // exponent, white space around; false for anything else.
  static bool ParseInvariantFloat(std::string_view text, float& value);
};

}  // namespace Mahjong
