#pragma once
// Input for headless runs of the interface: taps at canvas points and key presses, through SDL's
// event queue and one frame each, as a player's would arrive.
#include <SDL.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Headless.h"
#include "engine/Application.h"
#include "engine/ui/UICanvas.h"

namespace Mahjong::testing {

inline void PushMouse(Application& app, Uint32 type, Vector2 canvasPoint) {
  const UICanvas& canvas = app.Canvas();
  const Vector2 pixels = canvas.CanvasToScreen(canvasPoint);
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.windowID = SDL_GetWindowID(app.Window());
  e.button.x = static_cast<int>(pixels.x);
  e.button.y = static_cast<int>(canvas.ScreenSize().y - pixels.y);
  SDL_PushEvent(&e);
}

// Down in one frame, up in the next.
inline void Tap(Application& app, Vector2 canvasPoint) {
  PushMouse(app, SDL_MOUSEBUTTONDOWN, canvasPoint);
  app.Step();
  PushMouse(app, SDL_MOUSEBUTTONUP, canvasPoint);
  app.Step();
}

inline void PressKey(Application& app, SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.windowID = SDL_GetWindowID(app.Window());
  SDL_PushEvent(&e);
  app.Step();
  e.type = SDL_KEYUP;
  SDL_PushEvent(&e);
}

inline void Frames(Application& app, int count) {
  for (int i = 0; i < count; ++i) app.Step();
}

inline Vector2 CentreOf(const UIElement& element) {
  return element.WorldRect().Center();
}

// The test levels beside these tests.
inline std::filesystem::path TestLevels() {
  return std::filesystem::path(MAHJONG_TEST_SOURCE) / "levels";
}

// A resources folder made of the shipped one with pack 1 replaced by two test levels (a classic one and
// a Collect one) and their star table: the game opens on them.
inline std::filesystem::path FakeResources(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path resources = folder / "resources";
  fs::create_directories(resources / "Packs" / "1");
  for (const auto& entry : fs::directory_iterator(MAHJONG_SOURCE_RESOURCES))
    if (entry.path().filename() != "Packs")
      fs::create_symlink(entry.path(), resources / entry.path().filename());
  fs::copy_file(TestLevels() / "classic.bytes", resources / "Packs/1/1.bytes");
  fs::copy_file(TestLevels() / "collect.bytes", resources / "Packs/1/2.bytes");
  std::ofstream(resources / "Packs/1/star.txt") << "level,c1,c2,c3\n1,1,1,1\n2,1,1,1\n";
  return resources;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What one run of the real game left: its exit code, stdout and stderr.
struct Outcome {
  int code;
  std::string out, err;
};

// The game program the tests run: the one built beside them, or $MAHJONG_TEST_GAME (an older build, to
// show what a test catches).
inline std::string GameProgram() {
  const char* other = std::getenv("MAHJONG_TEST_GAME");
  return other && *other ? other : MAHJONG_GAME_PROGRAM;
}

// Runs that look at the files and the log a run leaves, not at its pixels, take a small window: the
// software renderer's cost goes with the window's size (a level autoplayed at 540 x 960 costs five
// times its run at 180 x 320).
inline constexpr const char* SmallWindow = "--size 180x320 ";

// Runs the real game headless (fixed steps of `fixedDt` seconds, 60 fps unless told) with this data
// folder and these resources; `scratch` holds its captured output. `prefix` goes before the program on
// the shell line (variables, timeout).
inline Outcome RunGame(const std::filesystem::path& data, const std::filesystem::path& resources,
                       const std::filesystem::path& scratch, const std::string& arguments,
                       const std::string& prefix = "", const char* fixedDt = "0.0166667") {
  const std::filesystem::path out = scratch / "out.txt", err = scratch / "err.txt";
  const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MAHJONG_DATA_DIR='" +
                              data.string() + "' MAHJONG_RESOURCES='" + resources.string() + "' " + prefix +
                              " '" + GameProgram() + "' --fixed-dt " + fixedDt + " " + arguments + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
}

}  // namespace Mahjong::testing
