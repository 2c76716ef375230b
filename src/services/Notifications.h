#pragma once
// The daily reminder: while the game is in the background one notification invites the player back
// every evening at 19:00. LocalPushManager decides when to schedule and cancel; LocalNotification, which
// it owns, is the wrapper over the platform's NotificationService.
//
// On the desktop the schedule is kept in the data folder ("notifications.json"); while the game is still
// running (minimised) at the fire time, the notification is raised through the desktop's notification
// service (libnotify, loaded when present), else written to the log.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"

namespace Mahjong {

using SystemTime = std::chrono::system_clock::time_point;

// What the callbacks receive.
struct Notification {
  int id = 0;
  std::string channel;
  std::string data;
};

// One scheduled notification.
struct ScheduledNotification {
  int id = 0;
  std::string channel;
  std::string title, text;
  std::string smallIcon = "icon_small", largeIcon = "icon_big";
  std::string data;
  SystemTime fireTime;
  std::chrono::seconds repeat{0};  // 0: once
  friend bool operator==(const ScheduledNotification&, const ScheduledNotification&) = default;
};

// The platform's notification service.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual void RegisterChannel(const std::string& id, const std::string& name,
                               const std::string& description) = 0;
  // A notification with the id of a scheduled one replaces it.
  virtual void Schedule(const ScheduledNotification& notification) = 0;
  virtual void Cancel(int id) = 0;
  virtual void CancelDisplayed(int id) = 0;
  virtual void CancelAll() = 0;
  // The notification that launched the application, if any.
  virtual std::optional<Notification> LaunchNotification() = 0;
  virtual std::vector<ScheduledNotification> Scheduled() const = 0;
  // Raised when a notification arrives while the application runs.
  Event<const Notification&> onReceived;
};

// The desktop's service: the schedule in a file, fired by Poll while the program runs.
class DesktopNotificationService : public NotificationService {
 public:
  static constexpr std::string_view FileName = "notifications.json";

  // Reads the stored schedule (a damaged file is kept aside and the schedule starts empty).
  DesktopNotificationService();
  ~DesktopNotificationService() override;

  void RegisterChannel(const std::string& id, const std::string& name,
                       const std::string& description) override;
  void Schedule(const ScheduledNotification& notification) override;
  void Cancel(int id) override;
  void CancelDisplayed(int id) override;
  void CancelAll() override;
  std::optional<Notification> LaunchNotification() override { return std::nullopt; }
  std::vector<ScheduledNotification> Scheduled() const override { return scheduled; }

  // Raises every notification that is due at `now` (a repeating one moves to its next time) and says how
  // many were raised. Called from the frame loop.
  int Poll(SystemTime now);

  // How a due notification is shown: the desktop's notification service when available, else a log line.
  // Tests replace it.
  std::function<void(const ScheduledNotification&)> show;
  // The desktop's notification service could be reached.
  static bool DesktopAvailable();

 private:
  void Save() const;
  std::vector<ScheduledNotification> scheduled;
  std::vector<int> displayed;
};

// The platform's service as the reminder uses it. Belongs to one LocalPushManager; without a service
// nothing is scheduled.
class LocalNotification {
 public:
  // `service` is not owned and outlives this (null: none).
  explicit LocalNotification(NotificationService* service);
  ~LocalNotification();
  LocalNotification(const LocalNotification&) = delete;
  LocalNotification& operator=(const LocalNotification&) = delete;

  Event<const Notification&> OnNotificationOpened;
  Event<const Notification&> OnNotificationRecieved;
  std::string currentChannel;
  std::string cacheId, cacheName, cacheDes;
  bool GrantedPermission = false;

  NotificationService* Service() const { return service; }

  void Init(const std::string& id, const std::string& name, const std::string& description);
  void NotifyLastNotification(const std::string& id, const std::string& name, const std::string& description);
  // The application came back: the channel set up by Init is registered again.
  void OnApplicationEnter();
  void RegisterEvents();
  void UnregisterEvents();
  void CreateNotification(int id, const std::string& title, const std::string& content, SystemTime pushTime,
                          const std::string& data);
  void CancelDisplayedNotification(int id);
  void CancelNotification(int id);
  void CancelAllNotifications();

 private:
  NotificationService* service;
  Event<const Notification&>::Handle receivedHandle = 0;
};

class LocalPushManager {
 public:
  static constexpr int NotificationId = 1;

  using Clock = std::function<SystemTime()>;
  static SystemTime SystemNow() { return std::chrono::system_clock::now(); }

  // `scheduler` runs the set-up one second after Start; `service` is the platform's (not owned, null:
  // none); `now` is the clock the evening is counted from (tests give their own).
  LocalPushManager(Scheduler& scheduler, NotificationService* service, Clock now = SystemNow);
  ~LocalPushManager();
  LocalPushManager(const LocalPushManager&) = delete;
  LocalPushManager& operator=(const LocalPushManager&) = delete;

  LocalNotification& Notifications() { return notification; }

  bool Inited = false;
  std::vector<std::string> notiStrings = {
      "Your daily puzzle is waiting. Fancy a quick match?",
      "A fresh board is ready for you.",
      "Today's challenge is open: keep your calendar full of stars.",
      "Take a calm minute: a few pairs are waiting.",
  };
  std::string notificationChannel = "velmor_Mahjong_channel";
  std::string notificationTitle = "Zandrel";
  bool NotifiInThisSession = false;

  // When the manager starts: Init one second later.
  void Start();
  void OnEnable();
  void OnDisable();
  void Init();
  // The application goes to the background (true) or comes back (false).
  void OnPause(bool paused);
  void OnAppQuit();
  void CreateDailyNotifications();

  // 19:00:00 local time today, or tomorrow when `now` is at or after it.
  static SystemTime NextEvening(SystemTime now);
  // The clock.
  const Clock now;

 private:
  void onNotificationOpened(const Notification& n);
  Scheduler& scheduler;
  LocalNotification notification;
  Event<const Notification&>::Handle openedHandle = 0;
  Scheduler::CallId initCall = 0;
  Random random;
};

}  // namespace Mahjong
