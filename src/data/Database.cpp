#include "data/Database.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "data/DataUtils.h"
#include "engine/core/DataFolder.h"
#include "engine/core/SaveHealth.h"

namespace Mahjong {

namespace {

struct State {
  bool initialised = false;
  IdMap<PackData> packs;
  IdMap<LevelData> levels;
  int loadedPack = 0;
  bool packLoaded = false;
  // Level lists the disk refused, kept here until a save gets through (a full or read-only disk).
  std::map<int, IdMap<LevelData>> unsaved;
  bool packListUnsaved = false;
};

State& S() {
  static State state;
  return state;
}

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

PackData TotalsOf(int packId, const IdMap<LevelData>& levels) {
  PackData pack{packId, 0, 0};
  for (const auto& [id, l] : levels) {
    ++pack.TotalCompletedMap;
    pack.TotalStar += std::max(0, l.Star);
  }
  return pack;
}

// Writes what the disk has not got yet; a failure is reported and stays pending.
bool WritePending() {
  try {
    while (!S().unsaved.empty()) {
      const auto it = S().unsaved.begin();
      DataUtils::SaveLevelList(it->second, Database::GetLevelPath(it->first));
      S().unsaved.erase(it);
    }
    if (S().packListUnsaved) DataUtils::SavePackList(S().packs, Database::GetPackListPath());
    S().packListUnsaved = false;
  } catch (const std::exception& e) {
    SaveHealth::Failed(What, e);
    throw;
  }
  SaveHealth::Succeeded(What);
  return true;
}

}  // namespace

void Database::Init() {
  if (S().initialised) return;
  std::error_code error;
  std::filesystem::create_directories(DataFolder::Path(), error);
  if (error)
    spdlog::error("progress: cannot make the data folder {}: {}", DataFolder::Path().string(),
                  error.message());
  DataUtils::RemoveLeftoverTemps(DataFolder::Path());
  LoadPackList();
  CheckPackTotals();
  S().initialised = true;
}

void Database::CheckPackTotals() {
  // Every pack with a record or a level list: a stop between the two files of a win leaves the totals
  // behind the levels, and the levels are what was won.
  std::set<int> ids;
  for (const auto& [id, pack] : S().packs) ids.insert(id);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(DataFolder::Path(), error))
    if (const int id = PackOfListName(entry.path().filename().string())) ids.insert(id);
  bool changed = false;
  for (const int id : ids) {
    const PackData totals = TotalsOf(id, DataUtils::LoadLevelList(GetLevelPath(id)));
    const PackData* stored = S().packs.Find(id);
    if (stored && *stored == totals) continue;
    if (!stored && totals.TotalCompletedMap == 0) continue;
    spdlog::warn("progress: pack {} totals were {}/{} over levels holding {}/{}; set from the levels", id,
                 stored ? stored->TotalCompletedMap : 0, stored ? stored->TotalStar : 0,
                 totals.TotalCompletedMap, totals.TotalStar);
    S().packs.GetOrAdd(id) = totals;
    changed = true;
  }
  if (!changed) return;
  S().packListUnsaved = true;
  try {
    WritePending();
  } catch (const std::exception& e) {
    spdlog::error("progress: {}", e.what());
  }
}

void Database::LoadPackList() {
  S().packs = DataUtils::LoadPackList(GetPackListPath());
}

int Database::LoadMapDataOfPack(int packId) {
  const auto unsaved = S().unsaved.find(packId);
  S().levels =
      unsaved != S().unsaved.end() ? unsaved->second : DataUtils::LoadLevelList(GetLevelPath(packId));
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

int Database::FinishedCount(int packId, int mapId) {
  if (packId < 1) return 0;
  const auto countIn = [mapId](const IdMap<LevelData>& levels) {
    const LevelData* level = levels.Find(mapId);
    return level ? level->FinishedCount : 0;
  };
  if (S().packLoaded && S().loadedPack == packId) return countIn(S().levels);
  const auto unsaved = S().unsaved.find(packId);
  if (unsaved != S().unsaved.end()) return countIn(unsaved->second);
  return countIn(DataUtils::LoadLevelList(GetLevelPath(packId)));
}

void Database::SaveMapData(int packId, int mapId, int currentStar) {
  if (!S().packLoaded || S().loadedPack != packId) LoadMapDataOfPack(packId);
  // Memory takes the win first: should the disk refuse it, the player still sees it, and SavePending
  // tries again.
  LevelData& level = S().levels.GetOrAdd(mapId);
  level = {mapId, std::max(level.Star, currentStar), level.FinishedCount + 1};
  S().packs.GetOrAdd(packId) = TotalsOf(packId, S().levels);
  S().unsaved[packId] = S().levels;
  S().packListUnsaved = true;
  WritePending();
}

bool Database::HasPending() {
  return !S().unsaved.empty() || S().packListUnsaved;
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
  S() = State{};
}

}  // namespace Mahjong
