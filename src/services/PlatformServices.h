#pragma once
// The platform's services wired into the frame loop in one place: the command-line flags applied, the
// house advertisements and the rating card on the interface, the daily reminder with its schedule (raised
// on the desktop, only recorded and logged in the browser), the remote configuration with its poll every
// frame, and the analytics with its collector stopped on quit. It owns each service; the composition root
// hands them to the application.
//
// The start-up order stays with the application: the analytics' Init, then the remote configuration's
// Init or ReloadOldData, and its SafeLock 3 s after the main scene has loaded.
#include <memory>

#include "engine/core/Event.h"
#include "services/ServiceOptions.h"

namespace Mahjong {

class Application;
class AdsManager;
class ReviewService;
class LocalPushManager;
class DesktopNotificationService;
class RemoteConfigManager;
class TrackingManager;

class PlatformServices {
 public:
  // Must go before the application (its pieces live on the application's interface and scheduler).
  PlatformServices(Application& app, const ServiceOptions& options);
  ~PlatformServices();
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  RemoteConfigManager& Remote() const { return *remote; }
  TrackingManager& Tracking() const { return *tracking; }
  AdsManager& Ads() const { return *ads; }
  ReviewService& Review() const { return *review; }
  LocalPushManager& Push() const { return *push; }
  DesktopNotificationService& Notifications() const { return *notifications; }

  // How often the reminder's schedule is looked at, in seconds of frame time.
  static constexpr float NotificationPollSeconds = 1;

 private:
  // Raises the reminders that are due, once a second of frame time (the desktop only).
  void PollReminder(float deltaTime);

  Application& app;
  std::unique_ptr<TrackingManager> tracking;
  std::unique_ptr<RemoteConfigManager> remote;
  std::unique_ptr<DesktopNotificationService> notifications;
  std::unique_ptr<LocalPushManager> push;
  std::unique_ptr<AdsManager> ads;
  std::unique_ptr<ReviewService> review;
  Event<float>::Handle update = 0;
  Event<bool>::Handle pause = 0;
  Event<>::Handle quit = 0;
  [[maybe_unused]] float sincePoll = 0;  // the browser raises no reminder and never polls
};

}  // namespace Mahjong
