#include "services/PlatformServices.h"

#include "engine/Application.h"
#include "services/AdsManager.h"
#include "services/HouseAds.h"
#include "services/Notifications.h"
#include "services/RemoteConfigManager.h"
#include "services/ReviewService.h"
#include "services/TrackingManager.h"

namespace Mahjong {

PlatformServices::PlatformServices(Application& app, const ServiceOptions& options) : app(app) {
  options.Apply();
  remote = std::make_unique<RemoteConfigManager>(options.remoteConfig);
  notifications = std::make_unique<DesktopNotificationService>();
  push = std::make_unique<LocalPushManager>(app.Routines(), notifications.get());
  push->OnEnable();
  push->Start();
  ads = std::make_unique<AdsManager>(app.Routines(), std::make_unique<HouseAdsProvider>(app), *remote,
                                     options.noAds);
  review = std::make_unique<ReviewService>(app.Canvas(), ReviewService::OpenUrlWithDesktop, &app.GetAssets());

  update = app.AddUpdate([this](float deltaTime) {
    remote->Poll();
    // The answer arrives on a worker: looked for ten times a second while the loop would sleep. The
    // reminder's poll needs no wake of its own (the loop wakes every few seconds at the latest).
    if (remote->Fetching()) this->app.WakeWithin(0.1);
    PollReminder(deltaTime);
  });
  pause = app.onPause.Add([this](bool paused) { push->OnPause(paused); });
  // Leaving schedules the reminder as going to the background does; the collector's worker stops and
  // what it has not sent waits on disk for the next run.
  quit = app.onQuit.Add([this] {
    push->OnAppQuit();
    TrackingManager::Shutdown();
  });
}

void PlatformServices::PollReminder([[maybe_unused]] float deltaTime) {
#ifndef __EMSCRIPTEN__
  sincePoll += deltaTime;
  if (sincePoll >= NotificationPollSeconds) {
    sincePoll = 0;
    notifications->Poll(push->now());
  }
#endif
  // A page raises no reminder: a closed one cannot, and an open one is being played. Its schedule is
  // still recorded in the data folder, with its log line.
}

PlatformServices::~PlatformServices() {
  app.RemoveUpdate(update);
  app.onPause.Remove(pause);
  app.onQuit.Remove(quit);
  review.reset();
  ads.reset();
  push.reset();
  notifications.reset();
  remote.reset();
}

}  // namespace Mahjong
