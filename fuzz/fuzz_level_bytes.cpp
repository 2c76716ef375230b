// Level file bytes: loading never crashes; whatever loads writes back to the same level, in bytes and JSON.
#include <stdexcept>

#include "FuzzCheck.h"
#include "data/DataUtils.h"

using namespace Mahjong;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  MapData map;
  try {
    map = DataUtils::LoadMap(bytes, "fuzz", BoardCheck::None);
  } catch (const std::exception&) {
    return 0;
  }
  const ExtraMapInfo info{map.mapId, map.moveLimit, map.timeLimit, map.reward,  map.star1,
                          map.star2, map.star3,     map.playMode,  map.fenceDir};
  const std::vector<std::uint8_t> written = DataUtils::SaveTiles(info, map.tiles);
  FUZZ_CHECK(DataUtils::LoadMap(written, "rewritten", BoardCheck::None) == map);
  FUZZ_CHECK(DataUtils::SaveTiles(info, map.tiles) == written);
  FUZZ_CHECK(MapData::FromJson(map.ToJson(), "json", BoardCheck::None) == map);

  bool fits = true;
  try {
    map.CheckBoard("fuzz");
  } catch (const std::exception&) {
    fits = false;
  }
  try {
    FUZZ_CHECK(DataUtils::LoadMap(bytes, "fuzz", BoardCheck::Play) == map);
    FUZZ_CHECK(fits);
  } catch (const std::exception&) {
    FUZZ_CHECK(!fits);
  }
  return 0;
}
