// What the services cost the main thread: one analytics event (the line in analytics.jsonl, and with a
// collector that is down the outbox too, at its bound), one interstitial opportunity (its counter in the
// preferences), and the remote configuration's poll each frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "data/Database.h"
#include "engine/Preferences.h"
#include "engine/core/Routine.h"
#include "services/AdsManager.h"
#include "services/FakeAds.h"
#include "services/RemoteConfigManager.h"
#include "services/TrackingManager.h"

using namespace Mahjong;
namespace fs = std::filesystem;

namespace {

// A fresh data folder for one benchmark, removed afterwards.
struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "mahjong-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    setenv("MAHJONG_DATA_DIR", path.c_str(), 1);
    unsetenv("MAHJONG_ANALYTICS_URL");
    Preferences::Reload();
    TrackingManager::Reset();
  }
  ~Folder() {
    TrackingManager::Reset();
    Preferences::Reload();
    fs::remove_all(path);
  }
  fs::path path;
};

const ResultInfo& Won() {
  static const Database progress;
  static const ResultInfo result(progress, 3, 12, false, 2, true, 80, 0);
  return result;
}

void BM_AnalyticsEvent(benchmark::State& state) {
  Folder folder;
  TrackingManager::Init(nullptr);
  for (auto _ : state) TrackingManager::EndLevel(Won());
}
BENCHMARK(BM_AnalyticsEvent);

// The collector refuses connections and the outbox is full: every event also goes to the outbox and,
// a tenth of the bound at a time, the oldest are dropped.
void BM_AnalyticsEventCollectorDown(benchmark::State& state) {
  Folder folder;
  setenv("MAHJONG_ANALYTICS_URL", "http://127.0.0.1:9/events", 1);
  TrackingManager::CollectorOptions options;
  options.firstRetrySeconds = options.maxRetrySeconds = 3600;  // one refused try, then quiet
  TrackingManager::SetCollectorOptions(options);
  TrackingManager::Init(nullptr);
  for (std::size_t i = 0; i < options.maxQueued; ++i) TrackingManager::EndLevel(Won());
  for (auto _ : state) TrackingManager::EndLevel(Won());
  state.counters["waiting"] = static_cast<double>(TrackingManager::PendingCount());
}
BENCHMARK(BM_AnalyticsEventCollectorDown);

void BM_InterstitialOpportunity(benchmark::State& state) {
  Folder folder;
  Scheduler frames;
  RemoteConfigManager remote;
  AdsManager ads(frames, std::make_unique<FakeAdsProvider>(), remote);
  Preferences::SetInt(AdsManager::IntervalKey, 1000000);  // counted, never shown
  int calls = 0;
  for (auto _ : state) ads.ShowInterstitial([&] { ++calls; }, 2, 5);
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_InterstitialOpportunity);

void BM_RemoteConfigPoll(benchmark::State& state) {
  RemoteConfigManager remote;
  for (auto _ : state) remote.Poll();
}
BENCHMARK(BM_RemoteConfigPoll);

}  // namespace

BENCHMARK_MAIN();
