// Frame cost of a scene like the game's, headless with the software renderer: 144 tiles with
// shadows on 5 layers, blocked tiles tinted, a few rotating, a full-screen background, and a HUD of
// 30 interface elements with texts (the clock changes every second).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "PeakMemory.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Scene.h"
#include "engine/SceneTweens.h"
#include "engine/core/Tween.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIElement.h"

using namespace Mahjong;

namespace {

constexpr float NodeWidth = 1.3128f, NodeHeight = 1.9825f;

std::shared_ptr<Texture> Painted(Graphics& g, int w, int h, Uint32 (*paint)(SDL_PixelFormat*, int, int)) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  auto* pixels = static_cast<Uint32*>(s->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[y * s->pitch / 4 + x] = paint(s->format, x, y);
  auto texture = g.CreateTexture(s);
  SDL_FreeSurface(s);
  return texture;
}

// An atlas of 36 faces of 131 x 198 pixels in a 6 x 6 grid, drawn with simple shapes.
std::shared_ptr<Texture> FaceAtlas(Graphics& g) {
  return Painted(g, 131 * 6, 198 * 6, [](SDL_PixelFormat* f, int x, int y) {
    const int face = (y / 198) * 6 + x / 131, u = x % 131, v = y % 198;
    if (u < 4 || v < 4 || u > 126 || v > 193) return SDL_MapRGBA(f, 120, 110, 90, 255);
    const bool mark = ((u - 65) * (u - 65) + (v - 99) * (v - 99)) < (20 + face) * (20 + face);
    return mark ? SDL_MapRGBA(f, 40 + face * 5, 120, 200 - face * 4, 255)
                : SDL_MapRGBA(f, 250, 246, 232, 255);
  });
}

void BuildScene(Application& app) {
  Graphics& g = app.GetGraphics();
  Scene& scene = app.GetScene();
  auto faces = FaceAtlas(g);
  auto shadowTexture =
      Painted(g, 150, 216, [](SDL_PixelFormat* f, int, int) { return SDL_MapRGBA(f, 0, 0, 0, 90); });
  auto backgroundTexture = Painted(g, 1080, 1920, [](SDL_PixelFormat* f, int x, int y) {
    return SDL_MapRGBA(f, 20 + x / 30, 70 + y / 40, 50 + (x + y) / 60, 255);
  });

  Camera& camera = app.MainCamera();
  camera.position = {8 * NodeWidth, 10 * NodeHeight, -10};
  camera.orthographicSize = 22;  // about 9.5 tiles across a portrait screen

  auto background = std::make_shared<Sprite>();
  background->texture = backgroundTexture;
  background->rect = {0, 0, 1080, 1920};
  background->pixelsPerUnit = 1920 / 44.f;
  GameObject& bg = scene.Create("background");
  bg.localPosition = {camera.position.x, camera.position.y, 50};
  bg.AddSpriteRenderer().sprite = background;
  bg.GetSpriteRenderer()->sortingOrder = -10;

  auto shadow = std::make_shared<Sprite>();
  shadow->texture = shadowTexture;
  shadow->rect = {0, 0, 150, 216};
  std::vector<std::shared_ptr<Sprite>> sprites;
  for (int i = 0; i < 36; ++i) {
    auto face = std::make_shared<Sprite>();
    face->texture = faces;
    face->rect = {(i % 6) * 131, (i / 6) * 198, 131, 198};
    sprites.push_back(face);
  }
  // 48 + 40 + 30 + 18 + 8 = 144 tiles, each layer a centred block of the one below.
  const int columns[] = {8, 8, 6, 6, 4}, rows[] = {6, 5, 5, 3, 2};
  int n = 0;
  for (int layer = 0; layer < 5; ++layer)
    for (int r = 0; r < rows[layer]; ++r)
      for (int c = 0; c < columns[layer]; ++c, ++n) {
        const int gridX = (8 - columns[layer]) + c * 2, gridY = (6 - rows[layer]) * 2 + r * 2 + 4;
        GameObject& tile = scene.Create("tile");
        tile.localScale = {2, 2, 1};
        tile.localPosition = {0.5f + gridX * NodeWidth, 0.5f + gridY * NodeHeight,
                              -layer - gridX * 0.01f + gridY * 0.01f};
        GameObject& art = scene.Create("art", &tile);
        art.localPosition = {-0.09f * layer, 0.1f * layer, 0};
        GameObject& shade = scene.Create("shadow", &art);
        shade.localPosition = {0.1f, -0.1f, 0.001f};
        shade.AddSpriteRenderer().sprite = shadow;
        SpriteRenderer& face = art.AddSpriteRenderer();
        face.sprite = sprites[n % 36];
        if (layer < 3 && n % 3 != 0) face.color = {0.62f, 0.62f, 0.66f, 1};  // blocked tiles
        if (n % 36 == 5) SceneTweens::Rotate(art, 20, 0.1f)->SetLoops(-1, LoopType::Yoyo);
      }

  // The HUD: header and footer bars, buttons with captions, the clock, the star bar.
  UIElement& root = app.Canvas().Root();
  int elements = 0;
  const auto bar = [&](float y, float pivotY) -> UIElement& {
    UIImage& image = root.Add<UIImage>("bar");
    image.anchorMin = {0, y};
    image.anchorMax = {1, y};
    image.pivot = {0.5f, pivotY};
    image.sizeDelta = {0, 260};
    image.color = {0.1f, 0.2f, 0.15f, 0.85f};
    ++elements;
    return image;
  };
  UIElement& header = bar(1, 1);
  UIElement& footer = bar(0, 0);
  UIText* clock = nullptr;
  for (int i = 0; i < 7; ++i) {
    UIButton& button = (i < 4 ? footer : header).Add<UIButton>("button");
    button.anchorMin = button.anchorMax = {i < 4 ? (i + 0.5f) / 4
                                                 : (i == 4   ? 0.1f
                                                    : i == 5 ? 0.9f
                                                             : 0.75f),
                                           0.5f};
    button.sizeDelta = {200, 160};
    button.color = {0.9f, 0.75f, 0.3f, 1};
    UIText& caption = button.Add<UIText>("caption");
    caption.Stretch();
    caption.fontSize = 40;
    caption.text = i < 4 ? std::string("Help ") + char('A' + i) : "Menu";
    caption.color = {0.1f, 0.1f, 0.1f, 1};
    UIImage& icon = button.Add<UIImage>("icon");
    icon.sizeDelta = {40, 40};
    icon.anchoredPosition = {0, 50};
    icon.color = {1, 1, 1, 0.8f};
    elements += 3;
  }
  for (int i = 0; i < 3; ++i) {
    UIImage& star = header.Add<UIImage>("star");
    star.sizeDelta = {50, 50};
    star.anchoredPosition = {-200 + i * 150.f, -90};
    star.color = {1, 0.85f, 0.2f, 1};
    ++elements;
  }
  clock = &header.Add<UIText>("clock");
  clock->sizeDelta = {300, 80};
  clock->anchoredPosition = {0, 40};
  clock->fontSize = 60;
  UIText& title = header.Add<UIText>("title");
  title.sizeDelta = {600, 60};
  title.anchoredPosition = {0, -40};
  title.fontSize = 40;
  title.text = "Garden - 07";
  UIImage& barBack = header.Add<UIImage>("barBack");
  barBack.sizeDelta = {510, 30};
  barBack.anchoredPosition = {0, -90};
  barBack.color = {0, 0, 0, 0.5f};
  UIImage& barFill = header.Add<UIImage>("fill");
  barFill.sizeDelta = {500, 20};
  barFill.anchoredPosition = {0, -90};
  barFill.color = {0.3f, 0.8f, 0.4f, 1};
  elements += 4;
  auto seconds = std::make_shared<float>(300);
  app.AddUpdate([clock, seconds](float dt) {
    *seconds -= dt;
    const int s = static_cast<int>(*seconds + 0.5f);
    clock->text = std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
  });
  if (elements != 30) std::abort();
}

void GameLikeFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  RunOptions options;
  options.width = static_cast<int>(state.range(0));
  options.height = static_cast<int>(state.range(1));
  options.fixedDt = 1.f / 60;
  Application app(options);
  BuildScene(app);
  for (int i = 0; i < 10; ++i) app.Step();  // bakes what stays the same
  // MAHJONG_BENCH_SCREENSHOT=folder saves one frame per size, to look at what is measured.
  if (const char* folder = std::getenv("MAHJONG_BENCH_SCREENSHOT")) {
    app.RequestScreenshot(std::string(folder) + "/frame_" + std::to_string(options.width) + ".png");
    app.Step();
  }
  for (auto _ : state) app.Step();
  state.counters["sprites"] = app.GetScene().DrawnCount();
  state.counters["peak_MB"] = PeakMegabytes();
}

}  // namespace

BENCHMARK(GameLikeFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
