// The one-line JSON form of a level: reading never crashes; what reads writes back to the same level.
#include <stdexcept>
#include <string_view>

#include "FuzzCheck.h"
#include "data/DataUtils.h"

using namespace Mahjong;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  MapData map;
  try {
    map = MapData::FromJson(text, "fuzz", BoardCheck::None);
  } catch (const std::exception&) {
    return 0;
  }
  const std::string json = map.ToJson();
  FUZZ_CHECK(json.find('\n') == std::string::npos);
  FUZZ_CHECK(MapData::FromJson(json, "json", BoardCheck::None) == map);

  // The level file keeps everything but the face-up state and unwrap flags, which loading resets.
  const ExtraMapInfo& info = map.Header();
  const MapData loaded = DataUtils::LoadMap(DataUtils::SaveTiles(info, map.tiles), "bytes", BoardCheck::None);
  FUZZ_CHECK(loaded.tiles.size() == map.tiles.size());
  try {
    MapData::FromJson(text, "fuzz", BoardCheck::Play);
  } catch (const std::exception&) {
  }
  return 0;
}
