// A frame of the level tool at 1280 × 800, headless with the software renderer: the edit board holding a
// 144-tile level drawn with the game's tile views, all panels, the log with lines in it, and the board's
// frame and ghost tile, with the pointer moving over the board every frame.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <filesystem>

#include "BenchBoards.h"
#include "data/DataUtils.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "tool/ImGuiLayer.h"
#include "tool/LevelTool.h"
#include "tool/ToolLog.h"

using namespace Mahjong;

namespace {

void ToolFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mahjong-bench-tool";
  std::filesystem::create_directories(folder);
  setenv("MAHJONG_DATA_DIR", (folder / "data").c_str(), 1);
  const std::filesystem::path level = folder / "level144.bytes";
  ExtraMapInfo info;
  info.mapId = 1;
  DataUtils::WriteToFile(level, DataUtils::SaveTiles(info, bench::Board144(7)));

  RunOptions options;
  options.width = 1280;
  options.height = 800;
  options.fixedDt = 1.f / 60;
  Application app(options);
  {
    ToolLog log;
    ImGuiLayer ui(app);
    LevelTool tool(app, ui, log);
    app.AddUpdate([&tool](float dt) { tool.Frame(dt); });
    tool.OpenFile(level, true);
    tool.creator.isBuildingMode = true;
    tool.ShowTestLayer(1);
    for (int i = 0; i < 30; ++i) spdlog::info("log line {}", i);
    // Arg 0: the board alone (as a capture draws it), for comparison.
    tool.capturing = state.range(0) == 0;
    for (int i = 0; i < 10; ++i) app.Step();
    int frame = 0;
    for (auto _ : state) {
      SDL_Event motion{};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.x = 500 + (frame % 40) * 8;
      motion.motion.y = 300;
      SDL_PushEvent(&motion);
      app.Step();
      ++frame;
    }
    state.counters["tiles"] = tool.creator.editTiles.GetTiles().Count();
    state.counters["sprites"] = app.GetScene().DrawnCount();
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(ToolFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
