#include "data/Database.h"

#include <string>

#include "data/DataUtils.h"
#include "engine/core/DataFolder.h"

namespace Mahjong {

namespace {

struct State {
  bool initialised = false;
  IdMap<PackData> packs;
  IdMap<LevelData> levels;
  int loadedPack = 0;
  bool packLoaded = false;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

void Database::Init() {
  if (S().initialised) return;
  std::filesystem::create_directories(DataFolder::Path());
  DataUtils::RemoveLeftoverTemps(DataFolder::Path());
  LoadPackList();
  S().initialised = true;
}

void Database::LoadPackList() {
  S().packs = DataUtils::LoadPackList(GetPackListPath());
}

int Database::LoadMapDataOfPack(int packId) {
  S().levels = DataUtils::LoadLevelList(GetLevelPath(packId));
  S().loadedPack = packId;
  S().packLoaded = true;
  int highest = 0;
  for (const auto& [id, level] : S().levels) highest = std::max(highest, id);
  return highest;
}

const PackData* Database::GetPackData(int packId) {
  return S().packs.Find(packId);
}

const LevelData* Database::GetMapData(int mapId) {
  return S().packLoaded ? S().levels.Find(mapId) : nullptr;
}

void Database::SaveMapData(int packId, int mapId, int currentStar) {
  if (!S().packLoaded || S().loadedPack != packId) LoadMapDataOfPack(packId);
  // Work on copies so that a failed write leaves memory as it is on disk.
  IdMap<LevelData> levels = S().levels;
  LevelData& level = levels.GetOrAdd(mapId);
  level = {mapId, std::max(level.Star, currentStar), level.FinishedCount + 1};
  DataUtils::SaveLevelList(levels, GetLevelPath(packId));
  S().levels = std::move(levels);

  int completed = 0, totalStar = 0;
  for (const auto& [id, l] : S().levels) {
    ++completed;
    totalStar += l.Star;
  }
  IdMap<PackData> packs = S().packs;
  packs.GetOrAdd(packId) = {packId, completed, totalStar};
  DataUtils::SavePackList(packs, GetPackListPath());
  S().packs = std::move(packs);
}

std::filesystem::path Database::GetLevelPath(int packId) {
  return DataFolder::File("p" + std::to_string(packId));
}

std::filesystem::path Database::GetPackListPath() {
  return DataFolder::File("pList");
}

void Database::Close() {
  S() = State{};
}

}  // namespace Mahjong
