#pragma once
// A level tool writing into a temporary folder, and the levels it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "TestSupport.h"
#include "board/Utils.h"
#include "data/DataUtils.h"
#include "generator/LevelCreator.h"

namespace Mahjong::testing {

class GeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTempFolder("mahjong-generator-test");
    creator.exportFolderPath = folder;
    creator.testWinRateTime = 4;
    Utils::Rand().Seed(11);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Sets the board (in tiles), layers, amount, fill and symmetry; Classic, no lists.
  void Settings(int width, int height, int layers, int amount, float fill, Symmetry symmetry) {
    creator.lvId = 3;
    creator.width = width;
    creator.height = height;
    creator.totalLayer = layers;
    creator.amount = amount;
    creator.baseFill = fill;
    creator.winRate = 0.5f;
    creator.symmetry = symmetry;
    creator.specialTileService.Init({}, {}, {});
  }
  // Runs the attempts and loads what they wrote (each must fit the board of play).
  std::vector<MapData> Generate(int attempts) {
    creator.GenerateCurrentMap(attempts);
    std::vector<MapData> levels;
    for (const auto& path : creator.drawList->Drain()) levels.push_back(DataUtils::LoadMap(path));
    return levels;
  }

  std::filesystem::path folder;
  LevelCreator creator;
};

inline bool HasTile(const MapData& map, int x, int y, int l) {
  for (const TileData& t : map.tiles)
    if (t.gridX == x && t.gridY == y && t.gridL == l) return true;
  return false;
}

}  // namespace Mahjong::testing
