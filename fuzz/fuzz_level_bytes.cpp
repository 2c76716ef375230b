// Level file bytes: loading never crashes; whatever loads writes back to the same level, in bytes and JSON;
// and a level that passes the board check builds on the board of play.
#include <stdexcept>

#include "FuzzCheck.h"
#include "board/BoardController.h"
#include "board/Config.h"
#include "board/PoolController.h"
#include "board/TileController.h"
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
  const ExtraMapInfo& info = map.Header();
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
  if (fits) {
    static BoardController board(Config::MaxWidth, Config::MaxHeight, Config::MaxLayer);
    static PoolController pool(false, false);
    static TileController controller(board, pool);
    InitTiles(controller, map, int(map.tiles.size()), false, false);
    FUZZ_CHECK(controller.GetTiles().Count() == int(map.tiles.size()));
    controller.Clear(true);
  }
  return 0;
}
