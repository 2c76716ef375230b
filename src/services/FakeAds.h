#pragma once
// An advertising service for tests: nothing is drawn; loads succeed or fail as told, and a shown
// interstitial stays "open" until the test closes it.
#include <functional>
#include <utility>

#include "services/AdsProvider.h"

namespace Mahjong {

class FakeAdsProvider : public AdsProvider {
 public:
  // ---- What the test sets
  bool initializeOk = true;
  bool reachable = true;
  bool loadSucceeds = true;
  bool showSucceeds = true;
  float bannerPixels = 150, screenPixels = 1920;

  // ---- What the test reads
  int loadRequests = 0, shows = 0, bannerRequests = 0;

  void Initialize(std::function<void(bool)> done) override { done(initializeOk); }
  bool Reachable() const override { return reachable; }

  void LoadInterstitial(std::function<void(bool)> done) override {
    ++loadRequests;
    loaded = loadSucceeds;
    done(loaded);
  }
  bool IsInterstitialLoaded() const override { return loaded; }
  void ShowInterstitial(std::function<void(bool)> closed) override {
    if (!loaded || !showSucceeds) {
      closed(false);
      return;
    }
    ++shows;
    loaded = false;
    open = std::move(closed);
  }
  bool IsInterstitialOpen() const { return bool(open); }
  // The player closes the interstitial on screen.
  void CloseInterstitial() {
    if (auto closed = std::exchange(open, nullptr)) closed(true);
  }

  void RequestBanner() override {
    ++bannerRequests;
    banner = true;
    bannerShown = false;
  }
  bool HasBanner() const override { return banner; }
  void ShowBanner() override { bannerShown = banner; }
  void HideBanner() override { bannerShown = false; }
  bool IsBannerShown() const override { return bannerShown; }
  float BannerHeightPixels() const override { return bannerPixels; }
  float ScreenHeightPixels() const override { return screenPixels; }

 private:
  bool loaded = false, banner = false, bannerShown = false;
  std::function<void(bool)> open;
};

}  // namespace Mahjong
