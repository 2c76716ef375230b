/*
 * Keeps a schedule of reminders in a JSON file, raises those that are due, and books one for the
 * evening whenever the game is left. Control runs down three layers: LocalPushManager reacts to
 * pause, resume and quit, LocalNotification adds the channel and a daily repeat, and
 * DesktopNotificationService holds the list and writes it out after each change. The way back up
 * is by events: Poll shows a due entry and raises onReceived, which LocalNotification passes on to
 * its own listeners. The service has to outlive both upper layers, since their destructors still
 * unregister from it.
 */
#include "services/Notifications.h"

#include <spdlog/spdlog.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <ctime>

#include "engine/core/DataFolder.h"
#include "engine/core/FileIO.h"
#include "engine/core/JsonFields.h"

namespace Mahjong {

namespace fs = std::filesystem;

namespace {

// Local wall-clock time, for the log line in CreateNotification.
std::string LocalText(SystemTime t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

#ifdef __EMSCRIPTEN__
// The page raises no reminder (PlatformServices never polls the schedule there): the log is all.
void ShowOnDesktop(const ScheduledNotification& n) {
  spdlog::info("notification: {}: {}", n.title, n.text);
}
#else
// libnotify, loaded at run time so that the game neither needs it to build nor to run.
struct LibNotify {
  using Init = int (*)(const char*);
  using New = void* (*)(const char*, const char*, const char*);
  using Show = int (*)(void*, void**);
  using Close = int (*)(void*, void**);
  using Unref = void (*)(void*);
  void* library = nullptr;
  Init init = nullptr;
  New create = nullptr;
  Show show = nullptr;
  Close close = nullptr;
  Unref unref = nullptr;
  bool ready = false;

  // The function-local static loads the library once, on first use. A failed load is remembered
  // too, so its log line appears once and later reminders go straight to the log.
  static LibNotify& Get() {
    static LibNotify lib = Load();
    return lib;
  }

 private:
  static LibNotify Load() {
    LibNotify lib;
    // RTLD_NOW resolves the library's symbols here, so a broken installation gives null at this
    // point instead of failing at a later call. RTLD_LOCAL keeps those symbols away from libraries
    // loaded afterwards.
    lib.library = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib.library) {
      spdlog::info("notifications: libnotify is not installed; reminders go to the log");
      return lib;
    }
    lib.init = reinterpret_cast<Init>(dlsym(lib.library, "notify_init"));
    lib.create = reinterpret_cast<New>(dlsym(lib.library, "notify_notification_new"));
    lib.show = reinterpret_cast<Show>(dlsym(lib.library, "notify_notification_show"));
    lib.close = reinterpret_cast<Close>(dlsym(lib.library, "notify_notification_close"));
    // This one belongs to GObject, not libnotify: dlsym on a handle also searches the libraries
    // that the handle's library depends on.
    lib.unref = reinterpret_cast<Unref>(dlsym(lib.library, "g_object_unref"));
    // The order matters: init is called last, after the pointers that ShowOnDesktop uses are known
    // to be there.
    lib.ready = lib.init && lib.create && lib.show && lib.unref && lib.init("Mahjong");
    if (!lib.ready) spdlog::info("notifications: the desktop's notification service is not available");
    return lib;
  }
};

void ShowOnDesktop(const ScheduledNotification& n) {
  LibNotify& lib = LibNotify::Get();
  if (lib.ready) {
    if (void* note = lib.create(n.title.c_str(), n.text.c_str(), nullptr)) {
      const bool shown = lib.show(note, nullptr);
      // The caller owns the note that create returned, so it is released whether or not it could
      // be shown.
      lib.unref(note);
      if (shown) return;
    }
  }
  // Reached when the library is not ready, the note could not be created or show reported failure,
  // so the reminder leaves a trace in each case.
  spdlog::info("notification: {}: {}", n.title, n.text);
}
#endif

constexpr std::int64_t LatestFireTime = 253'402'300'799;      // 9999-12-31 23:59:59 UTC
// 100 * 366 * 86,400 = 3,162,240,000 seconds, which does not fit in 32 bits: hence the LL on the
// first factor.
constexpr std::int64_t LongestRepeat = 100LL * 366 * 86'400;  // a century

using JsonFields::Member;
using JsonFields::Range;
using JsonFields::Required;

// Keys in the order the file has always had them (alphabetical). Times the clock cannot hold (converting
// them would overflow) mark a damaged file.
const JsonFields::Table<ScheduledNotification>& Fields() {
  using N = ScheduledNotification;
  // Used for reading and for writing, so a field added here is both stored and loaded. A repeat of
  // 0 is valid: Poll treats it as a reminder that fires once.
  static const JsonFields::Table<N> table{
      {"channel", Member<&N::channel>, std::nullopt, Required},
      {"data", Member<&N::data>},
      {"fireTime", Member<&N::fireTime>, Range{0, LatestFireTime}, Required},
      {"id", Member<&N::id>, std::nullopt, Required},
      {"largeIcon", Member<&N::largeIcon>},
      {"repeatSeconds", Member<&N::repeat>, Range{0, LongestRepeat}, Required},
      {"smallIcon", Member<&N::smallIcon>},
      {"text", Member<&N::text>, std::nullopt, Required},
      {"title", Member<&N::title>, std::nullopt, Required},
  };
  return table;
}

}  // namespace

// ---- DesktopNotificationService

DesktopNotificationService::DesktopNotificationService() : show(ShowOnDesktop) {
  const fs::path path = DataFolder::File(FileName);
  std::error_code error;
  // symlink_status does not follow links: a link whose target is gone counts as present and goes
  // on to the load, instead of passing for a schedule that was never stored.
  if (!fs::exists(fs::symlink_status(path, error))) return;
  try {
    // One reminder, or a handful: far below this.
    const std::vector<std::uint8_t> bytes = FileIO::LoadFile(path, 1u << 20);
    const JsonFields::Json stored = JsonFields::Json::parse(bytes.begin(), bytes.end());
    if (!stored.is_array()) throw std::runtime_error("not a JSON array");
    // Each entry is appended first and filled in place, so an entry that fails half way is already
    // in the list when the exception leaves the loop.
    for (size_t i = 0; i < stored.size(); ++i)
      Fields().Read(stored[i], scheduled.emplace_back(), "entry " + std::to_string(i) + ": ");
  } catch (const std::exception& e) {
    // All or nothing: entries read before the damaged one are dropped with it.
    scheduled.clear();
    // Moving the file aside can fail as well. The inner try keeps that from escaping the
    // constructor, and the game starts with an empty schedule either way.
    try {
      const fs::path aside = FileIO::KeepAside(path);
      spdlog::error("notifications: {} is damaged ({}); kept as {}, nothing scheduled", path.string(),
                    e.what(), aside.string());
    } catch (const std::exception& aside) {
      spdlog::error("notifications: {} is damaged ({}) and stays ({}); nothing scheduled", path.string(),
                    e.what(), aside.what());
    }
  }
}

DesktopNotificationService::~DesktopNotificationService() = default;

// The first call may load the library and connect to the service, as the first reminder shown
// would.
bool DesktopNotificationService::DesktopAvailable() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return LibNotify::Get().ready;
#endif
}

// Writes the whole list anew. A failure is only logged: the schedule in memory stays valid for
// this run, and the next change tries to write again.
void DesktopNotificationService::Save() const {
  std::string stored = "[";
  // The text starts as "[", one character long, so a size above 1 means that an entry is already
  // there and a comma is due.
  for (const ScheduledNotification& n : scheduled)
    stored += (stored.size() > 1 ? "," : "") + Fields().Write(n);
  stored += ']';
  try {
    std::error_code error;
    fs::create_directories(DataFolder::Path(), error);
    FileIO::SaveFile(DataFolder::File(FileName), stored + "\n");
  } catch (const std::exception& e) {
    spdlog::error("notifications: cannot store the schedule: {}", e.what());
  }
}

void DesktopNotificationService::RegisterChannel(const std::string& id, const std::string& name,
                                                 const std::string&) {
  spdlog::info("notifications: channel {} ({})", id, name);
}

// Dropping entries with the same id before appending keeps one entry per id. LocalPushManager
// relies on it: its reminder uses the same id each time, so a new one takes the old one's place.
void DesktopNotificationService::Schedule(const ScheduledNotification& notification) {
  std::erase_if(scheduled, [&](const ScheduledNotification& n) { return n.id == notification.id; });
  scheduled.push_back(notification);
  Save();
}

void DesktopNotificationService::Cancel(int id) {
  // An unknown id changes nothing and costs no write.
  if (std::erase_if(scheduled, [id](const ScheduledNotification& n) { return n.id == id; }) > 0) Save();
}

void DesktopNotificationService::CancelDisplayed(int id) {
  // A repeating reminder adds its id at each raise; this removes all the copies. The list lives in
  // memory only, so there is nothing to save.
  std::erase(displayed, id);
}

void DesktopNotificationService::CancelAll() {
  scheduled.clear();
  Save();
}

// Goes through the list once. A due entry is raised once per call, however many repetitions have
// passed, and then either moves past now or leaves the list.
int DesktopNotificationService::Poll(SystemTime now) {
  int raised = 0;
  bool changed = false;
  for (auto it = scheduled.begin(); it != scheduled.end();) {
    if (it->fireTime > now) {
      ++it;
      continue;
    }
    // A reminder missed while the game was not running is not raised late; one is shown per fire time.
    if (show) show(*it);
    // Counted even when show is empty: listeners of onReceived are told all the same.
    ++raised;
    displayed.push_back(it->id);
    onReceived.Raise(Notification{it->id, it->channel, it->data});
    changed = true;
    if (it->repeat.count() > 0) {
      // The first repetition after now, in one step: counting up to it could take years of steps.
      const auto behind = std::chrono::duration_cast<std::chrono::seconds>(now - it->fireTime);
      // With a daily repeat due Monday 19:00 and now Wednesday 20:00, behind is 176,400 s; 176,400
      // / 86,400 gives 2, plus 1 is 3 days, so the next time is Thursday 19:00.
      it->fireTime += it->repeat * (behind / it->repeat + 1);
      while (it->fireTime <= now) it->fireTime += it->repeat;  // a part of a second left over
      ++it;
    } else {
      it = scheduled.erase(it);
    }
  }
  // One write for the whole pass, and none on the usual call where nothing was due.
  if (changed) Save();
  return raised;
}

// ---- LocalNotification

LocalNotification::LocalNotification(NotificationService* service) : service(service) {}

// The handler in onReceived holds a pointer to this object and must be gone before the object is.
LocalNotification::~LocalNotification() {
  UnregisterEvents();
}

void LocalNotification::Init(const std::string& id, const std::string& name, const std::string& description) {
  // CreateNotification puts this channel on new reminders, while the cached copies serve
  // OnApplicationEnter.
  currentChannel = id;
  cacheId = id;
  cacheName = name;
  cacheDes = description;
  NotifyLastNotification(id, name, description);
}

void LocalNotification::NotifyLastNotification(const std::string& id, const std::string& name,
                                               const std::string& description) {
  // The channel is registered before a launch notification is reported. DesktopNotificationService
  // has no launch notification, so with it this comes down to the registration.
  if (!service) return;
  service->RegisterChannel(id, name, description);
  if (auto launched = service->LaunchNotification(); launched && OnNotificationOpened.HasListeners())
    OnNotificationOpened.Raise(*launched);
}

void LocalNotification::OnApplicationEnter() {
  NotifyLastNotification(cacheId, cacheName, cacheDes);
}

void LocalNotification::RegisterEvents() {
  // A handle of 0 means not registered. Without this check a second call would add a second
  // handler, and listeners would hear of each notification twice.
  if (!service || receivedHandle) return;
  receivedHandle = service->onReceived.Add([this](const Notification& n) {
    if (OnNotificationRecieved.HasListeners()) OnNotificationRecieved.Raise(n);
  });
}

void LocalNotification::UnregisterEvents() {
  if (service && receivedHandle) service->onReceived.Remove(receivedHandle);
  receivedHandle = 0;
}

void LocalNotification::CreateNotification(int id, const std::string& title, const std::string& content,
                                           SystemTime pushTime, const std::string& data) {
  spdlog::info("Create notification: {} message: {} pushTime: {}", title, content, LocalText(pushTime));
  if (!service) return;
  ScheduledNotification n;
  n.id = id;
  n.channel = currentChannel;
  n.title = title;
  n.text = content;
  n.data = data;
  n.fireTime = pushTime;
  // Repeats daily from pushTime until cancelled, so one call covers all the days the player stays
  // away.
  n.repeat = std::chrono::hours(24);
  service->Schedule(n);
}

void LocalNotification::CancelDisplayedNotification(int id) {
  if (service) service->CancelDisplayed(id);
}

void LocalNotification::CancelNotification(int id) {
  if (service) service->Cancel(id);
}

void LocalNotification::CancelAllNotifications() {
  spdlog::info("CancelAllNotifications");
  if (service) service->CancelAll();
}

// ---- LocalPushManager

LocalPushManager::LocalPushManager(Scheduler& scheduler, NotificationService* service, Clock now)
    : now(std::move(now)), scheduler(scheduler), notification(service) {}

LocalPushManager::~LocalPushManager() {
  OnDisable();
  // The delayed call captures this, so one still waiting must not outlive the manager.
  if (initCall) scheduler.Cancel(initCall);
}

void LocalPushManager::Start() {
  initCall = scheduler.Delay(1, [this] {
    // The call has run; clearing its id leaves the destructor nothing to cancel.
    initCall = 0;
    Init();
  });
  NotifiInThisSession = false;
}

void LocalPushManager::OnEnable() {
  notification.RegisterEvents();
}

void LocalPushManager::OnDisable() {
  if (openedHandle) notification.OnNotificationOpened.Remove(openedHandle);
  openedHandle = 0;
  notification.UnregisterEvents();
}

void LocalPushManager::Init() {
  if (Inited) return;
  Inited = true;
  // Must come before notification.Init, which may report the launch notification at once and does
  // so only if somebody is listening.
  openedHandle =
      notification.OnNotificationOpened.Add([this](const Notification& n) { onNotificationOpened(n); });
  notification.Init(notificationChannel, "Default Channel", "Generic notifications");
  // Clears what an earlier run left in the stored schedule: the player is here, and leaving will
  // book the reminder again.
  notification.CancelAllNotifications();
}

void LocalPushManager::onNotificationOpened(const Notification& n) {
  notification.CancelDisplayedNotification(n.id);
}

void LocalPushManager::OnPause(bool paused) {
  if (paused) {
    OnAppQuit();
    return;
  }
  // Before Init the cached channel is still empty, so there is nothing to register again yet.
  if (Inited) notification.OnApplicationEnter();
  NotifiInThisSession = false;
  notification.CancelAllNotifications();
}

void LocalPushManager::OnAppQuit() {
  // Going to the background and then quitting both lead here. The flag lets the first one book the
  // reminder; coming back clears it for the next departure.
  if (NotifiInThisSession) return;
  NotifiInThisSession = true;
  CreateDailyNotifications();
}

void LocalPushManager::CreateDailyNotifications() {
  const SystemTime t = NextEvening(now());
  const std::string text =
      notiStrings.empty() ? std::string() : notiStrings[random.Next(int(notiStrings.size()))];
  notification.CreateNotification(NotificationId, notificationTitle, text, t, "");
}

SystemTime LocalPushManager::NextEvening(SystemTime present) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(present);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Works on a copy of the local time, because mktime rewrites the fields it is given. On the 31st
  // an offset of 1 gives day 32, which becomes the 1st of the next month.
  auto evening = [&](int dayOffset) {
    std::tm t = local;
    t.tm_mday += dayOffset;  // mktime carries over month and year ends
    t.tm_hour = 19;
    t.tm_min = 0;
    t.tm_sec = 0;
    t.tm_isdst = -1;  // whatever daylight saving holds on that day
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
  };
  const SystemTime today = evening(0);
  // Compared to the whole second: 19:00:00.5 is already "at 19:00:00".
  const SystemTime presentSecond = std::chrono::system_clock::from_time_t(seconds);
  // At 18:30 the answer is today's 19:00; at 19:00:00 exactly it is tomorrow's, so the result lies
  // after the present second.
  return presentSecond >= today ? evening(1) : today;
}

}  // namespace Mahjong
