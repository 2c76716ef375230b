// The game. Until the screens exist it shows the start-up splash: the background, the title and the
// "Loading" text fading in with its dots cycling.
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/core/Resources.h"
#include "engine/core/Tween.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIElement.h"

using namespace Mahjong;

namespace {

bool HasResource(std::string_view name, std::string_view extension) {
  std::error_code error;
  return std::filesystem::exists(Resources::PathOf(name, extension), error);
}

// Without the art: a lighter band, three tiles from the font's Mahjong block and the title.
void BuildTitle(UIElement& screen) {
  UIImage& band = screen.Add<UIImage>("Glow");
  band.anchorMin = {0, 0.5f};
  band.anchorMax = {1, 0.5f};
  band.sizeDelta = {0, 620};
  band.anchoredPosition = {0, 180};
  band.color = {0.14f, 0.38f, 0.28f, 1};

  UIText& tiles = screen.Add<UIText>("Tiles");
  tiles.anchorMin = tiles.anchorMax = {0.5f, 0.5f};
  tiles.sizeDelta = {1000, 260};
  tiles.anchoredPosition = {0, 330};
  tiles.font = "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf";
  tiles.fontSize = 200;
  tiles.text = "\U0001F000\U0001F004\U0001F021";
  tiles.color = {0.98f, 0.95f, 0.85f, 1};

  UIText& title = screen.Add<UIText>("Title");
  title.anchorMin = title.anchorMax = {0.5f, 0.5f};
  title.sizeDelta = {1000, 200};
  title.anchoredPosition = {0, 60};
  title.font = "/usr/share/fonts/truetype/noto/NotoSerif-Bold.ttf";
  title.fontSize = 150;
  title.text = "Mahjong";
  title.color = {1.0f, 0.86f, 0.45f, 1};
}

void BuildSplash(Application& app) {
  UIElement& root = app.Canvas().Root();
  UIElement& screen = root.Add<UIElement>("LandingScreen");
  screen.Stretch();

  UIImage& background = screen.Add<UIImage>("Background");
  background.Stretch();
  if (HasResource("Backgrounds/Classic", ".png"))
    background.sprite = app.GetAssets().LoadSprite("Backgrounds/Classic");
  else
    background.color = {0.09f, 0.27f, 0.20f, 1};

  if (HasResource("UI/Splash", ".png")) {
    // The art's splash holds the title; on screens of other shapes it is cut at the edges.
    UIImage& splash = screen.Add<UIImage>("Splash");
    splash.Stretch();
    splash.envelope = true;
    splash.sprite = app.GetAssets().LoadSprite("UI/Splash");
  } else {
    BuildTitle(screen);
  }

  UIText& loading = screen.Add<UIText>("txtLoading");
  loading.anchorMin = loading.anchorMax = {0.5f, 0};
  loading.sizeDelta = {600, 120};
  loading.anchoredPosition = {0, 170};
  loading.fontSize = 64;
  loading.text = "Loading";
  loading.alignment = TextAlign::Left;
  loading.color = {1, 1, 1, 0};
  // Left-aligned in a box centred on the word alone, so the growing dots do not shift it.
  loading.anchoredPosition.x = 300 - 123;  // "Loading" is about 246 units wide at this size

  // After 1 s the text fades in over 0.3 s; from then on, every 0.3 s one more dot, up to four.
  auto fadeIn = UITweens::Fade(loading, 1, 0.3f);
  fadeIn->SetDelay(1).SetEase(Ease::Linear).OnComplete([&app, &loading] {
    auto dots = std::make_shared<std::string>();
    auto clock = std::make_shared<float>(0);
    app.AddUpdate([&loading, dots, clock](float dt) {
      for (*clock += dt; *clock >= 0.3f; *clock -= 0.3f) {
        *dots += ".";
        if (dots->size() == 5) dots->clear();
        loading.text = "Loading" + *dots;
      }
    });
  });
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Mahjong"};
  RunOptions options;
  RunOptions::AddFlags(cli, options);
  CLI11_PARSE(cli, argc, argv);
  try {
    Application app(options);
    BuildSplash(app);
    return app.Run();
  } catch (const std::exception& e) {
    spdlog::error("mahjong: {}", e.what());
    return 1;
  }
}
