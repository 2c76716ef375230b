// A frame of the whole game, headless with the software renderer: the gameplay screen with its HUD
// over a level of 144 tiles on four layers, the smart player tapping its moves through the real input
// with every flight to the panel; the level starts again whenever it ends. Also the peak memory, and with
// a third argument of 1 the same with the game in progress saved after every move as the game does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>

#include "BenchBoards.h"
#include "PeakMemory.h"
#include "app/BaseUIMain.h"
#include "app/MainManager.h"
#include "app/SettingPopup.h"
#include "data/DataUtils.h"
#include "engine/Application.h"
#include "game/AutoPlayer.h"
#include "game/GameManager.h"
#include "game/SavedGame.h"

using namespace Mahjong;

namespace {

// Offscreen video, no sound, an empty data folder, and the 144-tile level in it as a file to play.
std::filesystem::path HeadlessWithLevel(const std::filesystem::path& folder) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  setenv("MAHJONG_DATA_DIR", folder.c_str(), 1);
  const auto level = folder / "144.bytes";
  const auto tiles = bench::Board144(7);
  DataUtils::WriteToFile(level, DataUtils::SaveTiles(ExtraMapInfo{}, std::span<const TileData>(tiles)));
  return level;
}

RunOptions Sized(const benchmark::State& state) {
  RunOptions options;
  options.width = int(state.range(0));
  options.height = int(state.range(1));
  options.fixedDt = 1.f / 60;
  return options;
}

void GameplayFrame(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "mahjong-bench-gameplay";
  const auto level = HeadlessWithLevel(folder);
  const RunOptions options = Sized(state);
  int frames = 0, restarts = 0;
  const bool saving = state.range(2) != 0;
  {
    Application app(options);
    MainManager::Options game;
    game.playFile = level;
    MainManager main(app, game);
    main.Start();
    // A designer's level is not saved by the game; here it is, as a shipped level would be.
    main.Game().savesGame = saving;
    if (saving) main.ReplayGame();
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
  if (saving)
    state.counters["saved_bytes"] = double(std::filesystem::file_size(SavedGame::LocalDataPathCurrentGame()));
  std::filesystem::remove_all(folder);
}

// What a save costs the frame: the line of the 144-tile level with half its pairs on the undo stack,
// as the game builds it before the write goes off the frame.
void SaveLine(benchmark::State& state) {
  MapData board;
  board.tiles = bench::Board144(7);
  UndoDataStack undo;
  for (size_t i = 0; i + 1 < board.tiles.size() / 2; i += 2) {
    UndoData entry;
    entry.data = {board.tiles[i], board.tiles[i + 1]};
    undo.Push(std::move(entry));
  }
  board.tiles.resize(board.tiles.size() / 2);
  size_t bytes = 0;
  for (auto _ : state) bytes = SavedGame::ToJson(SavePlace::Pack(1, 1), board, undo, 123.4f, true).size();
  state.counters["bytes"] = double(bytes);
}

// Frames while popups come and go over the level, the blur on behind them: the settings popup opens,
// stays half a second and closes, over and over; every frame of that counts.
void PopupTransitionFrame(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "mahjong-bench-popups";
  const auto level = HeadlessWithLevel(folder);
  const RunOptions options = Sized(state);
  int shown = 0;
  {
    Application app(options);
    MainManager::Options game;
    game.playFile = level;
    MainManager main(app, game);
    main.Start();
    while (!main.Game().IsPlaying()) app.Step();
    int frame = 0;
    for (auto _ : state) {
      if (frame % 30 == 0) {
        if (SettingPopup* popup = main.UI().Find<SettingPopup>(); popup && popup->IsActive)
          popup->Hide();
        else if (!main.UI().HasPopupShowed()) {
          main.PauseGame(ResultInfo(main.Progress(), 0, 0, false, 0, false, 0, 0));
          ++shown;
        }
      }
      app.Step();
      ++frame;
    }
  }
  state.counters["popups"] = shown;
  std::filesystem::remove_all(folder);
}

// The whole program from launch to its first frame of a level in progress, then out (--frames 1):
// what a player waits for when coming back to a game left half played.
void LaunchResumed(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "mahjong-bench-launch";
  fs::remove_all(folder);
  const fs::path resources = folder / "resources", data = folder / "data";
  fs::create_directories(resources / "Packs" / "1");
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(MAHJONG_SOURCE_RESOURCES))
    if (entry.path().filename() != "Packs")
      fs::create_symlink(entry.path(), resources / entry.path().filename());
  const auto tiles = bench::Board144(7);
  DataUtils::WriteToFile(resources / "Packs/1/1.bytes",
                         DataUtils::SaveTiles(ExtraMapInfo{}, std::span<const TileData>(tiles)));
  std::ofstream(resources / "Packs/1/star.txt") << "level,c1,c2,c3\n1,1,1,1\n";
  const std::string run =
      "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MAHJONG_DATA_DIR=" + data.string() +
      " MAHJONG_RESOURCES=" + resources.string() + " " MAHJONG_GAME_PROGRAM " --size 540x960 --no-ads ";
  // A first run plays a few moves and leaves the level in progress.
  if (std::system((run + "--fixed-dt 0.0166667 --autoplay --frames 240 >/dev/null 2>&1").c_str()) != 0 ||
      !fs::exists(data / "dat" / "currentgame")) {
    state.SkipWithError("the first run left no game in progress");
    return;
  }
  for (auto _ : state) {
    if (std::system((run + "--frames 1 >/dev/null 2>&1").c_str()) != 0) {
      state.SkipWithError("the resumed run failed");
      break;
    }
  }
  fs::remove_all(folder);
}

}  // namespace

BENCHMARK(PopupTransitionFrame)->Args({540, 960})->MinTime(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LaunchResumed)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(SaveLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(GameplayFrame)
    ->Args({540, 960, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 0})
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
