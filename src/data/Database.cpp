#include "data/Database.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <set>
#include <string>

#include "data/DataUtils.h"
#include "engine/core/DataFolder.h"
#include "engine/core/SaveHealth.h"

namespace Mahjong {

namespace {

constexpr std::string_view What = "progress";

// The pack id of a level list's name, "p{id}", or 0.
int PackOfListName(const std::string& name) {
  if (name.size() < 2 || name.size() > 7 || name[0] != 'p' || name[1] == '0') return 0;
  int id = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    id = id * 10 + (name[i] - '0');
  }
  return id;
}

PackData TotalsOf(int packId, const IdMap<LevelData>& list) {
  PackData pack{packId, 0, 0};
  for (const auto& [id, l] : list) {
    ++pack.TotalCompletedMap;
    pack.TotalStar += std::max(0, l.Star);
  }
  return pack;
}

}  // namespace

void Database::Init() {
  if (initialised) return;
  std::error_code error;
  std::filesystem::create_directories(DataFolder::Path(), error);
  if (error)
    spdlog::error("progress: cannot make the data folder {}: {}", DataFolder::Path().string(),
                  error.message());
  DataUtils::RemoveLeftoverTemps(DataFolder::Path());
  LoadPackList();
  CheckPackTotals();
  initialised = true;
}

void Database::CheckPackTotals() {
  // Every pack with a record or a level list: a stop between the two files of a win leaves the totals
  // behind the levels, and the levels are what was won.
  std::set<int> ids;
  for (const auto& [id, pack] : packs) ids.insert(id);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(DataFolder::Path(), error))
    if (const int id = PackOfListName(entry.path().filename().string())) ids.insert(id);
  bool changed = false;
  for (const int id : ids) {
    const PackData totals = TotalsOf(id, DataUtils::LoadLevelList(GetLevelPath(id)));
    const PackData* stored = packs.Find(id);
    if (stored && *stored == totals) continue;
    if (!stored && totals.TotalCompletedMap == 0) continue;
    spdlog::warn("progress: pack {} totals were {}/{} over levels holding {}/{}; set from the levels", id,
                 stored ? stored->TotalCompletedMap : 0, stored ? stored->TotalStar : 0,
                 totals.TotalCompletedMap, totals.TotalStar);
    packs.GetOrAdd(id) = totals;
    changed = true;
  }
  if (!changed) return;
  packListUnsaved = true;
  try {
    WritePending();
  } catch (const std::exception& e) {
    spdlog::error("progress: {}", e.what());
  }
}

void Database::LoadPackList() {
  packs = DataUtils::LoadPackList(GetPackListPath());
}

int Database::LoadMapDataOfPack(int packId) {
  const auto pending = unsaved.find(packId);
  levels = pending != unsaved.end() ? pending->second : DataUtils::LoadLevelList(GetLevelPath(packId));
  loadedPack = packId;
  packLoaded = true;
  int highest = 0;
  for (const auto& [id, level] : levels) highest = std::max(highest, id);
  return highest;
}

const PackData* Database::GetPackData(int packId) const {
  return packs.Find(packId);
}

const LevelData* Database::GetMapData(int mapId) const {
  return packLoaded ? levels.Find(mapId) : nullptr;
}

int Database::FinishedCount(int packId, int mapId) const {
  if (packId < 1) return 0;
  const auto countIn = [mapId](const IdMap<LevelData>& list) {
    const LevelData* level = list.Find(mapId);
    return level ? level->FinishedCount : 0;
  };
  if (packLoaded && loadedPack == packId) return countIn(levels);
  const auto pending = unsaved.find(packId);
  if (pending != unsaved.end()) return countIn(pending->second);
  return countIn(DataUtils::LoadLevelList(GetLevelPath(packId)));
}

void Database::SaveMapData(int packId, int mapId, int currentStar) {
  if (!packLoaded || loadedPack != packId) LoadMapDataOfPack(packId);
  // Memory takes the win first: should the disk refuse it, the player still sees it, and SavePending
  // tries again.
  LevelData& level = levels.GetOrAdd(mapId);
  level = {mapId, std::max(level.Star, currentStar), level.FinishedCount + 1};
  packs.GetOrAdd(packId) = TotalsOf(packId, levels);
  unsaved[packId] = levels;
  packListUnsaved = true;
  WritePending();
}

bool Database::HasPending() const {
  return !unsaved.empty() || packListUnsaved;
}

void Database::SavePending() {
  WritePending();
}

std::filesystem::path Database::GetLevelPath(int packId) {
  return DataFolder::File("p" + std::to_string(packId));
}

std::filesystem::path Database::GetPackListPath() {
  return DataFolder::File("pList");
}

void Database::Close() {
  *this = Database{};
}

void Database::WritePending() {
  try {
    while (!unsaved.empty()) {
      const auto it = unsaved.begin();
      DataUtils::SaveLevelList(it->second, GetLevelPath(it->first));
      unsaved.erase(it);
    }
    if (packListUnsaved) DataUtils::SavePackList(packs, GetPackListPath());
    packListUnsaved = false;
  } catch (const std::exception& e) {
    SaveHealth::Failed(What, e);
    throw;
  }
  SaveHealth::Succeeded(What);
}

}  // namespace Mahjong
