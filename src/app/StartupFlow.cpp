#include "app/StartupFlow.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "app/AppParts.h"
#include "app/BaseUIMain.h"
#include "app/CalendarDate.h"
#include "app/LandingScreen.h"
#include "app/PostprocessingBlur.h"
#include "data/Database.h"
#include "data/GameConfig.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/core/Tween.h"
#include "engine/ui/UICanvas.h"
#include "game/GameManager.h"
#include "game/SavedGame.h"
#include "services/AdsManager.h"
#include "services/RemoteConfigManager.h"
#include "services/TrackingManager.h"

namespace Mahjong {

namespace {
constexpr std::string_view FirstOpenKey = "isFirstOpenKey";
// Levels of the blur behind popups: soft enough to set the popup apart, cheap on the software renderer.
constexpr int BlurIterations = 3;
// Saved daily days older than this are out of the calendar's reach (it goes back three months).
constexpr std::int64_t DailySaveDays = 124;
}  // namespace

StartupFlow::StartupFlow(AppParts& appParts, Hooks startHooks)
    : parts(appParts), hooks(std::move(startHooks)) {}

StartupFlow::~StartupFlow() {
  Application& app = parts.app;
  app.RemoveUpdate(blurUpdate);
  app.onResize.Remove(resizeHandle);
  app.RemoveUpdate(healthUpdate);
  if (blurOn) app.SetPostProcess(nullptr);
  app.onPause.Remove(pauseHandle);
  app.onQuit.Remove(quitHandle);
  if (safeLockCall) app.Routines().Cancel(safeLockCall);
}

void StartupFlow::LoadStores() {
  parts.config = &GameConfig::Asset();
  parts.app.SetTargetFrameRate(60);
  Tweens::SetCapacity(500, 125);
  parts.userData.Load();
  ClampSettings();
  isFirstOpen = Preferences::GetInt(FirstOpenKey) == 0;
  ++parts.User().openGameCount;
  parts.progress.Init();
  if (const int old =
          SavedGame::RemoveDailiesBefore(parts.userData.localNow() / Calendar::TicksPerDay - DailySaveDays))
    spdlog::info("removed {} saved daily days the calendar no longer reaches", old);
}

void StartupFlow::ClampSettings() {
  uData& user = parts.User();
  const GameConfig& config = parts.Config();
  const auto clamp = [](const char* name, int& value, int low, int high) {
    const int fixed = std::clamp(value, low, std::max(low, high));
    if (fixed == value) return;
    spdlog::warn("user settings: {} {} is out of range; using {}", name, value, fixed);
    value = fixed;
  };
  clamp("currentPackPlaying", user.currentPackPlaying, 1, config.GetTotalPack());
  clamp("currentMapPlaying", user.currentMapPlaying, 1, config.GetTotalMapInPack(user.currentPackPlaying));
  clamp("currentSkin", user.currentSkin, 0, config.totalTileset - 1);
  if (user._LastDailyPlay != -1 && (user._LastDailyPlay < 0 || user._LastDailyPlay > Calendar::MaxTicks)) {
    spdlog::warn("user settings: _LastDailyPlay {} is not a day; using today", user._LastDailyPlay);
    user._LastDailyPlay = parts.userData.localNow();
  }
}

void StartupFlow::ShowSplash() {
  landing = &parts.context.canvas.Root().Add<LandingScreen>(parts.context.assets);
}

void StartupFlow::HideSplash() {
  if (landing) landing->Hide();
}

void StartupFlow::HookWindow() {
  Application& app = parts.app;
  pauseHandle = app.onPause.Add([this](bool paused) {
    if (paused) hooks.onAppQuit();
  });
  quitHandle = app.onQuit.Add([this] {
    hooks.onAppQuit();
    // The tracks belong to this application's audio device.
    parts.context.audio.Unload();
  });
  // A save the disk refused is told once per spell of failures, over whatever shows.
  healthUpdate = app.AddUpdate([this](float) {
    if (parts.SaveTroubleUntold()) hooks.onSaveTrouble();
  });
  // The game goes soft behind a popup.
  blur = std::make_unique<PostprocessingBlur>(app.GetGraphics());
  blur->iterations = BlurIterations;
  // A resized window: the layouts take the new shape at once (the aspect helpers, the gameplay screen's
  // arrangement and framing, the level browser's columns).
  resizeHandle = app.onResize.Add([this](Vector2Int) {
    parts.context.aspect.ResetCameraAspect();
    parts.context.events.OnResolutionChange.Raise();
  });
  blurUpdate = app.AddUpdate([this](float) {
    const bool wanted = parts.ui->HasPopupShowed();
    if (wanted == blurOn) return;
    blurOn = wanted;
    if (wanted) {
      parts.app.SetPostProcess([this](SDL_Texture* world) { blur->Apply(world); });
    } else {
      parts.app.SetPostProcess(nullptr);
      blur->Release();
    }
  });
}

void StartupFlow::Run() {
  spdlog::info("main start is first pen {}", isFirstOpen ? "True" : "False");
  HookWindow();
  // Remote configuration is fetched on the first run only, and only when analytics came up.
  RemoteConfigManager& remote = parts.RemoteConfig();
  TrackingManager::Init([this, &remote](bool ok) {
    trackingDone = true;
    trackingOk = ok;
    if (Preferences::GetInt(FirstOpenKey) != 0 || !ok)
      remote.ReloadOldData();
    else
      remote.Init();
  });
  safeLockCall = parts.app.Routines().Delay(RemoteConfigManager::SafeLockSeconds, [this, &remote] {
    safeLockCall = 0;
    remote.SafeLock();
  });

  parts.context.audio.SetSound(parts.User().hasSound);
  parts.gameManager->SetSound(parts.User().hasSound);
  if (!isFirstOpen) return FinishStart();
  spdlog::info("start done init tracking");
  const auto settled = [this, &remote] { return trackingDone && (!trackingOk || remote.DoneInit); };
  if (settled()) return ApplyRemoteValues(), FinishStart();
  parts.app.Routines().Start([](StartupFlow& self, std::function<bool()> done) -> Routine {
    co_await WaitUntil{done};
    self.ApplyRemoteValues();
    self.FinishStart();
  }(*this, settled));
}

void StartupFlow::ApplyRemoteValues() {
  spdlog::info("Finish done init tracking");
  if (!trackingOk) return;
  const RemoteValues remote = parts.RemoteConfig().Values();
  if (!remote.fetched) return;
  spdlog::info("finish done init remote");
  uData& user = parts.User();
  user.currentSkin = std::clamp(remote.tileSet, 0, std::max(0, parts.Config().totalTileset - 1));
  Preferences::SetInt(AdsManager::IntervalKey, remote.interAdInterval);
  const auto& names = parts.Config().bgmNames;
  if (remote.music >= 0 && remote.music < int(names.size())) user.bgmName = names[size_t(remote.music)];
}

void StartupFlow::UpdateSettings() {
  uData& user = parts.User();
  parts.context.audio.UpdateBgMusic(user.bgmName);
  user.currentSkin = std::clamp(user.currentSkin, 0, std::max(0, parts.Config().totalTileset - 1));
  parts.gameManager->UpdateSkin(user.currentSkin);
  doneUpdateSetting = true;
}

void StartupFlow::FinishStart() {
  // Settled (or, on later runs, reloaded from the stored copies): the game holds these from now on.
  parts.remote = parts.RemoteConfig().Values();
  UpdateSettings();
  if (isFirstOpen) {
    TrackingManager::TrackAttribution(TrackingKey::FirstOpen);
    Preferences::SetInt(FirstOpenKey, 1);
  }
  hooks.onReady();
}

}  // namespace Mahjong
