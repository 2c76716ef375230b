#include "services/AdsManager.h"

#include <spdlog/spdlog.h>

#include <stdexcept>
#include <utility>

#include "engine/Preferences.h"
#include "services/RemoteConfigManager.h"
#include "services/StoredValue.h"

namespace Mahjong {

AdsManager::AdsManager(Scheduler& scheduler, std::unique_ptr<AdsProvider> provider,
                       const RemoteConfigManager& remote, bool commandLineDisabled)
    : scheduler(scheduler),
      provider(std::move(provider)),
      remote(remote),
      commandLineDisabled(commandLineDisabled),
      alive(std::make_shared<bool>(true)) {
  if (!this->provider) throw std::invalid_argument("AdsManager: no advertising provider");
  if (!Enabled()) {
    spdlog::info("ads: advertising is off");
    return;
  }
  Start();
}

void AdsManager::Start() {
  if (started) return;
  started = true;
  std::weak_ptr<bool> guard = alive;
  provider->Initialize([this, guard](bool ok) {
    if (guard.expired()) return;
    initialized = ok;
    if (ok) {
      RequestInterstitial();
    } else {
      spdlog::warn("ads: the advertising service did not start");
    }
  });
}

AdsManager::~AdsManager() {
  if (retryCall) scheduler.Cancel(retryCall);
  alive.reset();
}

void AdsManager::SetCommandLineDisabled(bool disabled) {
  commandLineDisabled = disabled;
  Changed();
}

void AdsManager::SetEnabledSetting(bool enabled) {
  StoreInt(EnabledKey, enabled ? 1 : 0);
  Changed();
}

void AdsManager::Changed() {
  if (Enabled()) {
    Start();
  } else {
    HideBanner();
  }
}

bool AdsManager::EnabledSetting() {
  return Preferences::GetInt(EnabledKey, 1) != 0;
}

bool AdsManager::Enabled() const {
  return !commandLineDisabled && EnabledSetting();
}

void AdsManager::RequestInterstitial() {
  if (!initialized || loading || !Enabled() || provider->IsInterstitialLoaded()) return;
  loading = true;
  std::weak_ptr<bool> guard = alive;
  provider->LoadInterstitial([this, guard](bool loaded) {
    if (guard.expired()) return;
    loading = false;
    if (loaded) return;
    // A failed load is tried again a little later, never in a tight loop.
    spdlog::info("ads: no interstitial loaded; trying again in {} s", RetryAfterFailSeconds);
    if (retryCall) scheduler.Cancel(retryCall);
    retryCall = scheduler.Delay(RetryAfterFailSeconds, [this, guard] {
      if (guard.expired()) return;
      retryCall = 0;
      RequestInterstitial();
    });
  });
}

void AdsManager::ShowInterstitial(std::function<void()> callBack, int packID, int mapID) {
  // An opportunity while an interstitial is open must not take over the stored callback, or the first
  // caller would never hear back.
  if (showing) {
    if (callBack) callBack();
    return;
  }
  CallBack = std::move(callBack);
  if (!Enabled() || (packID == 1 && mapID < remote.config_inter_ad_start) ||
      !provider->IsInterstitialLoaded()) {
    Complete();
    return;
  }
  const int interval = Preferences::GetInt(IntervalKey, remote.InterAdInterval);
  const int count = Preferences::GetInt(CountKey, 0);
  if (count < interval) {
    StoreInt(CountKey, count + 1);
    Complete();
    return;
  }
  StoreInt(CountKey, 0);
  showing = true;
  std::weak_ptr<bool> guard = alive;
  provider->ShowInterstitial([this, guard](bool shown) {
    if (guard.expired()) return;
    if (!shown) spdlog::warn("ads: the interstitial could not be shown");
    OnInterstitialClosed();
  });
}

void AdsManager::OnInterstitialClosed() {
  showing = false;
  std::weak_ptr<bool> guard = alive;
  // The callback travels with the delayed call, so a later opportunity cannot replace it meanwhile.
  scheduler.Delay(ReloadAfterCloseSeconds, [this, guard, callBack = std::exchange(CallBack, nullptr)] {
    if (guard.expired()) return;
    RequestInterstitial();
    if (callBack) callBack();
  });
}

void AdsManager::Complete() {
  if (auto callBack = std::exchange(CallBack, nullptr)) callBack();
}

void AdsManager::ShowBanner() {
  if (!Enabled() || !provider->Reachable()) return;
  if (!provider->HasBanner()) provider->RequestBanner();
  provider->ShowBanner();
}

void AdsManager::HideBanner() {
  if (provider->HasBanner()) provider->HideBanner();
}

float AdsManager::BannerHeight() const {
  if (!provider->HasBanner() || provider->ScreenHeightPixels() <= 0) return 0;
  return provider->BannerHeightPixels() / provider->ScreenHeightPixels() * ReferenceScreenHeight;
}

}  // namespace Mahjong
