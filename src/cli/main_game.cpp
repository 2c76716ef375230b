// The game: opens on the level played last (resuming a game in progress), or plays one level file
// for designers; --autoplay lets the smart player tap each move and report the result.
#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#endif

#include "app/CalendarDate.h"
#include "app/MainManager.h"
#include "data/DataUtils.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/core/FileIO.h"
#include "engine/core/Resources.h"
#include "game/AutoPlayer.h"
#include "game/GameController.h"
#include "game/GameManager.h"
#include "services/PlatformServices.h"
#include "services/ServiceOptions.h"

using namespace Mahjong;

namespace {

// A level file for play must read, fit the board and hold tiles; the error names the file.
void CheckLevelFile(const std::filesystem::path& path) {
  const MapData level = DataUtils::LoadMap(path, BoardCheck::Play);
  if (level.tiles.empty()) throw std::runtime_error(path.string() + ": the level has no tiles");
}

#ifdef __EMSCRIPTEN__
MainManager* running = nullptr;

// The log to the page's console a line at a time: through stderr emscripten hands it over one
// character per call, a cost a slow phone's start feels.
class ConsoleSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    spdlog::memory_buf_t line;
    formatter_->format(message, line);
    while (line.size() && (line[line.size() - 1] == '\n' || line[line.size() - 1] == '\r'))
      line.resize(line.size() - 1);
    line.push_back('\0');
    EM_ASM({ Module.printErr(UTF8ToString($0)); }, line.data());
  }
  void flush_() override {}
};
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// Where a tap plays a move: the page point (CSS pixels from the top-left) of a free tile whose match is
// free too (its match once it is selected), as "x,y", or "" when the board has none. For the browser test and
// a designer at the console.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mahjong_free_tile() {
  static std::string text;
  text.clear();
  if (!running || !running->Game().tileController) return text.c_str();
  Tile *a = nullptr, *b = nullptr;
  BotController bot;
  if (bot.FindSmartMove(*running->Game().tileController, a, b) && a) {
    // With the first tile of the move selected, its match: two calls give the two taps of a move.
    const GameController* controller = running->Game().gameController.get();
    const Tile* next = controller && controller->currentTile == a && b ? b : a;
    const Vector2 at = AutoPlayer::TileScreenPoint(running->Game(), *next);
    text = std::to_string(int(at.x)) + "," + std::to_string(int(at.y));
  }
  return text.c_str();
}
#endif

#ifdef __EMSCRIPTEN__
// The tiles on the board of the running level, -1 without one: the browser test compares it with what
// a reload resumes.
extern "C" EMSCRIPTEN_KEEPALIVE int mahjong_tiles_left() {
  if (!running || !running->Game().tileController) return -1;
  return int(running->Game().tileController->GetTiles().Count());
}

// The page has brought a package of resources: what waited for one of its files goes on.
extern "C" EMSCRIPTEN_KEEPALIVE void mahjong_resources_arrived() {
  try {
    Resources::NotifyArrived();
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
  }
}
#endif

#ifdef __EMSCRIPTEN__
// The player's first gesture on the page (web/pre.js: a trusted event, not the automatic player's
// taps): the sound opens. 1 once the game has taken it, 0 before the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE int mahjong_user_gesture() {
  if (!running) return 0;
  try {
    running->Context().app.GetAudio().OnGesture();
  } catch (const std::exception& e) {
    spdlog::error("audio: {}", e.what());
  }
  return 1;
}

// The page's WebGL context came back after a loss: 1 once the game draws again, 0 when it cannot.
extern "C" EMSCRIPTEN_KEEPALIVE int mahjong_context_restored() {
  if (!running) return 0;
  try {
    running->Context().app.ResetRenderer();
    return 1;
  } catch (const std::exception& e) {
    spdlog::error("graphics: cannot draw again after the lost context: {}", e.what());
    return 0;
  }
}
#endif

int main(int argc, char** argv) {
  // The log goes to stderr: stdout carries only the autoplay report.
#ifdef __EMSCRIPTEN__
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("mahjong", std::make_shared<ConsoleSink>()));
#else
  spdlog::set_default_logger(spdlog::stderr_color_mt("mahjong"));
#endif
  // SPDLOG_LEVEL=debug shows each save of the game in progress too.
  spdlog::cfg::load_env_levels();
  // For tests of kills and failing disks (see FileIO::InstallFault).
  if (const char* fault = std::getenv("MAHJONG_WRITE_FAULT");
      fault && *fault && !FileIO::InstallFault(fault)) {
    std::cerr << "mahjong: MAHJONG_WRITE_FAULT: \"" << fault << "\" is not kill:N, full:N or readonly:N\n";
    return 2;
  }
  RunOptions options;
  ServiceOptions services;
  MainManager::Options game;
  std::string playFile;
  std::string today;
#ifdef __EMSCRIPTEN__
  // The page's own start, without flags in its address (web/pre.js passes only the size that keeps the
  // window following the page): the defaults, without the command line's parser, whose code costs a
  // slow phone's start a twentieth of a second to compile and run.
  if (argc == 2 && std::string_view(argv[1]) == "--size=16x16") {
    options.width = options.height = 16;
  } else
#endif
  {
    CLI::App cli{"Mahjong"};
    RunOptions::AddFlags(cli, options);
    ServiceOptions::AddFlags(cli, services);
    cli.add_option("--play", playFile, "play this level file (thresholds from the file, see the README)");
    cli.add_flag("--autoplay", game.autoplay, "the smart player taps every move, then the game quits");
    cli.add_option("--autoplay-levels", game.autoplayLevels,
                   "with --autoplay: win N levels in a row, then quit")
        ->check(CLI::Range(1, 10000));
    cli.add_flag("--dev", game.developer, "show the developer control in the header");
    cli.add_option("--today", today, "the calendar's today, YYYY-MM-DD (the clock runs on from it)");
    cli.add_option("--open", game.open, "show this screen or popup over the first level");
    CLI11_PARSE(cli, argc, argv);
  }

  if (!game.open.empty()) {
    const auto names = MainManager::OpenableNames();
    if (std::find(names.begin(), names.end(), game.open) == names.end()) {
      std::cerr << "mahjong: --open: no screen or popup named \"" << game.open << "\"; known:";
      for (const auto& name : names) std::cerr << " " << name;
      std::cerr << "\n";
      return 2;
    }
  }
  if (!today.empty()) {
    try {
      const std::int64_t start = Calendar::TicksOf(Calendar::Parse(today));
      // The time of day goes on from the real clock's, so a run past midnight reaches the next day.
      const std::int64_t offset = start - LocalNowTicks() / Calendar::TicksPerDay * Calendar::TicksPerDay;
      game.localNow = [offset] { return LocalNowTicks() + offset; };
    } catch (const std::exception& e) {
      std::cerr << "mahjong: --today: " << e.what() << "\n";
      return 2;
    }
  }

  if (!playFile.empty()) {
    try {
      CheckLevelFile(playFile);
    } catch (const std::exception& e) {
      std::cerr << "mahjong: " << e.what() << "\n";
      return 2;
    }
    game.playFile = playFile;
  }
  game.onReport = [](const std::string& line) { std::cout << line << std::endl; };
  try {
    Application app(options);
    PlatformServices platform(app, services);
    game.review = &platform.Review();
    game.ads = &platform.Ads();
    game.remoteConfig = &platform.Remote();
    game.tracking = &platform.Tracking();
    MainManager main(app, game);
#ifdef __EMSCRIPTEN__
    running = &main;
#endif
    main.Start();
    return app.Run();
  } catch (const std::exception& e) {
    spdlog::error("mahjong: {}", e.what());
    return 1;
  }
}
