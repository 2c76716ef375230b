// A frame of the whole game, headless with the software renderer: the gameplay screen with its HUD
// over a level of 144 tiles on four layers, the smart player tapping its moves through the real input
// with every flight to the panel; the level starts again whenever it ends. Also the peak memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <span>

#include "BenchBoards.h"
#include "app/MainManager.h"
#include "data/DataUtils.h"
#include "engine/Application.h"
#include "game/AutoPlayer.h"
#include "game/GameManager.h"

using namespace Mahjong;

namespace {

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void GameplayFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const auto folder = std::filesystem::temp_directory_path() / "mahjong-bench-gameplay";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  setenv("MAHJONG_DATA_DIR", folder.c_str(), 1);
  const auto level = folder / "144.bytes";
  const auto tiles = bench::Board144(7);
  DataUtils::WriteToFile(level, DataUtils::SaveTiles(ExtraMapInfo{}, std::span<const TileData>(tiles)));

  RunOptions options;
  options.width = int(state.range(0));
  options.height = int(state.range(1));
  options.fixedDt = 1.f / 60;
  int frames = 0, restarts = 0;
  {
    Application app(options);
    MainManager::Options game;
    game.playFile = level;
    MainManager main(app, game);
    main.Start();
    std::unique_ptr<AutoPlayer> player;
    const auto play = [&] {
      while (!main.Game().IsPlaying()) app.Step();
      player = std::make_unique<AutoPlayer>(main.Game());
    };
    play();
    for (auto _ : state) {
      if (player->Finished()) {
        state.PauseTiming();
        ++restarts;
        main.ReplayGame();
        play();
        state.ResumeTiming();
      }
      app.Step();
      ++frames;
    }
    state.counters["sprites"] = app.GetScene().DrawnCount();
  }
  state.counters["frames"] = frames;
  state.counters["restarts"] = restarts;
  state.counters["peak_MB"] = PeakMegabytes();
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(GameplayFrame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
