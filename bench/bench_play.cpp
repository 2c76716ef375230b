// A frame of real play, headless with the software renderer: the game manager over a level of 144
// tiles on 5 layers (the skin's art, shadows, tints, the glow), with a matched pair always in flight to
// the panel. Also the peak memory of the whole level and the longest frame of its set-up. And the same
// level dealt and played to its end through the play core alone, with no frames, as the automatic
// player's headless run and the play tests play it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "PeakMemory.h"
#include "data/PlayInfo.h"
#include "data/UserData.h"
#include "engine/Application.h"
#include "game/GameManager.h"
#include "play/HeadlessLevel.h"
#include "solver/BotController.h"

using namespace Mahjong;

namespace {

// 48 + 40 + 30 + 18 + 8 = 144 tiles, each layer a centred block of the one below, with no faces yet.
MapData Level144() {
  MapData map;
  const int columns[] = {8, 8, 6, 6, 4}, rows[] = {6, 5, 5, 3, 2};
  for (int layer = 0; layer < 5; ++layer)
    for (int r = 0; r < rows[layer]; ++r)
      for (int c = 0; c < columns[layer]; ++c) {
        const int gridX = (8 - columns[layer]) + c * 2, gridY = (6 - rows[layer]) + r * 2 + 4;
        map.tiles.push_back(TileData(gridX, gridY, 2, 2, layer, 0, ObjectiveType::None, BlockerType::None,
                                     PowerupType::None, true, 0));
      }
  return map;
}

void PlayFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  RunOptions options;
  options.width = int(state.range(0));
  options.height = int(state.range(1));
  options.fixedDt = 1.f / 60;
  Application app(options);
  UserData user;
  user.uData.Reset();
  PlayInfo playInfo;
  const MapData undealt = Level144();
  const StarInfo stars(0, 100, 200, 300);
  {
    GameManager manager(app, &user);
    manager.Init();
    // The longest main-thread frame while the board is built on the worker and falls in; the faces
    // are dealt on the worker too, as for a level written without them.
    double longestSetupFrame = 0;
    const auto setup = [&] {
      manager.Setup(playInfo, stars, 1, 1, undealt, false, false);
      while (!(manager.IsPlaying() && manager.IsInteractive())) {
        const auto start = std::chrono::steady_clock::now();
        app.Step();
        longestSetupFrame = std::max(
            longestSetupFrame,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
      for (int i = 0; i < 10; ++i) app.Step();  // bakes what stays the same
    };
    setup();
    BotController bot;
    int frames = 0;
    for (auto _ : state) {
      GameController& gc = *manager.gameController;
      if (!gc.IsAnim()) {
        Tile *a = nullptr, *b = nullptr;
        if (manager.tileController->GetTiles().Count() < 40 ||
            !bot.FindSmart(*manager.tileController, a, b)) {
          state.PauseTiming();
          setup();
          state.ResumeTiming();
          continue;
        }
        gc.RunMatchingAnim(a, b, false);
      }
      app.Step();
      ++frames;
    }
    state.counters["sprites"] = app.GetScene().DrawnCount();
    state.counters["setup_max_frame_ms"] = longestSetupFrame;
  }
  state.counters["peak_MB"] = PeakMegabytes();
}

}  // namespace

BENCHMARK(PlayFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole level through the core: set-up with its deal, every move the smart player's, each tap's
// consequences, the verdict.
void HeadlessLevelPlayed(benchmark::State& state) {
  const MapData undealt = Level144();
  const StarInfo stars(0, 100, 200, 300);
  HeadlessLevel level({.matchedTilesScore = 2, .shuffleCost = 15});
  int won = 0, games = 0;
  for (auto _ : state) {
    level.Setup(undealt, stars);
    const std::string report = level.AutoPlay();
    benchmark::DoNotOptimize(report.data());
    won += level.IsWon() ? 1 : 0;
    ++games;
  }
  state.counters["won"] = double(won) / std::max(1, games);
}
BENCHMARK(HeadlessLevelPlayed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
