#include "services/HouseAds.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/Input.h"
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
  const Color green{0.16f, 0.42f, 0.32f, 1};
  const Color gold{0.85f, 0.6f, 0.2f, 1};
  return {
      {"Try the Jade tiles: cool green stone for calm evenings",
       "Tilesets/Atlas_Tile_Jade",
       {"1_00", "1_13", "1_27"}},
      {"A new puzzle every day: play the daily calendar", "", {"UI/Common/Icon_calendar"}, green},
      {"Collect daily stars and open the gift", "", {"UI/Calendar/Gift_Ready"}},
      {"Try the Garden tiles: flowers on every face", "Tilesets/Atlas_Tile_Garden", {"1_05", "1_18", "1_31"}},
      {"Night tiles: easy on the eyes after dark", "Tilesets/Atlas_Tile_Night", {"1_02", "1_20", "1_36"}},
      {"Sweet treats on every tile: try the Treats set",
       "Tilesets/Atlas_Tile_Treats",
       {"1_08", "1_22", "1_40"}},
      {"Win a daily challenge to fill your calendar with stars", "", {"UI/Calendar/Cell_Star"}, gold},
  };
}

Assets* HouseAdsProvider::Art() const {
  return app ? &app->GetAssets() : nullptr;
}

void HouseAdsProvider::AddArt(UIElement& area, const Offer& offer) const {
  const float count = static_cast<float>(std::max<std::size_t>(1, offer.sprites.size()));
  for (std::size_t i = 0; i < offer.sprites.size(); ++i) {
    UIImage& art = area.Add<UIImage>("Art");
    art.anchorMin = {static_cast<float>(i) / count, 0};
    art.anchorMax = {static_cast<float>(i + 1) / count, 1};
    art.sizeDelta = {-8, -8};
    art.sprite = ServiceArt::TrySprite(Art(), offer.atlas, offer.sprites[i]);
    art.preserveAspect = true;
    art.raycastTarget = false;
    art.color = art.sprite ? offer.tint : Color{0.3f, 0.6f, 0.45f, 1};
  }
}

HouseAdsProvider::HouseAdsProvider(UICanvas& canvas, std::vector<Offer> offers)
    : canvas(canvas), offers(std::move(offers)) {
  if (this->offers.empty()) this->offers = DefaultOffers();
}

HouseAdsProvider::HouseAdsProvider(Application& application, std::vector<Offer> offers)
    : HouseAdsProvider(application.Canvas(), std::move(offers)) {
  app = &application;
}

HouseAdsProvider::~HouseAdsProvider() {
  StopBackKey();
  Remove(banner);
  closeButton = nullptr;
  Remove(interstitial);
}

void HouseAdsProvider::Initialize(std::function<void(bool)> done) {
  DecodeNextArt();
  done(true);
}

const HouseAdsProvider::Offer& HouseAdsProvider::NextOffer() {
  const Offer& offer = offers[nextOffer % offers.size()];
  ++nextOffer;
  DecodeNextArt();
  return offer;
}

void HouseAdsProvider::DecodeNextArt() const {
  Assets* art = Art();
  if (!art) return;
  // A tile set's whole atlas is a large image: decoded while the game plays, not in the frame that
  // shows the offer.
  const Offer& next = offers[nextOffer % offers.size()];
  if (!next.atlas.empty())
    art->DecodeAhead(next.atlas);
  else
    for (const std::string& sprite : next.sprites) art->DecodeAhead(sprite);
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
  UIImage& card = ServiceArt::AddCard(group, "Card", {900, 1250}, Art());
  UIElement& art = card.Add<UIElement>("ArtRow");
  art.sizeDelta = {720, 560};
  art.anchoredPosition = {0, 170};
  AddArt(art, offer);
  ServiceArt::AddCaption(card, offer.caption, -350, 54, {0.2f, 0.16f, 0.1f, 1});
  UIText& label =
      ServiceArt::AddCaption(card, "From the makers of this game", -520, 36, {0.45f, 0.4f, 0.3f, 1});
  label.wrap = false;
  // A dark round button: the close mark must stand out on any card.
  UIButton& close =
      ServiceArt::AddButton(card, "Close", "UI/Common/RoundButton_Red", "", {390, 565}, {140, 140}, Art());
  UIImage& mark = close.Add<UIImage>("Mark");
  mark.Stretch();
  mark.sizeDelta = {-50, -50};
  mark.sprite = ServiceArt::TrySprite(Art(), "UI/Common/Icon_close");
  mark.preserveAspect = true;
  mark.raycastTarget = false;  // the press belongs to the button beneath
  mark.color = mark.sprite ? Color::White() : Color{0.9f, 0.2f, 0.2f, 1};
  closeButton = &close;
  close.onClick.Add([this] { Close(); });
  // The back key closes the card as its button does, before any screen or popup beneath reads it
  // (the application's updates run before the interface's).
  if (app)
    backKeyUpdate = app->AddUpdate([this](float) {
      if (!Input::BackKeyDown()) return;
      Input::UseBackKey();
      Close();
    });
  spdlog::info("show HouseInterstitial");
}

void HouseAdsProvider::StopBackKey() {
  if (backKeyUpdate && app) app->RemoveUpdate(backKeyUpdate);
  backKeyUpdate = 0;
}

void HouseAdsProvider::Close() {
  if (!interstitial) return;
  // The element goes at the end of the frame's input handling; removing the button inside its own click
  // would free it while it runs.
  interstitial->SetActive(false);
  closeButton = nullptr;
  StopBackKey();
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
  const float artWidth =
      (BannerUnits - 20) * 0.7f * static_cast<float>(std::max<std::size_t>(1, offer.sprites.size()));
  UIElement& art = strip.Add<UIElement>("ArtRow");
  art.anchorMin = art.anchorMax = {0, 0.5f};
  art.pivot = {0, 0.5f};
  art.anchoredPosition = {20, 0};
  art.sizeDelta = {artWidth, BannerUnits - 20};
  AddArt(art, offer);
  UIText& caption = strip.Add<UIText>("Caption");
  caption.Stretch();
  caption.OffsetMin({artWidth + 40, 0});
  caption.OffsetMax({-20, 0});
  caption.text = offer.caption;
  // Two lines fit the strip even on a tall phone's narrow screen.
  caption.fontSize = 34;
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
