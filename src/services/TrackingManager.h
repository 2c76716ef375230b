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

struct TrackingManager {
  static constexpr std::string_view FileName = "analytics.jsonl";
  static constexpr std::string_view OutboxName = "analytics-outbox.jsonl";
  static constexpr std::string_view CollectorEnvironment = "MAHJONG_ANALYTICS_URL";
  static constexpr std::string_view CollectorPreferenceKey = "analytics_url";

  static inline bool DoneInit = false;
  static inline bool InitOk = false;  // the events can be recorded

  // Checks that the data folder takes the events (and starts the collector when one is named); the callback
  // gets the outcome, then DoneInit is set. Runs once per process.
  static void Init(std::function<void(bool)> callback);

  // ---- The game's events
  static void TrackSettings(bool sfx, int theme, const std::string& bgm);
  static void EndLevel(const ResultInfo& result);
  static void NextLevel(const ResultInfo& result);
  static void ReplayLevel(const ResultInfo& result);
  static void HomeLevel(const ResultInfo& result, int sessonCount);
  static void FinishLevel(std::string_view key, const ResultInfo& result);
  static void ToHomeLevel(std::string_view key, const ResultInfo& result, int sessonCount);
  // An attribution event ("first_open", "complete_3_games") with its string values (usually none).
  static void TrackAttribution(std::string_view name, const std::map<std::string, std::string>& values = {});
  // Any analytics event.
  static void LogEvent(std::string_view name, const TrackingParams& params);

  // ---- The collector
  struct CollectorOptions {
    std::size_t batchSize = 50;
    std::size_t maxQueued = 5000;  // beyond this the oldest waiting events are dropped
    double firstRetrySeconds = 1, maxRetrySeconds = 60;
    double connectSeconds = 2, readSeconds = 3;
  };
  // The command line's --analytics value (empty: not given). Read by Init.
  static void SetCommandLineAddress(std::string url);
  // The collector address Init uses: command line, environment, preference, else empty (none).
  static std::string CollectorAddress();
  static void SetCollectorOptions(const CollectorOptions& options);
  // Events written but not yet accepted by the collector.
  static std::size_t PendingCount();
  // Waits up to `seconds` for the collector to accept everything waiting; true when nothing is left.
  // (Tests, and a last chance on quit.) The browser cannot wait: there it only says whether nothing is left.
  static bool Flush(double seconds);
  // Stops the collector; what was not sent stays in the outbox for the next run.
  static void Shutdown();

  // Back to the state at program start (tests; a restart): stops the worker, forgets the flags.
  static void Reset();
};

}  // namespace Mahjong
