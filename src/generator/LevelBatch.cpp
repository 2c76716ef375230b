#include "generator/LevelBatch.h"

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>
#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

#include "board/BoardController.h"
#include "board/Extensions.h"
#include "board/PoolController.h"
#include "board/TileController.h"
#include "board/Utils.h"
#include "generator/GameTeam.h"
#include "generator/LevelCreator.h"
#include "generator/Thumbnail.h"

namespace Mahjong {

namespace fs = std::filesystem;

LevelBatch::LevelBatch() : drawList(std::make_shared<ConcurrentQueue<fs::path>>()) {}

LevelBatch::~LevelBatch() {
  CloseThread();
}

bool LevelBatch::GenerateInThread(int buildCount) {
  if (isRunning.exchange(true)) return false;
  if (thread.joinable()) thread.join();
  stop = false;
  failed = false;
  thread = std::thread([this, buildCount] {
    try {
      GenerateMaps(buildCount);
    } catch (const std::exception& e) {
      Report(e.what());
      failed = true;
    }
    {
      std::lock_guard lock(endMutex);
      isRunning = false;
    }
    ended.notify_all();
  });
  return true;
}

void LevelBatch::CloseThread() {
  stop = true;
  Wait();
}

void LevelBatch::Wait() {
  if (thread.joinable()) thread.join();
}

bool LevelBatch::WaitFor(std::chrono::milliseconds time) {
  std::unique_lock lock(endMutex);
  return ended.wait_for(lock, time, [this] { return !isRunning; });
}

std::uint64_t LevelBatch::RowSeed(std::uint64_t seed, int line) {
  // SplitMix64 of the pair, so neighbouring rows get unrelated streams.
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * std::uint64_t(line + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void LevelBatch::Report(const std::string& text) {
  std::lock_guard lock(reportMutex);
  if (onReport) onReport(text);
}

namespace {

// A board without views to build a level on while its thumbnail is drawn.
struct Scratch {
  BoardController board{Config::MaxWidth, Config::MaxHeight, Config::MaxLayer};
  PoolController pool{false, false};
  TileController tiles{board, pool};
};

}  // namespace

std::optional<fs::path> LevelBatch::DrawThumbnail(const fs::path& level, TileController& scratch) {
  try {
    return Thumbnail::Draw(level, scratch);
  } catch (const std::exception& e) {
    Report(std::string("thumbnail: ") + e.what());
    ++failedThumbnails;
    return std::nullopt;
  }
}

void LevelBatch::GenerateMaps(int buildCount) {
  isRunning = true;
  start = std::chrono::steady_clock::now();
  totalBuildIndex = 0;
  writtenNb = 0;
  failedRows = 0;
  failedThumbnails = 0;
  totalBuildNb = buildCount * int(mapInfoList.size());
  std::map<std::pair<std::string, int>, int> lines;  // folder and level id → line
  for (const MainMapInfo& row : mapInfoList) {
    const auto [it, inserted] = lines.emplace(std::pair(row.folder, row.lvId), row.line);
    if (!inserted) {
      isRunning = false;
      throw std::invalid_argument("lines " + std::to_string(it->second) + " and " + std::to_string(row.line) +
                                  (row.folder.empty() ? "" : " of " + row.folder) + " both have level id " +
                                  std::to_string(row.lvId) + ": their files would overwrite each other");
    }
  }

  // Larger levels take longer: they go first, so that no thread is left with a large row at the end. The
  // order does not change what is written, since every row has its own generators and folder.
  std::vector<int> order(mapInfoList.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return mapInfoList[size_t(a)].amount > mapInfoList[size_t(b)].amount;
  });
  const int threads = std::max(1, jobs);
  std::atomic<int> nextRow{0};
  std::atomic<int> rowsLeft{int(order.size())};
  // The games of each row's win-rate test are shared out over every worker: a worker without a row
  // left plays games of the rows still running, so that the last rows use every core.
  GameTeam team(0);
  // The log's registry starts at its first use, behind the library's own guard, which ThreadSanitizer does
  // not see: started here, before the workers log.
  spdlog::default_logger_raw();
  auto work = [&] {
    int done = 0;
    std::atomic<int> rowWritten{0};
    // Made at the worker's first row: a worker that gets none only plays games, and a one-row batch on
    // many threads does not build a level tool per thread before its first game.
    std::unique_ptr<LevelCreator> made;
    auto tool = [&]() -> LevelCreator& {
      if (made) return *made;
      made = std::make_unique<LevelCreator>();
      LevelCreator& creator = *made;
      creator.team = &team;
      creator.drawList = drawList;
      creator.stopFlag = &stop;
      creator.testWinRateTime = testWinRateTime;
      creator.faces = faces;
      // Enough attempts laid out ahead to keep every thread playing while this one lays out the next.
      creator.lookahead = Lookahead * threads;
      creator.onAttemptDone = [&] {
        ++done;
        ++totalBuildIndex;
      };
      creator.onReport = [this](const std::string& text) { Report(text); };
      creator.onWritten = [this, &rowWritten](const fs::path& path) {
        ++writtenNb;
        ++rowWritten;
        // On whichever thread of the batch wrote the file: each has its board to draw on.
        thread_local std::unique_ptr<Scratch> scratch;
        if (thumbnails && !scratch) scratch = std::make_unique<Scratch>();
        if (thumbnails) DrawThumbnail(path, scratch->tiles);
        std::lock_guard lock(reportMutex);
        if (onWritten) onWritten(path);
      };
      return creator;
    };
    for (int r; !stop && (r = nextRow++) < int(order.size());) {
      const MainMapInfo& row = mapInfoList[size_t(order[size_t(r)])];
      LevelCreator& creator = tool();
      const std::uint64_t rowSeed = RowSeed(seed, row.line);
      Utils::Rand().Seed(rowSeed);
      Extensions::rng().Seed(~rowSeed);
      creator.coinReward = 0;
      creator.moveLimit = 0;
      creator.fenceDoorDir = Direction::Bottom;
      creator.exportFolderPath = row.folder.empty() ? exportFolderPath : exportFolderPath / row.folder;
      creator.lvId = row.lvId;
      creator.width = row.width;
      creator.height = row.height;
      creator.totalLayer = row.layer;
      creator.amount = row.amount;
      creator.oddPriority = row.oddPriority;
      creator.baseFill = row.fillRate;
      creator.winRate = row.winRate;
      creator.symmetry = row.symmetry;
      creator.playMode = row.mode;
      creator.star1 = row.star1;
      creator.star2 = row.star2;
      creator.star3 = row.star3;
      creator.timeLimit = row.reward;
      creator.specialTileService.Init(row.objectiveData, row.blockerData, row.powerupData);
      done = 0;
      rowWritten = 0;
      const std::string where = (row.folder.empty() ? "" : row.folder + " ") + "line " +
                                std::to_string(row.line) + " (level " + std::to_string(row.lvId) + "): ";
      try {
        creator.GenerateCurrentMap(buildCount);
        if (!stop && rowWritten == 0)
          Report(where + "warning: no level written in " + std::to_string(buildCount) +
                 " attempts: try more attempts, or settings that suit the board");
      } catch (const std::exception& e) {
        Report(where + e.what());
        ++failedRows;
      }
      // A row that stopped early still counts its attempts, so that the progress reaches its total.
      if (!stop) totalBuildIndex += buildCount - done;
      --rowsLeft;
    }
    // Lent workers look again once a worker leaves its rows (all taken, or the batch stopped).
    team.Wake();
    std::unique_ptr<GameBoard> spare;
    if (!made) spare = std::make_unique<GameBoard>();
    team.Lend(made ? made->Games() : *spare, [&] { return stop || rowsLeft == 0; });
  };
  GameTeam::RunThreads(threads, work);
  isRunning = false;
}

double LevelBatch::TotalTime() const {
  if (start == std::chrono::steady_clock::time_point{}) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string LevelBatch::ShowProcessText() const {
  // "#.##": at most two decimals, no trailing zeros, no zero before the point.
  std::string time = fmt::format("{:.2f}", TotalTime());
  while (!time.empty() && time.back() == '0') time.pop_back();
  if (!time.empty() && time.back() == '.') time.pop_back();
  if (time.rfind("0.", 0) == 0 || time == "0") time.erase(0, 1);
  return fmt::format("{} {}/{}", time, totalBuildIndex.load(), totalBuildNb.load());
}

std::vector<fs::path> LevelBatch::DrawThumbnails(const std::vector<fs::path>& levels, int threadCount) {
  std::atomic<size_t> next{0};
  std::vector<std::optional<fs::path>> drawn(levels.size());
  auto work = [&] {
    Scratch scratch;
    for (size_t i; (i = next++) < levels.size();) drawn[i] = DrawThumbnail(levels[i], scratch.tiles);
  };
  GameTeam::RunThreads(std::max(1, threadCount), work);
  std::vector<fs::path> pictures;
  for (std::optional<fs::path>& picture : drawn)
    if (picture) pictures.push_back(std::move(*picture));
  return pictures;
}

}  // namespace Mahjong
