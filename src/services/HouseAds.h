#pragma once
// Advertising from our own art: the banner is a strip at the bottom of the screen and the interstitial a
// full-screen card with a close button, each showing one of the game's own offers (another tile set, the
// daily calendar, the gift). Nothing leaves the machine; always reachable.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "services/AdsProvider.h"

namespace Mahjong {

class Application;
class Assets;
class UICanvas;
class UIElement;
class UIButton;

class HouseAdsProvider : public AdsProvider {
 public:
  // One offer: a caption and its art, a row of sprites (of `atlas` when it is set) tinted with `tint`.
  struct Offer {
    std::string caption;
    std::string atlas;
    std::vector<std::string> sprites;
    Color tint = Color::White();
  };
  // The offers cycle in this order; they come from resources/ (tile set samples, the calendar, the gift).
  static std::vector<Offer> DefaultOffers();

  // Draws on `app`'s canvas (above everything else while shown) with its art, and closes on its back key;
  // must be destroyed before the application.
  explicit HouseAdsProvider(Application& app, std::vector<Offer> offers = DefaultOffers());
  // Draws on `canvas` alone: plain rectangles for the art, no back key (tests without an application).
  explicit HouseAdsProvider(UICanvas& canvas, std::vector<Offer> offers = DefaultOffers());
  ~HouseAdsProvider() override;

  void Initialize(std::function<void(bool)> done) override;
  bool Reachable() const override { return true; }

  void LoadInterstitial(std::function<void(bool)> done) override;
  bool IsInterstitialLoaded() const override { return loaded; }
  void ShowInterstitial(std::function<void(bool)> closed) override;

  void RequestBanner() override;
  bool HasBanner() const override { return banner != nullptr; }
  void ShowBanner() override;
  void HideBanner() override;
  bool IsBannerShown() const override;
  float BannerHeightPixels() const override;
  float ScreenHeightPixels() const override;

  // The open interstitial's close button (null when none is open): for scripted input and tests.
  UIButton* CloseButton() const { return closeButton; }
  // Element names, for tests and the log: "HouseBanner", "HouseInterstitial".
  UIElement* BannerElement() const { return banner; }
  UIElement* InterstitialElement() const { return interstitial; }

  // The banner's height in canvas units.
  static constexpr float BannerUnits = 150;

 private:
  void Close();
  void StopBackKey();
  // The offer's art in a row across `area`.
  void AddArt(UIElement& area, const Offer& offer) const;
  Assets* Art() const;
  // The offer to show now; the one after it has its art decoded ahead (where the platform can).
  const Offer& NextOffer();
  void DecodeNextArt() const;

  UICanvas& canvas;
  Application* app = nullptr;  // none: no art, no back key
  std::vector<Offer> offers;
  std::size_t nextOffer = 0;
  bool loaded = false;
  UIElement* banner = nullptr;
  UIElement* interstitial = nullptr;
  UIButton* closeButton = nullptr;
  std::function<void(bool)> closed;
  std::uint64_t backKeyUpdate = 0;  // the application's update that reads the back key while open
};

}  // namespace Mahjong
