#pragma once
// The advertising wrapper the game talks to: interstitial opportunities between levels, the banner that
// takes turns with the help panel, and the banner's height for layouts. The platform's services own
// it and hand it to the application. Advertising can be turned off by the player's setting (the
// preference "AdsEnabled", 1 by default) or the command line's --no-ads; then no advertisement is loaded
// or shown and every opportunity completes at once.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Routine.h"
#include "services/AdsProvider.h"

namespace Mahjong {

class RemoteConfigManager;

class AdsManager {
 public:
  static constexpr std::string_view IntervalKey = "config_inter_ad_interval";
  static constexpr std::string_view CountKey = "InterAdCurrentCount";
  static constexpr std::string_view EnabledKey = "AdsEnabled";
  static constexpr float ReloadAfterCloseSeconds = 0.2f;
  static constexpr float RetryAfterFailSeconds = 5;
  static constexpr float ReferenceScreenHeight = 1920;

  // `scheduler` runs the delayed requests (the frame loop's); the provider draws and loads; `remote`
  // gives the intervals at the time of each opportunity (it outlives the manager); `commandLineDisabled`
  // is the command line's --no-ads.
  AdsManager(Scheduler& scheduler, std::unique_ptr<AdsProvider> provider, const RemoteConfigManager& remote,
             bool commandLineDisabled = false);
  ~AdsManager();
  AdsManager(const AdsManager&) = delete;
  AdsManager& operator=(const AdsManager&) = delete;

  // ---- Turning advertising off
  // The command line's --no-ads (given to the constructor, or changed at any time).
  void SetCommandLineDisabled(bool disabled);
  // The player's setting, stored in the preferences.
  void SetEnabledSetting(bool enabled);
  static bool EnabledSetting();
  // Advertising is on: neither the setting nor the command line turned it off.
  bool Enabled() const;

  // ---- What the game calls
  // An interstitial opportunity. CallBack runs exactly once: at once when no advertisement is shown, or
  // when the shown one has been closed (also when showing fails). Daily levels pass 0, 0.
  void ShowInterstitial(std::function<void()> CallBack, int packID, int mapID);
  // With network reachability: shows the banner, requesting one first when none exists.
  void ShowBanner();
  void HideBanner();
  // The banner's height in layout units (of a 1920-unit-high screen); 0 without a banner.
  float BannerHeight() const;

  // An interstitial is open now.
  bool IsShowingInterstitial() const { return showing; }
  AdsProvider& Provider() const { return *provider; }

 private:
  // Starts the advertising service (once), when advertising is on.
  void Start();
  // Advertising was turned on or off.
  void Changed();
  void RequestInterstitial();
  void OnInterstitialClosed();
  void Complete();

  Scheduler& scheduler;
  std::unique_ptr<AdsProvider> provider;
  const RemoteConfigManager& remote;
  std::function<void()> CallBack;
  bool commandLineDisabled;
  bool started = false, initialized = false, showing = false, loading = false;
  Scheduler::CallId retryCall = 0;
  std::shared_ptr<bool> alive;
};

}  // namespace Mahjong
