#pragma once
// What the advertising wrapper needs of an advertising service: a bottom banner and full-screen
// interstitials. Completions arrive on the main thread.
#include <functional>

namespace Mahjong {

class AdsProvider {
 public:
  virtual ~AdsProvider() = default;

  // The service is ready (calls back once, with false when it cannot serve at all).
  virtual void Initialize(std::function<void(bool ok)> done) = 0;
  // Network reachability: without it banners are neither requested nor shown.
  virtual bool Reachable() const = 0;

  // ---- Interstitials
  // Loads one interstitial; `done` says whether one is now ready.
  virtual void LoadInterstitial(std::function<void(bool loaded)> done) = 0;
  virtual bool IsInterstitialLoaded() const = 0;
  // Shows the loaded interstitial; `closed` runs once when the player has closed it, or at once (with
  // false) when it could not be shown. The shown interstitial is used up.
  virtual void ShowInterstitial(std::function<void(bool shown)> closed) = 0;

  // ---- The banner (at the bottom of the screen)
  // A new request replaces (destroys) the previous banner.
  virtual void RequestBanner() = 0;
  virtual bool HasBanner() const = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual bool IsBannerShown() const = 0;
  // The banner's height and the screen's height, in pixels.
  virtual float BannerHeightPixels() const = 0;
  virtual float ScreenHeightPixels() const = 0;
};

}  // namespace Mahjong
