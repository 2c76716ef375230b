/*
 * Hands out a level's objectives one at a time while a layout is built and counts what is left.
 * Init sums the lists into totals, for big tiles and for small tiles per stage, and ends in
 * Refresh, which copies them to the running counters. Place then draws on the first record that
 * fits the stage in buildType; Refresh sets that to Base, and nothing here moves it on. Process
 * replaces the lists alone and leaves totals and counters as they were.
 */
#include "generator/SpecialTileService.h"

#include "board/Config.h"
#include "board/TileUtils.h"

namespace Mahjong {

namespace {

bool FitsStage(ObjectiveType t, SpecialBuildType stage) {
  switch (stage) {
    case SpecialBuildType::Base:
      return TileUtils::IsBuildingFromBaseType(t);
    case SpecialBuildType::Top:
      return TileUtils::IsBuildingFromTopType(t);
    case SpecialBuildType::Mid:
      return TileUtils::IsBuildingFromMidType(t);
  }
  return false;
}

}  // namespace

void SpecialTileService::Process(std::string_view objectiveRaw, std::string_view blockerRaw,
                                 std::string_view powerupRaw) {
  // Parse all three before storing any, so that a bad list leaves the service as it was.
  auto o = ParseObjectiveList(objectiveRaw);
  auto b = ParseBlockerList(blockerRaw);
  auto p = ParsePowerupList(powerupRaw);
  objectives = std::move(o);
  blockers = std::move(b);
  powerups = std::move(p);
}

void SpecialTileService::Init(std::vector<ObjectiveData> o, std::vector<BlockerData> b,
                              std::vector<PowerupData> p) {
  objectives = std::move(o);
  blockers = std::move(b);
  powerups = std::move(p);
  totalBigTileNb = totalSmallBaseTileNb = totalSmallTopTileNb = totalSmallMidTileNb = 0;
  hasBigTile = hasFence = false;
  for (const ObjectiveData& d : objectives) {
    // Width is tested before stage, so a big record never enters a small total: a big one of 2 and
    // a small base one of 3 give 2 and 3. Small records that are neither base nor top count as
    // mid.
    if (d.width == Config::BigSize) {
      hasBigTile = true;
      totalBigTileNb += d.maxAmount;
    } else if (TileUtils::IsBuildingFromBaseType(d.type)) {
      totalSmallBaseTileNb += d.maxAmount;
    } else if (TileUtils::IsBuildingFromTopType(d.type)) {
      totalSmallTopTileNb += d.maxAmount;
    } else {
      totalSmallMidTileNb += d.maxAmount;
    }
    if (d.type == ObjectiveType::OstrichTile) hasFence = true;
  }
  Refresh();
}

void SpecialTileService::Refresh() {
  for (ObjectiveData& d : objectives) d.Refresh();
  for (BlockerData& d : blockers) d.Refresh();
  for (PowerupData& d : powerups) d.Refresh();
  buildType = SpecialBuildType::Base;
  isBigTilesOk = true;
  currentBigTileNb = totalBigTileNb;
  currentSmallBaseTileNb = totalSmallBaseTileNb;
  currentSmallTopTileNb = totalSmallTopTileNb;
  currentSmallMidTileNb = totalSmallMidTileNb;
}

ObjectiveData* SpecialTileService::Place(int, int, int, int tileWidth, int) {
  const bool bigTile = tileWidth == Config::BigSize;
  for (ObjectiveData& d : objectives) {
    if (d.isOk) continue;
    if (bigTile && d.width != Config::BigSize) continue;
    if (!FitsStage(d.type, buildType)) continue;
    if (bigTile && d.width == Config::BigSize)
      --currentBigTileNb;
    else if (tileWidth == Config::NormalSize && d.width == Config::NormalSize)
      --CurrentSmallTile();
    // With 2 left, one call leaves 1 and the next reaches 0 and sets isOk, so later calls pass on
    // to the next fitting record.
    if (--d.currentAmount <= 0) d.isOk = true;
    return &d;
  }
  return nullptr;
}

int& SpecialTileService::CurrentSmallTile() {
  switch (buildType) {
    case SpecialBuildType::Mid:
      return currentSmallMidTileNb;
    case SpecialBuildType::Top:
      return currentSmallTopTileNb;
    case SpecialBuildType::Base:
      break;
  }
  return currentSmallBaseTileNb;
}

void SpecialTileService::AddCurrentSmallTile(int value) {
  CurrentSmallTile() += value;
}

int SpecialTileService::GetCurrentSmallTile() const {
  // Reuses the non-const switch; this holds only while that function picks a counter without
  // changing anything.
  return const_cast<SpecialTileService*>(this)->CurrentSmallTile();
}

}  // namespace Mahjong
