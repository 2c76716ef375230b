#include "services/HouseAds.h"

#include <spdlog/spdlog.h>

#include "engine/ui/UICanvas.h"
#include "services/ServiceArt.h"

namespace Mahjong {

namespace {

void Remove(UIElement*& element) {
  if (element && element->Parent()) element->Parent()->RemoveChild(*element);
  element = nullptr;
}

}  // namespace

std::vector<HouseAdsProvider::Offer> HouseAdsProvider::DefaultOffers() {
  return {
      {"Try the Jade tiles: cool green stone for calm evenings", "Tilesets/BgSample_Jade"},
      {"A new puzzle every day: play the daily calendar", "UI/Common/Icon_calendar"},
      {"Collect daily stars and open the gift", "UI/Calendar/Gift_Ready"},
      {"Try the Garden tiles: flowers on every face", "Tilesets/BgSample_Garden"},
      {"Night tiles: easy on the eyes after dark", "Tilesets/BgSample_Night"},
  };
}

HouseAdsProvider::HouseAdsProvider(UICanvas& canvas, std::vector<Offer> offers)
    : canvas(canvas), offers(std::move(offers)) {
  if (this->offers.empty()) this->offers = DefaultOffers();
}

HouseAdsProvider::~HouseAdsProvider() {
  Remove(banner);
  closeButton = nullptr;
  Remove(interstitial);
}

void HouseAdsProvider::Initialize(std::function<void(bool)> done) {
  done(true);
}

const HouseAdsProvider::Offer& HouseAdsProvider::NextOffer() {
  const Offer& offer = offers[nextOffer % offers.size()];
  ++nextOffer;
  return offer;
}

void HouseAdsProvider::LoadInterstitial(std::function<void(bool)> done) {
  loaded = true;
  done(true);
}

void HouseAdsProvider::ShowInterstitial(std::function<void(bool)> onClosed) {
  if (interstitial && !interstitial->ActiveSelf()) Remove(interstitial);  // the last one, closed
  if (!loaded || interstitial) {
    onClosed(false);
    return;
  }
  loaded = false;
  closed = std::move(onClosed);
  const Offer& offer = NextOffer();

  UIElement& root = canvas.Root();
  UIElement& group = root.Add<UIElement>("HouseInterstitial");
  group.Stretch();
  interstitial = &group;
  ServiceArt::AddShade(group, "Shade", 0.88f);
  UIImage& card = ServiceArt::AddCard(group, "Card", {900, 1250});
  UIImage& art = card.Add<UIImage>("Art");
  art.sizeDelta = {720, 720};
  art.anchoredPosition = {0, 150};
  art.sprite = ServiceArt::TrySprite(offer.sprite);
  art.preserveAspect = true;
  art.color = art.sprite ? Color{1, 1, 1, 1} : Color{0.2f, 0.45f, 0.35f, 1};
  ServiceArt::AddCaption(card, offer.caption, -350, 54, {0.2f, 0.16f, 0.1f, 1});
  UIText& label =
      ServiceArt::AddCaption(card, "From the makers of this game", -520, 36, {0.45f, 0.4f, 0.3f, 1});
  label.wrap = false;
  UIButton& close = ServiceArt::AddButton(card, "Close", "UI/Common/Icon_close", "", {400, 575}, {130, 130});
  closeButton = &close;
  close.onClick.Add([this] { Close(); });
  spdlog::info("show HouseInterstitial");
}

void HouseAdsProvider::Close() {
  if (!interstitial) return;
  // The element goes at the end of the frame's input handling; removing the button inside its own click
  // would free it while it runs.
  interstitial->SetActive(false);
  closeButton = nullptr;
  spdlog::info("hide HouseInterstitial");
  if (auto done = std::exchange(closed, nullptr)) done(true);
}

void HouseAdsProvider::RequestBanner() {
  Remove(banner);
  const Offer& offer = NextOffer();
  UIImage& strip = canvas.Root().Add<UIImage>("HouseBanner");
  strip.anchorMin = {0, 0};
  strip.anchorMax = {1, 0};
  strip.pivot = {0.5f, 0};
  strip.sizeDelta = {0, BannerUnits};
  strip.color = {0.1f, 0.2f, 0.16f, 0.96f};
  strip.raycastTarget = true;
  UIImage& art = strip.Add<UIImage>("Art");
  art.anchorMin = art.anchorMax = {0, 0.5f};
  art.pivot = {0, 0.5f};
  art.anchoredPosition = {20, 0};
  art.sizeDelta = {BannerUnits - 24, BannerUnits - 24};
  art.sprite = ServiceArt::TrySprite(offer.sprite);
  art.preserveAspect = true;
  art.color = art.sprite ? Color{1, 1, 1, 1} : Color{0.3f, 0.6f, 0.45f, 1};
  UIText& caption = strip.Add<UIText>("Caption");
  caption.Stretch();
  caption.OffsetMin({BannerUnits + 10, 0});
  caption.OffsetMax({-20, 0});
  caption.text = offer.caption;
  caption.fontSize = 40;
  caption.color = {0.98f, 0.95f, 0.85f, 1};
  caption.alignment = TextAlign::Left;
  caption.wrap = true;
  strip.SetActive(false);
  banner = &strip;
}

void HouseAdsProvider::ShowBanner() {
  if (!banner) return;
  banner->SetActive(true);
  banner->SetAsLastSibling();
}

void HouseAdsProvider::HideBanner() {
  if (banner) banner->SetActive(false);
}

bool HouseAdsProvider::IsBannerShown() const {
  return banner && banner->ActiveSelf();
}

float HouseAdsProvider::BannerHeightPixels() const {
  return BannerUnits * canvas.ScaleFactor();
}

float HouseAdsProvider::ScreenHeightPixels() const {
  return static_cast<float>(canvas.ScreenSize().y);
}

}  // namespace Mahjong
