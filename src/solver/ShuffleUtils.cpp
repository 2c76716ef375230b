#include "solver/ShuffleUtils.h"

#include <vector>

#include "board/Config.h"
#include "board/TileController.h"
#include "board/Utils.h"
#include "solver/BotController.h"

namespace Mahjong {

namespace {

struct DealStorage {
  ShuffleUtils::Groups groups{
      FixedList<TileData*>(Config::MaxLayerNodes), FixedList<TileData*>(Config::MaxLayerNodes),
      FixedList<TileData*>(Config::MaxLayerNodes), FixedList<TileData*>(Config::MaxLayerNodes),
      FixedList<TileData*>(Config::MaxLayerNodes), FixedList<TileData*>(Config::MaxLayerNodes)};
  FixedList<TileData*> backupList{Config::MaxLayerNodes};
  std::vector<TileData> testBoard = std::vector<TileData>(size_t(Config::MaxLayerNodes));
  std::vector<int> palette;
};

DealStorage& Storage() {
  static thread_local DealStorage storage;
  return storage;
}

// Groups the dealt descriptions; returns how many were grouped. A new group starts only at an even count,
// after a tile lying higher than the current group index has been seen.
int Group(TileData* tiles, int total) {
  ShuffleUtils::Clear();
  ShuffleUtils::Groups& groups = Storage().groups;
  int g = 0, n = 0;
  bool pending = false;
  for (int i = 0; i < total; ++i) {
    TileData& d = tiles[i];
    pending = pending || g < d.gridL;
    if (n % 2 == 0 && pending && g + 1 < ShuffleUtils::GroupCount) {
      ++g;
      pending = false;
    }
    if (ShuffleUtils::IsDealt(d)) {
      groups[size_t(g)].Add(&d);
      ++n;
    }
  }
  return n;
}

// The first tile left in the group and a uniformly chosen partner get the next type.
void DealPair(FixedList<TileData*>& group, const ShuffleUtils::GetType& getType) {
  TileData* first = group[0];
  group.RemoveAt(0);
  const int t = getType();
  first->type = t;
  // An odd group leaves its last tile without a partner; layouts never have one.
  if (group.Count() == 0) return;
  const int k = Utils::Rand().Next(group.Count());
  TileData* partner = group[k];
  group.RemoveAt(k);
  partner->type = t;
}

int NextGroupWithTiles(const ShuffleUtils::Groups& groups, int from) {
  for (int g = from; g < ShuffleUtils::GroupCount; ++g)
    if (groups[size_t(g)].Count() > 0) return g;
  return -1;
}

void QuickDeal(TileData* tiles, int total, const ShuffleUtils::GetType& getType) {
  Group(tiles, total);
  ShuffleUtils::Groups& groups = Storage().groups;
  for (auto& group : groups)
    while (group.Count() > 0) DealPair(group, getType);
}

void TestedDeal(BotController& bot, TileController& tileController, TileData* tiles, int total,
                const ShuffleUtils::GetType& getType, const ShuffleUtils::ResetGetType& resetGetType) {
  DealStorage& s = Storage();
  int remaining = Group(tiles, total);
  int g = NextGroupWithTiles(s.groups, 0);
  if (g < 0) {
    tileController.Clear(true);
    return;
  }
  s.backupList.Copy(s.groups[size_t(g)]);
  int failures = 0;
  while (remaining > 0) {
    if (s.groups[size_t(g)].Count() == 0) {
      // The group is tested alone, as if it floated on its layers: nothing beneath or above it.
      const int count = s.backupList.Count();
      for (int i = 0; i < count; ++i) s.testBoard[size_t(i)] = *s.backupList[i];
      tileController.Init(s.testBoard.data(), count);
      const bool passes = failures > ShuffleUtils::FailureBudget || bot.PlaySmart(tileController);
      if (passes) {
        g = NextGroupWithTiles(s.groups, g + 1);
        if (g < 0) break;
        s.backupList.Copy(s.groups[size_t(g)]);
      } else {
        s.groups[size_t(g)].Copy(s.backupList);
        ++failures;
        remaining += s.groups[size_t(g)].Count();
        if (resetGetType) resetGetType(s.groups, g);
      }
      tileController.Clear(true);
    }
    DealPair(s.groups[size_t(g)], getType);
    remaining -= 2;
  }
  tileController.Clear(true);
}

}  // namespace

ShuffleUtils::Groups& ShuffleUtils::tileDataLists() {
  return Storage().groups;
}

void ShuffleUtils::Clear() {
  DealStorage& s = Storage();
  for (auto& group : s.groups) group.Clear();
  s.backupList.Clear();
}

void ShuffleUtils::ShuffleTileType(TileData* tiles, int total, int faces) {
  QuickDeal(tiles, total, [faces] { return Utils::Rand().Next(faces); });
}

void ShuffleUtils::ShuffleTileType(TileData* tiles, int total, const GetType& getType) {
  QuickDeal(tiles, total, getType);
}

void ShuffleUtils::ShuffleTileType(BotController& bot, TileController& tileController, TileData* tileData,
                                   int total, int faces) {
  ShuffleTileType1(bot, tileController, tileData, total, nullptr, faces);
}

void ShuffleUtils::ShuffleTileType1(BotController& bot, TileController& tileController, TileData* tileData,
                                    int total, const ResetGetType& resetGetType, int faces) {
  // A new palette on every call: repeated deals of one board use different subsets of the faces.
  std::vector<int>& palette = Storage().palette;
  palette.clear();
  for (int t = 0; t < faces; ++t) palette.push_back(t);
  while (int(palette.size()) > Config::MaxTileType)
    palette.erase(palette.begin() + Utils::Rand().Next(int(palette.size())));
  TestedDeal(
      bot, tileController, tileData, total,
      [&palette] { return palette[size_t(Utils::Rand().Next(int(palette.size())))]; }, resetGetType);
}

void ShuffleUtils::ShuffleTileType(BotController& bot, TileController& tileController, TileData* tileData,
                                   int total, const GetType& getType, const ResetGetType& resetGetType) {
  TestedDeal(bot, tileController, tileData, total, getType, resetGetType);
}

}  // namespace Mahjong
