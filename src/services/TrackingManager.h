#pragma once
// Analytics and attribution events. Every event becomes one JSON line in "analytics.jsonl" in the data
// folder: {"time": "2026-03-07T18:04:05.123Z", "service": "analytics" | "attribution", "name": ...,
// "params": {...}}. When a collector is named (--analytics URL, in the browser the page's ?analytics=URL,
// else MAHJONG_ANALYTICS_URL, else the preference "analytics_url"), the events are also posted there in
// batches (a JSON array per request) with retry and back-off, by a worker on the desktop and through the
// page's fetch in the browser; events not yet accepted wait in "analytics-outbox.jsonl" (bounded, oldest
// dropped first) and go out on the next run.
//
// Every operation runs on the main thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/PlayInfo.h"

namespace Mahjong {

struct TrackingKey {
  static constexpr std::string_view Settings = "settings";
  static constexpr std::string_view EndLevel = "end_level";
  static constexpr std::string_view NextLevel = "next_level";
  static constexpr std::string_view ReplayLevel = "replay_level";
  static constexpr std::string_view HomeLevel = "home_level";
  static constexpr std::string_view FirstOpen = "first_open";
  static constexpr std::string_view Complete3Games = "complete_3_games";
  // Parameters
  static constexpr std::string_view Music = "music";
  static constexpr std::string_view Sfx = "sfx";
  static constexpr std::string_view Theme = "theme";
  static constexpr std::string_view LevelId = "level_ID";
  static constexpr std::string_view Stars = "stars";
  static constexpr std::string_view PlayCounter = "play_counter";
  static constexpr std::string_view SessionCount = "session_count";
};

// A parameter of an analytics event: a string or a 64-bit integer.
using TrackingValue = std::variant<std::string, std::int64_t>;
using TrackingParams = std::vector<std::pair<std::string, TrackingValue>>;

// One per run of the program: the platform's services own it and the root hands it to the screens; a
// test makes its own (a new one is what a restart starts from).
class TrackingManager {
 public:
  static constexpr std::string_view FileName = "analytics.jsonl";
  static constexpr std::string_view OutboxName = "analytics-outbox.jsonl";
  static constexpr std::string_view CollectorEnvironment = "MAHJONG_ANALYTICS_URL";
  static constexpr std::string_view CollectorPreferenceKey = "analytics_url";

  struct CollectorOptions {
    std::size_t batchSize = 50;
    std::size_t maxQueued = 5000;  // beyond this the oldest waiting events are dropped
    double firstRetrySeconds = 1, maxRetrySeconds = 60;
    double connectSeconds = 2, readSeconds = 3;
  };

  // commandLineAddress: the command line's --analytics value (empty: not given), read by Init.
  explicit TrackingManager(std::string commandLineAddress = {});
  // Stops the collector; what was not sent stays in the outbox for the next run.
  ~TrackingManager();
  TrackingManager(const TrackingManager&) = delete;
  TrackingManager& operator=(const TrackingManager&) = delete;

  bool DoneInit = false;
  bool InitOk = false;  // the events can be recorded

  // Checks that the data folder takes the events (and starts the collector when one is named); the callback
  // gets the outcome, then DoneInit is set. Runs once per manager.
  void Init(std::function<void(bool)> callback);

  // ---- The game's events
  void TrackSettings(bool sfx, int theme, const std::string& bgm);
  void EndLevel(const ResultInfo& result);
  void NextLevel(const ResultInfo& result);
  void ReplayLevel(const ResultInfo& result);
  void HomeLevel(const ResultInfo& result, int sessonCount);
  void FinishLevel(std::string_view key, const ResultInfo& result);
  void ToHomeLevel(std::string_view key, const ResultInfo& result, int sessonCount);
  // An attribution event ("first_open", "complete_3_games") with its string values (usually none).
  void TrackAttribution(std::string_view name, const std::map<std::string, std::string>& values = {});
  // Any analytics event.
  void LogEvent(std::string_view name, const TrackingParams& params);

  // ---- The collector
  // The collector address Init uses: command line, environment, preference, else empty (none).
  std::string CollectorAddress() const;
  // Before Init.
  void SetCollectorOptions(const CollectorOptions& options);
  // Events written but not yet accepted by the collector.
  std::size_t PendingCount() const;
  // Waits up to `seconds` for the collector to accept everything waiting; true when nothing is left.
  // (Tests, and a last chance on quit.) The browser cannot wait: there it only says whether nothing is left.
  bool Flush(double seconds);
  // Stops the collector; what was not sent stays in the outbox for the next run.
  void Shutdown();

 private:
  // The collector and the log's write state.
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace Mahjong
