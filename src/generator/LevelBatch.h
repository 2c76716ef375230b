#pragma once
// A batch: every row of a level parameter table generated with the same number of attempts, rows spread
// over worker threads, each with its own level tool. The written level files are queued for thumbnails.
// A run with a seed writes the same files with the same bytes whatever the number of threads: each row
// draws from generators seeded by the seed and the row's line in the table, so a slice of a table writes
// the files the whole table would.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/Config.h"
#include "engine/core/StdCompat.h"
#include "generator/ConcurrentQueue.h"
#include "generator/MainMapInfo.h"

namespace Mahjong {

class TileController;

class LevelBatch {
 public:
  LevelBatch();
  ~LevelBatch();
  LevelBatch(const LevelBatch&) = delete;
  LevelBatch& operator=(const LevelBatch&) = delete;

  // The tool's attempts per row.
  static constexpr int BuildPerFile = 100;
  // Attempts a row lays out ahead of the one whose games it gathers, per thread of the batch.
  static constexpr int Lookahead = 2;

  // Starts GenerateMaps on a new thread; false (and nothing happens) while a batch is running.
  bool GenerateInThread(int buildCount);
  // The batch on this thread (its rows on `jobs` worker threads). Two rows with one level id would write
  // the same file names, so such a table throws std::invalid_argument before anything is written.
  void GenerateMaps(int buildCount);
  // Stops a running batch cooperatively (between attempts and between deals) and waits for it. Files
  // already written stay.
  void CloseThread();
  // Waits for a batch started by GenerateInThread to end.
  void Wait();
  // Waits at most `time` for it; true when no batch runs (any more).
  bool WaitFor(std::chrono::milliseconds time);

  // "{seconds as #.##} {done}/{total}"
  std::string ShowProcessText() const;
  double TotalTime() const;

  // The seed of a row's generators, from the batch's seed and the row's line.
  static std::uint64_t RowSeed(std::uint64_t seed, int line);

  // Draws the thumbnails of the given level files on `jobs` threads; returns the pictures written, in the
  // order of levels. Each level that fails is reported and has none.
  std::vector<std::filesystem::path> DrawThumbnails(const std::vector<std::filesystem::path>& levels,
                                                    int jobs);

  // Settings
  std::vector<MainMapInfo> mapInfoList;
  std::filesystem::path exportFolderPath;
  int jobs = 1;
  std::uint64_t seed = 0;
  int testWinRateTime = 1000;
  // The faces the workers' deals draw from (LevelCreator::faces).
  int faces = Config::MaxTileType;
  // Each level's thumbnail is drawn right after its file, by the thread that wrote it, so that a batch
  // killed at any moment leaves at most the levels being drawn without their pictures (the thumbnails
  // command draws them later).
  bool thumbnails = false;

  // Output. onReport is called from worker threads, one call at a time.
  std::shared_ptr<ConcurrentQueue<std::filesystem::path>> drawList;
  std::function<void(const std::string&)> onReport;
  // Each written level file, once its thumbnail is drawn; from worker threads, one call at a time (shared
  // with onReport).
  std::function<void(const std::filesystem::path&)> onWritten;

  // Progress, readable from any thread
  std::atomic<bool> isRunning{false};
  std::atomic<int> totalBuildIndex{0};
  std::atomic<int> totalBuildNb{0};
  std::atomic<int> writtenNb{0};
  std::atomic<int> failedRows{0};
  std::atomic<int> failedThumbnails{0};  // reported one by one
  // A batch started by GenerateInThread that could not run at all (reported).
  std::atomic<bool> failed{false};

 private:
  void Report(const std::string& text);
  // Draws one thumbnail and returns its path; none (and reported) when it fails.
  std::optional<std::filesystem::path> DrawThumbnail(const std::filesystem::path& level,
                                                     TileController& scratch);

  std::atomic<bool> stop{false};
  std::thread thread;
  std::mutex endMutex;
  std::condition_variable ended;
  std::mutex reportMutex;
  std::chrono::steady_clock::time_point start{};
};

}  // namespace Mahjong
