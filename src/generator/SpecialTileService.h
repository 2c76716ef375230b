#pragma once
// The special-tile budget of one level: its objective, blocker and power-up lists, and the objective kinds
// still to hand out per stage while a layout is built.
#include <string_view>
#include <utility>
#include <vector>

#include "generator/GeneratorTypes.h"
#include "generator/MainMapInfo.h"

namespace Mahjong {

class SpecialTileService {
 public:
  // Parses the three list texts into new lists kept here (lists throws as the parsers do).
  void Process(std::string_view objectiveRaw, std::string_view blockerRaw, std::string_view powerupRaw);
  // Makes the lists the current level's, computes the totals and flags, then Refresh.
  void Init(std::vector<ObjectiveData> objectives, std::vector<BlockerData> blockers,
            std::vector<PowerupData> powerups);
  // Starts an attempt: every record and counter back to its total, stage Base, big tiles acceptable.
  void Refresh();
  // Hands out one objective for a tile of the given width (in nodes), or none; only the width counts.
  // The pointer stays valid until the next Init or Process.
  ObjectiveData* Place(int gridX, int gridY, int layer, int tileWidth, int tileHeight);
  void AddCurrentSmallTile(int value);
  int GetCurrentSmallTile() const;
  // The small counter of the current stage.
  int& CurrentSmallTile();

  bool HasBigTile() const { return hasBigTile; }
  bool HasFence() const { return hasFence; }

  std::vector<ObjectiveData> objectives;
  std::vector<BlockerData> blockers;
  std::vector<PowerupData> powerups;

  int totalBigTileNb = 0;
  int totalSmallBaseTileNb = 0;
  int totalSmallTopTileNb = 0;
  int totalSmallMidTileNb = 0;
  int currentBigTileNb = 0;
  int currentSmallBaseTileNb = 0;
  int currentSmallTopTileNb = 0;
  int currentSmallMidTileNb = 0;

  SpecialBuildType buildType = SpecialBuildType::Base;
  bool canPlaceBigTile = false;
  bool isBigTilesOk = true;
  std::pair<int, int> fenceTileGrid{0, 0};

 private:
  bool hasBigTile = false;
  bool hasFence = false;
};

}  // namespace Mahjong
