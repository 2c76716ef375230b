#include "app/LandingScreen.h"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "engine/Assets.h"
#include "engine/core/Resources.h"
#include "engine/core/Tween.h"

namespace Mahjong {

namespace {
constexpr float TextDelay = 1, TextFadeTime = 0.3f, DotTime = 0.3f;

#ifndef __EMSCRIPTEN__
bool HasResource(std::string_view name, std::string_view extension) {
  std::error_code error;
  return std::filesystem::exists(Resources::PathOf(name, extension), error);
}
#endif
}  // namespace

LandingScreen::LandingScreen([[maybe_unused]] Assets& assets) : UIElement("LandingScreen") {
  Stretch();
  raycastTarget = false;
  UIImage& background = Add<UIImage>("Background");
  background.Stretch();
#ifdef __EMSCRIPTEN__
  // In the browser the page's loading screen, of this colour, holds the title until the first frame:
  // the art would be decoded for the few frames of the fade.
  background.color = {0.09f, 0.27f, 0.18f, 1};
#else
  if (HasResource("Backgrounds/Classic", ".png"))
    background.sprite = assets.LoadSprite("Backgrounds/Classic");
  else
    background.color = {0.09f, 0.27f, 0.20f, 1};
  if (HasResource("UI/Splash", ".png")) {
    // The art's splash holds the title; on screens of other shapes it is cut at the edges.
    UIImage& splash = Add<UIImage>("Splash");
    splash.Stretch();
    splash.envelope = true;
    splash.sprite = assets.LoadSprite("UI/Splash");
  }
#endif
  loading = &Add<UIText>("txtLoading");
  loading->anchorMin = loading->anchorMax = {0.5f, 0};
  loading->sizeDelta = {600, 120};
  loading->fontSize = 64;
  loading->text = "Loading";
  loading->alignment = TextAlign::Left;
  loading->color = {1, 1, 1, 0};
  // Left-aligned in a box centred on the word alone, so the growing dots do not shift it.
  loading->anchoredPosition = {300 - 123, 170};  // "Loading" is about 246 units wide at this size
  spdlog::info("landing screen");
}

void LandingScreen::Update(float deltaTime) {
  clock += deltaTime;
  if (!fadedIn && clock >= TextDelay) {
    fadedIn = true;
    UITweens::Fade(*loading, 1, TextFadeTime)->SetEase(Ease::Linear);
    clock = TextDelay;
  }
  if (!fadedIn) return;
  // Every 0.3 s one more dot, up to four, then none again.
  for (; clock >= TextDelay + TextFadeTime + DotTime; clock -= DotTime) {
    dots = (dots + 1) % 5;
    loading->text = "Loading" + std::string(static_cast<std::size_t>(dots), '.');
  }
}

void LandingScreen::Hide() {
  if (hiding) return;
  hiding = true;
  UITweens::Fade(static_cast<UIElement&>(*this), 0, FadeOutTime)->OnComplete([this] {
    SetActive(false);
    spdlog::info("hide LandingScreen");
  });
}

}  // namespace Mahjong
