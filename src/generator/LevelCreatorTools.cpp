// The win-rate test and the edit-board tools of LevelCreator.
#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "board/Extensions.h"
#include "board/Utils.h"
#include "data/DataUtils.h"
#include "generator/LevelCreator.h"
#include "generator/LevelFiles.h"
#include "solver/GameUtils.h"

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

namespace {

struct GameOutcome {
  bool played = false, solvable = false, won = false;
  int tiles = 0, moves = 0;
};

std::uint64_t SplitMix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// The thread's generators, seeded for one game and given back as they were: what a thread draws after
// the games it happened to play does not depend on them.
class GameSeeds {
 public:
  explicit GameSeeds(std::uint64_t seed) : deal(Utils::Rand()), shuffle(Extensions::rng()) {
    Utils::Rand().Seed(SplitMix(seed));
    Extensions::rng().Seed(SplitMix(~seed));
  }
  ~GameSeeds() {
    Utils::Rand() = deal;
    Extensions::rng() = shuffle;
  }
  GameSeeds(const GameSeeds&) = delete;
  GameSeeds& operator=(const GameSeeds&) = delete;

 private:
  Random deal, shuffle;
};

// One game: deals until the smart player clears one (the last deal of each group is only asked whether
// it is won already), then the random player plays that deal. On the thread's flat board, built for the
// test's layout when the thread plays its first game of the test: the same deals and moves as on a tile
// controller.
template <typename Stop>
GameOutcome PlayGame(GameBoard& b, const MapData& mapData, int length, int faces, std::uint64_t test,
                     std::uint64_t seed, Stop stop) {
  GameOutcome out;
  const GameSeeds seeds(seed);
  FlatSolver& flat = *b.flat;
  if (b.flatTest != test) {
    b.flatTest = 0;  // a layout that does not fit leaves the board unbuilt
    b.map.tiles.assign(mapData.tiles.begin(), mapData.tiles.end());
    flat.Build(b.map.tiles.data(), length, mapData.fenceDir, mapData.playMode);
    b.flatTest = test;
  }
  // The deals stay in the dealer: the game's boards are all flat, no description is written.
  const int* dealt = flat.dealer.Faces();
  bool solved = false;
  for (int group = 0; group < LevelCreator::MaxDealGroups && !solved; ++group) {
    for (int deal = 1; deal <= LevelCreator::DealGroup && !solved; ++deal) {
      if (stop()) return out;
      flat.dealer.QuickDeal(faces);
      flat.board.ResetFaces(dealt);
      // Only the answer counts: a cleared deal is set up again for the random player below.
      solved = deal < LevelCreator::DealGroup ? flat.bot.Clears(flat.board) : flat.board.IsWin();
    }
  }
  out.played = true;
  out.solvable = solved;
  if (solved) {
    flat.board.ResetFaces(dealt);
    out.won = flat.bot.PlayDump(flat.board, out.moves);
    out.tiles = length - flat.board.State().tilesLeft;
  }
  return out;
}

// Each win-rate test is told apart from the others by its number, for the boards its threads build.
std::atomic<std::uint64_t> testNumber{0};

}  // namespace

void LevelCreator::Jobs(int jobs) {
  ownTeam = jobs > 1 ? std::make_unique<GameTeam>(jobs - 1, jobs) : nullptr;
  team = ownTeam.get();
}

// A test whose games are published: what they read and where they write, kept until they end. The ticket
// goes first when it is destroyed, so no game outlives the rest.
struct LevelCreator::PendingTest {
  MapData map;
  int length = 0;
  int faces = Config::MaxTileType;
  std::uint64_t seed = 0;
  std::uint64_t number = 0;  // tells the threads' flat boards which layout they hold
  std::vector<GameOutcome> outcomes;
  GameTeam::Play play;
  GameTeam::Ticket ticket;
  bool played = false;  // every game played and gathered by the team (TestEnded)
};

std::shared_ptr<LevelCreator::PendingTest> LevelCreator::BeginTest(const MapData& mapData, int length,
                                                                   int playCount) {
  // Checked before any deal: the dealer writes faces into the first length descriptions.
  if (length < 0 || length > int(mapData.tiles.size()))
    throw std::invalid_argument("win-rate test: " + std::to_string(length) + " tiles asked of a level of " +
                                std::to_string(mapData.tiles.size()));
  auto test = std::make_shared<PendingTest>();
  if (playCount <= 0) return test;
  test->map = mapData;
  test->length = length;
  test->faces = faces;
  test->seed = Utils::Rand().NextUInt64();
  test->number = ++testNumber;
  test->outcomes.resize(size_t(playCount));
  PendingTest* t = test.get();
  test->play = [this, t](int game, GameBoard& b) {
    GameOutcome& out = t->outcomes[size_t(game)];
    out = PlayGame(b, t->map, t->length, t->faces, t->number, t->seed + std::uint64_t(game),
                   [this] { return StopRequested(); });
    // A game without a solvable deal decides the test: the games after it need not be played.
    return out.played && out.solvable;
  };
  if (team) test->ticket = team->Start(playCount, test->play);
  return test;
}

TestInfo LevelCreator::FinishTest(PendingTest& test) {
  TestInfo info;
  info.Init();
  lastTestSolvable = true;
  if (test.ticket)
    team->Finish(test.ticket, games);
  else if (!test.played)
    for (int game = 0; game < int(test.outcomes.size()) && test.play(game, games); ++game) {
    }
  for (const GameOutcome& out : test.outcomes) {
    if (out.played && !out.solvable) {
      lastTestSolvable = false;
      info.Init();
      return info;
    }
    if (out.won) {
      ++info.totalWin;
      info.Add(out.tiles, out.moves);
    }
  }
  return info;
}

bool LevelCreator::TestEnded(PendingTest& test) {
  if (test.played) return true;
  if (!test.ticket) return test.outcomes.empty();
  test.played = team->Help(test.ticket, games);
  return test.played;
}

TestInfo LevelCreator::TestWinRate(const MapData& mapData, int length, int playCount) {
  return FinishTest(*BeginTest(mapData, length, playCount));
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
  LoadLevel(DataUtils::LoadMap(path), updateText, hasShuffle, true);
}

void LevelCreator::LoadDataFromFileScreenshot(int packId, int mapId, bool hasShuffle) {
  const int keep = lvId;
  LoadLevel(DataUtils::LoadMap(packId, mapId), false, hasShuffle, false);
  lvId = keep;
}

void LevelCreator::LoadDataFromFileScreenshotDaily(int day, bool hasShuffle) {
  LoadLevel(DataUtils::LoadDaily(day), false, hasShuffle, false);
}

void LevelCreator::LoadLevel(MapData map, bool updateText, bool hasShuffle, bool showFree) {
  isManualTest = false;
  editTiles.Clear(true);
  RebuildLayerLists();
  editMap = std::move(map);
  editTiles.playMode = editMap.playMode;
  GameUtils::GenMapSync(editMap, editTiles, &editBoard, &editPool, hasShuffle, showFree, faces);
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
  Header(editMap);
  GetInfoFromTileCollection();
  RebuildLayerLists();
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

bool LevelCreator::HasOddTilesToPair() const {
  // The fence is not paired, so a fenced level holds an odd number of tiles when it is whole.
  const FixedList<Tile*>& tiles = editTiles.GetTiles();
  const auto toPair = std::count_if(
      tiles.begin(), tiles.end(), [](const Tile* t) { return t->objectiveType != ObjectiveType::FenceTile; });
  return toPair % 2 != 0;
}

bool LevelCreator::SaveDataToFile(const fs::path& path) {
  if (HasOddTilesToPair()) {
    spdlog::error("Số Tile Lẻ");
    return false;
  }
  const FixedList<Tile*>& tiles = editTiles.GetTiles();
  DataUtils::SaveTiles(path, Header(), tiles, tiles.Count());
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
    GameUtils::GenMapSync(editMap, editTiles, &editBoard, &editPool, true, true, faces);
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
  const int deals = GameUtils::GenMapCore(map, editTiles, &editBoard, &editPool, true, faces);
  if (deals > GameUtils::MaxSafeCheck) {
    // The build's last deal is kept unplayed: play it before it ships.
    InitTiles(editTiles, map, n, false, false);
    const bool cleared = bot.PlaySmart(editTiles);
    editTiles.Clear(true);
    if (!cleared)
      throw std::runtime_error(in.string() + ": no deal in " + std::to_string(deals) +
                               " is cleared by the smart player; not written");
  }
  // Made again from its seed: not flushed to the disk (content writes hundreds).
  DataUtils::WriteToFile(out, DataUtils::SaveTiles(map, map.tiles), FileIO::WriteMode::Atomic);
}

void LevelCreator::SaveLevel(const MapData& map, const fs::path& out) {
  DataUtils::WriteToFile(out, DataUtils::SaveTiles(map, map.tiles));
}

namespace {

// Each header field beside the creator's own name for it: the one mapping, walked both ways.
template <typename Creator, typename Header, typename Visit>
void HeaderPairs(Creator& c, Header& h, Visit visit) {
  visit(c.moveLimit, h.moveLimit);
  visit(c.timeLimit, h.timeLimit);
  visit(c.coinReward, h.reward);
  visit(c.lvId, h.mapId);
  visit(c.star1, h.star1);
  visit(c.star2, h.star2);
  visit(c.star3, h.star3);
  visit(c.fenceDoorDir, h.fenceDir);
  visit(c.playMode, h.playMode);
}

}  // namespace

LevelHeader LevelCreator::Header() const {
  LevelHeader h;
  HeaderPairs(*this, h, [](const auto& mine, auto& header) { header = mine; });
  return h;
}

void LevelCreator::Header(const LevelHeader& h) {
  HeaderPairs(*this, h, [](auto& mine, const auto& header) { mine = header; });
}

}  // namespace Mahjong
