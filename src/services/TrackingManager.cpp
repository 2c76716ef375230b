#include "services/TrackingManager.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <thread>

#include "engine/Preferences.h"
#include "engine/core/DataFolder.h"
#include "engine/core/FileIO.h"
#include "services/Http.h"

namespace Mahjong {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

std::string Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

// Something that is not a regular file where a log of events belongs (a folder, a FIFO, a link to a
// device) is moved aside with a log line: writing to it could block or fill memory, never store events.
bool MoveAsideSpecial(const fs::path& path) {
  if (!FileIO::IsSpecial(path)) return false;
  try {
    spdlog::error("analytics: {} is not a regular file; moved it aside as {}", path.string(),
                  FileIO::KeepAside(path).string());
    return true;
  } catch (const std::exception& e) {
    spdlog::error("analytics: {} is not a regular file and cannot be moved aside ({})", path.string(),
                  e.what());
    return false;
  }
}

// Opens the file for appending without ever waiting on it (a FIFO without a reader fails at once);
// -1 when it is not a regular file that can be opened.
int OpenForAppend(const fs::path& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    if (fd >= 0) ::close(fd);
    if (attempt > 0 || !MoveAsideSpecial(path)) return -1;
  }
  return -1;
}

// Appends one line in a single write, so lines of one run never interleave; a line cut short by a crash
// before this run is closed off first, so it cannot swallow the new one.
bool AppendLine(const fs::path& path, const std::string& line, bool& tailChecked) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  const int fd = OpenForAppend(path);
  if (fd < 0) return false;
  std::string text;
  if (!tailChecked) {
    tailChecked = true;
    struct stat info {};
    char last = '\n';
    if (::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 &&
        last != '\n')
      text = "\n";
  }
  text += line;
  text += '\n';
  const char* data = text.data();
  std::size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ok;
}

// What both builds' collectors share: the events waiting, oldest first, mirrored in the outbox file, the
// batches cut from them, and what an answer does to them. The desktop's collector calls these under its
// lock; the browser's on the main thread.
class Outbox {
 protected:
  Outbox(std::string url, fs::path outbox, TrackingManager::CollectorOptions options)
      : url(std::move(url)), outbox(std::move(outbox)), options(options) {}

  struct Entry {
    std::uint64_t id;
    std::string line;
  };

  // The outbox grows by appending; it is rewritten whole only when sent events leave it or it overflows,
  // so an event costs the main thread one short write however much waits.
  void Append(const std::string& line) {
    queue.push_back({++lastId, line});
    if (DropOverflow()) {
      SaveOutbox();
    } else if (!AppendLine(outbox, line, outboxTailChecked)) {
      spdlog::error("analytics: cannot append to {}", outbox.string());
    }
  }

  // Lines that are not JSON objects are left out (a damaged outbox loses only what is damaged).
  void LoadOutbox() {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(outbox, error))) return;
    if (MoveAsideSpecial(outbox)) return;
    std::vector<std::uint8_t> bytes;
    try {
      // 5000 events of a few hundred bytes each, with room to spare.
      bytes = FileIO::LoadFile(outbox, 16u << 20);
    } catch (const std::exception& e) {
      try {
        spdlog::error("analytics: {}; moved it aside as {}", e.what(), FileIO::KeepAside(outbox).string());
      } catch (const std::exception& aside) {
        spdlog::error("analytics: {}; {}", e.what(), aside.what());
      }
      return;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    int number = 0, damaged = 0;
    while (std::getline(in, line)) {
      ++number;
      if (line.empty()) continue;
      const auto parsed = ordered_json::parse(line, nullptr, false);
      if (parsed.is_discarded() || !parsed.is_object()) {
        ++damaged;
        continue;
      }
      queue.push_back({++lastId, line});
    }
    if (damaged > 0)
      spdlog::warn("analytics: {} damaged lines of {} left out ({} lines read)", damaged, outbox.string(),
                   number);
    if (DropOverflow() || damaged > 0) SaveOutbox();
  }

  // Beyond the bound the oldest events go, a tenth of the bound at a time so that rewrites stay rare.
  bool DropOverflow() {
    if (queue.size() <= options.maxQueued) return false;
    const std::size_t drop = queue.size() - (options.maxQueued - options.maxQueued / 10);
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(drop));
    spdlog::warn("analytics: the outbox holds more than {} events; dropped the {} oldest", options.maxQueued,
                 drop);
    return true;
  }

  void SaveOutbox() {
    std::string text;
    for (const Entry& e : queue) text += e.line + "\n";
    try {
      FileIO::SaveFile(outbox, text);
    } catch (const std::exception& e) {
      spdlog::error("analytics: cannot write {}: {}", outbox.string(), e.what());
    }
  }

  // The oldest waiting events as one JSON array, at most a batch of them; `lastSent` is the newest sent.
  std::string NextBatch(std::uint64_t& lastSent) const {
    std::string body = "[";
    std::size_t n = 0;
    for (const Entry& e : queue) {
      if (n == options.batchSize) break;
      if (n++ > 0) body += ",";
      body += e.line;
      lastSent = e.id;
    }
    return body + "]";
  }

  Http::Request BatchRequest(std::uint64_t& lastSent) const {
    return {.method = "POST", .url = url, .body = NextBatch(lastSent), .contentType = "application/json"};
  }

  Http::Limits BatchLimits() const {
    return {options.connectSeconds, options.readSeconds, options.connectSeconds + options.readSeconds, 4096};
  }

  // The collector took the batch up to `lastSent`: those events leave the outbox.
  void Accepted(std::uint64_t lastSent) {
    std::erase_if(queue, [lastSent](const Entry& e) { return e.id <= lastSent; });
    SaveOutbox();
    if (failing) spdlog::info("analytics: the collector accepts events again");
    failing = false;
    backoff = 0;
  }

  // The batch was refused: the seconds to wait before the next try, doubling up to the bound.
  double Refused(const std::string& error) {
    backoff = backoff == 0 ? options.firstRetrySeconds : std::min(backoff * 2, options.maxRetrySeconds);
    if (!failing) spdlog::warn("analytics: the collector refused a batch ({}); retrying", error);
    failing = true;
    return backoff;
  }

  using Clock = std::chrono::steady_clock;
  static Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }

  const std::string url;
  const fs::path outbox;
  const TrackingManager::CollectorOptions options;
  std::deque<Entry> queue;

 private:
  std::uint64_t lastId = 0;
  bool outboxTailChecked = false;
  double backoff = 0;
  bool failing = false;
};

#ifdef __EMSCRIPTEN__

// The browser's collector: one batch at a time through the page's fetch, looked at and retried from
// timers on the main thread (they run while the page is hidden too, where frames stop).
class Collector : Outbox {
 public:
  Collector(std::string url, fs::path outbox, TrackingManager::CollectorOptions options)
      : Outbox(std::move(url), std::move(outbox), options) {
    LoadOutbox();
    Wake(0);
  }

  void Add(const std::string& line) {
    Append(line);
    Wake(0);
  }

  std::size_t Pending() const { return queue.size(); }

  // The main thread cannot wait for the page's answers: this says whether everything went already.
  bool Flush(double) const { return queue.empty(); }

 private:
  // How often an exchange under way is looked at.
  static constexpr int LookMillis = 50;

  // At most one timer waits at any time; a collector gone when it fires is not touched.
  void Wake(double seconds) {
    if (timerSet) return;
    timerSet = true;
    auto* token = new std::weak_ptr<Collector*>(self);
    emscripten_async_call(
        [](void* arg) {
          std::unique_ptr<std::weak_ptr<Collector*>> token(static_cast<std::weak_ptr<Collector*>*>(arg));
          if (auto alive = token->lock()) {
            try {
              (*alive)->Step();
            } catch (const std::exception& e) {
              spdlog::error("analytics: {}", e.what());
            }
          }
        },
        token, std::max(0, static_cast<int>(seconds * 1000)));
  }

  void Step() {
    timerSet = false;
    if (flight) {
      if (!flight->Done()) return Wake(LookMillis / 1000.0);
      const Http::Result result = flight->Take();
      flight.reset();
      if (result.ok)
        Accepted(flightLast);
      else
        nextTry = After(Refused(result.error));
    }
    if (queue.empty()) return;
    if (const auto now = Clock::now(); now < nextTry)
      return Wake(std::chrono::duration<double>(nextTry - now).count());
    flight = Http::Start(BatchRequest(flightLast), BatchLimits());
    Wake(LookMillis / 1000.0);
  }

  std::shared_ptr<Http::Exchange> flight;
  std::uint64_t flightLast = 0;
  Clock::time_point nextTry = Clock::now();
  bool timerSet = false;
  std::shared_ptr<Collector*> self = std::make_shared<Collector*>(this);
};

#else

// The desktop's collector: a worker posts the oldest waiting events, in batches, until none are left.
class Collector : Outbox {
 public:
  Collector(std::string url, fs::path outbox, TrackingManager::CollectorOptions options)
      : Outbox(std::move(url), std::move(outbox), options) {
    LoadOutbox();
    worker = std::thread([this] { Run(); });
  }
  ~Collector() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    worker.join();
  }

  void Add(const std::string& line) {
    {
      std::lock_guard lock(mutex);
      Append(line);
    }
    changed.notify_all();
  }

  std::size_t Pending() {
    std::lock_guard lock(mutex);
    return queue.size();
  }

  bool Flush(double seconds) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return queue.empty(); });
  }

 private:
  void Run() {
    Clock::time_point nextTry = Clock::now();
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (queue.empty()) {
        changed.wait(lock, [this] { return stopping || !queue.empty(); });
        continue;
      }
      if (Clock::now() < nextTry) {
        changed.wait_until(lock, nextTry, [this] { return stopping; });
        continue;
      }
      std::uint64_t lastSent = 0;
      const Http::Request request = BatchRequest(lastSent);
      lock.unlock();
      const Http::Result result = Http::Post(request.url, request.body, request.contentType, BatchLimits());
      lock.lock();
      if (result.ok) {
        Accepted(lastSent);
        changed.notify_all();
      } else {
        nextTry = After(Refused(result.error));
      }
    }
  }

  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  std::thread worker;
};

#endif

ordered_json Params(const TrackingParams& params) {
  ordered_json object = ordered_json::object();
  for (const auto& param : params) std::visit([&](const auto& v) { object[param.first] = v; }, param.second);
  return object;
}

std::string LevelId(const ResultInfo& result) {
  return std::to_string(result.packId) + "_" + std::to_string(result.mapId);
}

}  // namespace

struct TrackingManager::State {
  CollectorOptions options;
  std::string commandLine;
  std::unique_ptr<Collector> collector;
  bool tailChecked = false;
  bool writeFailed = false;

  void Record(std::string_view service, std::string_view name, ordered_json params) {
    ordered_json line;
    line["time"] = Now();
    line["service"] = service;
    line["name"] = name;
    line["params"] = std::move(params);
    const std::string text = line.dump();
    if (AppendLine(DataFolder::File(FileName), text, tailChecked)) {
      writeFailed = false;
    } else if (!writeFailed) {
      writeFailed = true;
      spdlog::error("analytics: cannot append to {}", DataFolder::File(FileName).string());
    }
    if (collector) collector->Add(text);
  }
};

TrackingManager::TrackingManager(std::string commandLineAddress) : state(std::make_unique<State>()) {
  state->commandLine = std::move(commandLineAddress);
}

TrackingManager::~TrackingManager() = default;

void TrackingManager::Init(std::function<void(bool)> callback) {
  if (DoneInit) {
    if (callback) callback(InitOk);
    return;
  }
  std::error_code error;
  const fs::path folder = DataFolder::Path();
  fs::create_directories(folder, error);
  const bool ok = fs::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
  if (ok) {
    InitOk = true;
    const std::string url = CollectorAddress();
    if (!url.empty()) {
      std::string origin, path, why;
      if (Http::SplitUrl(url, origin, path, why)) {
        try {
          state->collector = std::make_unique<Collector>(url, DataFolder::File(OutboxName), state->options);
          spdlog::info("analytics: sending events to {}", url);
        } catch (const std::system_error& e) {
          spdlog::error("analytics: no worker for the collector ({}); events stay in {}", e.what(), FileName);
        }
      } else {
        spdlog::error("analytics: collector address {} refused: {}", url, why);
      }
    }
  } else {
    spdlog::error("analytics: the data folder {} cannot be written; status unavailable", folder.string());
  }
  if (callback) callback(ok);
  DoneInit = true;
}

void TrackingManager::LogEvent(std::string_view name, const TrackingParams& params) {
  state->Record("analytics", name, Params(params));
}

void TrackingManager::TrackAttribution(std::string_view name,
                                       const std::map<std::string, std::string>& values) {
  ordered_json params = ordered_json::object();
  for (const auto& [key, value] : values) params[key] = value;
  state->Record("attribution", name, std::move(params));
}

void TrackingManager::TrackSettings(bool sfx, int theme, const std::string& bgm) {
  LogEvent(TrackingKey::Settings, {{std::string(TrackingKey::Music), bgm},
                                   {std::string(TrackingKey::Sfx), std::string(sfx ? "1" : "0")},
                                   {std::string(TrackingKey::Theme), std::to_string(theme)}});
}

void TrackingManager::FinishLevel(std::string_view key, const ResultInfo& result) {
  LogEvent(key, {{std::string(TrackingKey::LevelId), LevelId(result)},
                 {std::string(TrackingKey::Stars), std::to_string(result.star)},
                 {std::string(TrackingKey::PlayCounter), std::int64_t{result.finishCount}}});
}

void TrackingManager::ToHomeLevel(std::string_view key, const ResultInfo& result, int sessonCount) {
  LogEvent(key, {{std::string(TrackingKey::LevelId), LevelId(result)},
                 {std::string(TrackingKey::Stars), std::to_string(result.star)},
                 {std::string(TrackingKey::PlayCounter), std::int64_t{result.finishCount}},
                 {std::string(TrackingKey::SessionCount), std::to_string(sessonCount)}});
}

void TrackingManager::EndLevel(const ResultInfo& result) {
  FinishLevel(TrackingKey::EndLevel, result);
}
void TrackingManager::NextLevel(const ResultInfo& result) {
  FinishLevel(TrackingKey::NextLevel, result);
}
void TrackingManager::ReplayLevel(const ResultInfo& result) {
  FinishLevel(TrackingKey::ReplayLevel, result);
}
void TrackingManager::HomeLevel(const ResultInfo& result, int sessonCount) {
  ToHomeLevel(TrackingKey::HomeLevel, result, sessonCount);
}

std::string TrackingManager::CollectorAddress() const {
  if (!state->commandLine.empty()) return state->commandLine;
  if (const char* env = std::getenv(std::string(CollectorEnvironment).c_str()); env && *env) return env;
  return Preferences::GetString(CollectorPreferenceKey);
}

void TrackingManager::SetCollectorOptions(const CollectorOptions& options) {
  state->options = options;
}

std::size_t TrackingManager::PendingCount() const {
  return state->collector ? state->collector->Pending() : 0;
}

bool TrackingManager::Flush(double seconds) {
  return state->collector ? state->collector->Flush(seconds) : true;
}

void TrackingManager::Shutdown() {
  state->collector.reset();
}

}  // namespace Mahjong
