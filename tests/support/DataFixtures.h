#pragma once
// The data layer's tests: a folder test with its own progress store, and builders of tiles.
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "board/FixedList.h"
#include "board/Tile.h"
#include "board/TileData.h"
#include "data/Database.h"

namespace Mahjong::testing {

// FolderTest with a progress store of its own, uninitialised at the start of each test.
class DataFolderTest : public FolderTest {
 protected:
  Database progress;
};

// Live tiles for the writer that takes a FixedList<Tile*>; owns them.
struct TileList {
  explicit TileList(const std::vector<TileData>& data) : list(int(data.size()) + 4) {
    for (const TileData& d : data) {
      owned.push_back(std::make_unique<Tile>());
      owned.back()->Refresh(d.gridX, d.gridY, d.gridL, d.width, d.height, d.type, d.objectiveType,
                            d.blockerType, d.powerupType, false, d.isUp, d.unblockFlag);
      list.Add(owned.back().get());
    }
  }
  std::vector<std::unique_ptr<Tile>> owned;
  FixedList<Tile*> list;
};

// A face-up normal (or size × size) tile with no special kinds.
inline TileData Plain(int x, int y, int l, int type = 1, int size = 2) {
  return TileData(x, y, size, size, l, type, ObjectiveType::None, BlockerType::None, PowerupType::None, true,
                  0);
}

}  // namespace Mahjong::testing
