// The win-rate test and the edit-board tools of LevelCreator.
#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "data/DataUtils.h"
#include "generator/LevelCreator.h"
#include "generator/LevelFiles.h"
#include "solver/GameUtils.h"
#include "solver/ShuffleUtils.h"

namespace Mahjong {

namespace fs = std::filesystem;

namespace {

// Numbers as the reports print them: the shortest text that reads back the same, "NaN" when undefined.
std::string Number(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return fmt::format("{}", value);
}

}  // namespace

// Win-rate test

TestInfo LevelCreator::TestWinRate(MapData& mapData, int length, int playCount) {
  TestInfo info;
  info.Init();
  lastTestSolvable = true;
  auto build = [&] {
    winRateTiles.Clear(true);
    InitTiles(winRateTiles, mapData, length, false, false);
  };
  for (int game = 0; game < playCount; ++game) {
    bool solved = false;
    for (int group = 0; group < MaxDealGroups && !solved; ++group) {
      for (int deal = 1; deal <= DealGroup && !solved; ++deal) {
        if (StopRequested()) {
          winRateTiles.Clear(true);
          return info;
        }
        ShuffleUtils::ShuffleTileType(mapData.tiles.data(), length);
        build();
        // The last deal of a group is only asked whether it is won already.
        solved = deal < DealGroup ? bot.PlaySmart(winRateTiles) : winRateTiles.IsWin();
      }
    }
    if (!solved) {
      lastTestSolvable = false;
      info.Init();
      break;
    }
    build();
    int move = 0;
    if (bot.PlayDump(winRateTiles, move)) {
      ++info.totalWin;
      info.Add(length - winRateTiles.GetTiles().Count(), move);
    }
  }
  winRateTiles.Clear(true);
  return info;
}

float LevelCreator::StartAITest(bool updateText) {
  const int games = testWinRateTime;
  const FixedList<Tile*>& tiles = editTiles.GetTiles();
  CreateData(tiles, tiles.Count());
  const TestInfo info = TestWinRate(cachedData, tiles.Count(), games);
  lastTestInfo = info;
  const float r = float(info.totalWin) / float(games);
  if (updateText) {
    const float timeMin = RoundOneDecimal(float(info.minTile) * 3 * r);
    const float timeMax = RoundOneDecimal(float(info.maxTile) * 3 * r);
    const float timeAvg = RoundOneDecimal(float(info.totalTile) * 3 * r / float(info.totalWin));
    const float moveAvg = RoundOneDecimal(float(info.totalMove) / float(info.totalWin));
    aiResultText = fmt::format(
        "Win/Lose: {0}/{1}\nWinRate: {2}\nTime (Min-Max-Avg):\n  {3}s {4}s {5}s\nMove (Min-Max-Avg):\n  {6} "
        "{7} {8}",
        info.totalWin, games - info.totalWin, Number(r), Number(timeMin), Number(timeMax), Number(timeAvg),
        info.minMove, info.maxMove, Number(moveAvg));
  }
  return r;
}

// The edit board

void LevelCreator::LoadDataFromFile(const fs::path& path, bool updateText, bool hasShuffle) {
  if (path.empty()) return;
  editTiles.Clear(true);
  editMap = DataUtils::LoadMap(path);
  editTiles.playMode = editMap.playMode;
  GameUtils::GenMapSync(editMap, editTiles, &editBoard, &editPool, hasShuffle, true);
  int maxX = 0, maxY = 0, maxL = 0;
  for (const Tile* t : editTiles.GetTiles()) {
    maxX = std::max(maxX, t->gridX);
    maxY = std::max(maxY, t->gridY);
    maxL = std::max(maxL, t->gridL);
  }
  amount = editTiles.GetTiles().Count();
  totalLayer = maxL;
  width = (maxX + 1) / 2;
  height = (maxY + 1) / 2;
  playMode = editMap.playMode;
  coinReward = editMap.reward;
  timeLimit = editMap.timeLimit;
  moveLimit = editMap.moveLimit;
  star1 = editMap.star1;
  star2 = editMap.star2;
  star3 = editMap.star3;
  fenceDoorDir = editMap.fenceDir;
  lvId = editMap.mapId;
  GetInfoFromTileCollection();
  if (updateText) {
    aiResultText.clear();
    UpdateLevelDetail();
  }
}

void LevelCreator::UpdateLevelDetail() {
  levelDetailText = fmt::format(
      "Objective: {}\nBlockers: {}\nPowerups: {}\nWxHxL: {}x{}x{}\nLevelId: {}\nModeId: {}\nMove Limit: "
      "{}\nTime "
      "Limit: {}\nAmount: {}\nCoin reward: {}",
      objectiveRaw, blockerRaw, powerupRaw, width + 1, height + 1, totalLayer + 1, lvId, int(playMode),
      moveLimit, timeLimit, amount, coinReward);
}

bool LevelCreator::SaveDataToFile(const fs::path& path) {
  // The fence is not paired, so a fenced level holds an odd number of tiles when it is whole.
  const FixedList<Tile*>& tiles = editTiles.GetTiles();
  const int toPair = int(std::count_if(tiles.begin(), tiles.end(), [](const Tile* t) {
    return t->objectiveType != ObjectiveType::FenceTile;
  }));
  if (toPair % 2 != 0) {
    spdlog::error("Số Tile Lẻ");
    return false;
  }
  DataUtils::SaveTiles(path, LevelInfo(moveLimit, timeLimit, coinReward), tiles, tiles.Count());
  return true;
}

std::string LevelCreator::CreateSpecialTileRawInfo(const std::vector<RawCount>& counts) {
  if (counts.empty()) return "";
  std::string text = "[";
  for (const RawCount& c : counts)
    text += fmt::format("{}_{}_{}x{};", c.type, c.count, c.widthInTiles, c.heightInTiles);
  text.back() = ']';
  return text;
}

void LevelCreator::GetInfoFromTileCollection() {
  std::vector<RawCount> objectives, blockers, powerups;
  auto count = [](std::vector<RawCount>& list, int type, const Tile& t) {
    const int w = t.width / 2, h = t.height / 2;
    for (RawCount& c : list)
      if (c.type == type && c.widthInTiles == w && c.heightInTiles == h) return void(++c.count);
    list.push_back({type, w, h, 1});
  };
  for (const Tile* t : editTiles.GetTiles()) {
    if (t->objectiveType != ObjectiveType::None && t->objectiveType != ObjectiveType::FenceTile)
      count(objectives, int(t->objectiveType), *t);
    if (t->blockerType != BlockerType::None) count(blockers, int(t->blockerType), *t);
    if (t->powerupType != PowerupType::None) count(powerups, int(t->powerupType), *t);
  }
  objectiveRaw = CreateSpecialTileRawInfo(objectives);
  blockerRaw = CreateSpecialTileRawInfo(blockers);
  powerupRaw = CreateSpecialTileRawInfo(powerups);
}

// Folder tools

fs::path LevelCreator::ExportTable(const fs::path& folder) {
  std::string text = "Name,ModeId,Objective,Moves,TimeLimit,Blockers,PowerUps,Amount,WinRate,WxHxL\n";
  for (const fs::path& path : LevelFilesIn(folder)) {
    LoadDataFromFile(path, false, true);
    const float r = StartAITest(false);
    text += fmt::format("{},{},{},{},{},{},{},{},{},{}x{}x{}\n", path.stem().string(), int(playMode),
                        objectiveRaw, moveLimit, timeLimit, blockerRaw, powerupRaw, amount, Number(r), width,
                        height, totalLayer);
  }
  spdlog::info("save");
  const fs::path out = folder / "data.csv";
  DataUtils::SaveFile(out, text);
  return out;
}

std::vector<std::pair<fs::path, fs::path>> LevelCreator::RetestCollect(const fs::path& folder) {
  std::vector<std::pair<fs::path, fs::path>> moved;
  for (const fs::path& path : LevelFilesIn(folder)) {
    const std::vector<std::string> parts = NameParts(path);
    if (parts.size() < 3)
      throw std::runtime_error(path.string() + ": the name is not map_{level}_{index}_{rate}.bytes");
    LoadDataFromFile(path, false, true);
    playMode = PlayMode::Collect;
    if (!SaveDataToFile(path))
      throw std::runtime_error(path.string() + ": an odd number of tiles to pair; not re-tested");
    editTiles.Clear(true);
    editMap = DataUtils::LoadMap(path);
    GameUtils::GenMapSync(editMap, editTiles, &editBoard, &editPool, true, true);
    CreateData(editTiles.GetTiles(), editTiles.GetTiles().Count());
    editTiles.playMode = PlayMode::Collect;
    const TestInfo info = TestWinRate(cachedData, editTiles.GetTiles().Count(), 1000);
    const int rate = TruncatedWinRatePercent(info.totalWin, 1000);
    const fs::path renamed =
        path.parent_path() / ("map_" + parts[1] + "_" + parts[2] + "_" + std::to_string(rate) + ".bytes");
    fs::path thumbnail = path, newThumbnail = renamed;
    thumbnail += ".png";
    newThumbnail += ".png";
    // Both targets are checked first, so that a level never moves without its thumbnail.
    const bool hasThumbnail = fs::exists(thumbnail);
    if (hasThumbnail && thumbnail != newThumbnail && fs::exists(newThumbnail))
      throw std::runtime_error("cannot rename " + thumbnail.string() + ": " + newThumbnail.string() +
                               " exists already");
    MoveWithoutOverwrite(path, renamed);
    if (hasThumbnail) MoveWithoutOverwrite(thumbnail, newThumbnail);
    moved.emplace_back(path, renamed);
  }
  editTiles.Clear(true);
  return moved;
}

void LevelCreator::Pregen(const fs::path& in, const fs::path& out) {
  MapData map = DataUtils::LoadMap(in);
  const int n = int(map.tiles.size());
  const int deals = GameUtils::GenMapCore(map, editTiles, &editBoard, &editPool, true);
  if (deals > GameUtils::MaxSafeCheck) {
    // The build's last deal is kept unplayed: play it before it ships.
    InitTiles(editTiles, map, n, false, false);
    const bool cleared = bot.PlaySmart(editTiles);
    editTiles.Clear(true);
    if (!cleared)
      throw std::runtime_error(in.string() + ": no deal in " + std::to_string(deals) +
                               " is cleared by the smart player; not written");
  }
  ExtraMapInfo info;
  info.mapId = map.mapId;
  info.moveLimit = map.moveLimit;
  info.timeLimit = map.timeLimit;
  info.reward = map.reward;
  info.star1 = map.star1;
  info.star2 = map.star2;
  info.star3 = map.star3;
  info.playMode = map.playMode;
  info.fenceDir = map.fenceDir;
  DataUtils::WriteToFile(out, DataUtils::SaveTiles(info, map.tiles));
}

ExtraMapInfo LevelCreator::LevelInfo(int moves, int time, int reward) const {
  ExtraMapInfo info;
  info.mapId = lvId;
  info.moveLimit = moves;
  info.timeLimit = time;
  info.reward = reward;
  info.star1 = star1;
  info.star2 = star2;
  info.star3 = star3;
  info.playMode = playMode;
  info.fenceDir = fenceDoorDir;
  return info;
}

}  // namespace Mahjong
