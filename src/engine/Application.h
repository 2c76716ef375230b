#pragma once
// The frame loop: window and renderer, frame time, per-frame updates, the application's pause and
// quit notifications, headless runs (fixed frame time, scripted input, screenshots).
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector.h"

namespace CLI {
class App;
}

namespace Mahjong {

class Assets;
class Audio;
class Camera;
class Graphics;
class InputScript;
class Scene;
class UICanvas;

// What every program that opens a window accepts on its command line.
struct RunOptions {
  int frames = 0;                 // --frames N: quit after N frames (0: run until closed)
  std::string screenshot;         // --screenshot FILE: save the last frame as PNG
  int width = 540, height = 960;  // --size WxH: window size in pixels (portrait 9:16 by default)
  float fixedDt = 0;              // --fixed-dt S: every frame advances S seconds (0: real time)
  std::string inputFile;          // --input FILE: scripted input (format in the README)
  std::string title = "Mahjong";

  // Adds the five flags to a command line.
  static void AddFlags(CLI::App& app, RunOptions& options);
};

class Application {
 public:
  // Opens the window (or the offscreen one when SDL_VIDEODRIVER is offscreen or dummy, with the
  // software renderer) and the audio device. Throws with SDL's message when the window cannot open.
  explicit Application(const RunOptions& options);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs frames until Quit, a closed window, SIGTERM or the frame count of --frames. Returns the
  // process exit code (1 when a frame failed with an error, which is logged). In the browser the page
  // drives the frames (one per display refresh) and Run never returns, so that everything on the
  // caller's stack stays alive; the loop's end is logged and reported to the page.
  int Run();
  // Runs one frame; false once the application is quitting.
  bool Step();
  // Ends the loop after the current frame; the quit notification is raised once.
  void Quit();
  bool IsQuitting() const { return quitting; }

  // ---- Time
  float DeltaTime() const { return deltaTime; }  // seconds of the current frame
  double Time() const { return time; }           // seconds of frame time since the start
  std::uint64_t FrameCount() const { return frameCount; }
  void SetTargetFrameRate(int framesPerSecond);
  int TargetFrameRate() const { return targetFrameRate; }
  // A clock in seconds for real-time frames (tests inject a fake one).
  void SetClock(std::function<double()> clock);

  // ---- Idle. With real-time frames and no frame count (no --fixed-dt, no --frames), the desktop loop
  // sleeps between frames while nothing moves: no tween but ambient ones playing, no routine waiting for
  // a frame or a condition, no touch held, no input or busy frame for IdleGraceSeconds, and nobody
  // asked to stay awake. It wakes on input or at the nearest deadline: a routine's or delayed call's,
  // the input script's wait, or one asked for with WakeWithin (a clock that ticks once a second).
  // In the browser the page runs the frames and this is not used.
  static constexpr double IdleGraceSeconds = 0.25, MaxIdleSeconds = 5, HeadlessWakeSeconds = 0.01;
  // Something goes on that needs the next frame at the frame rate (asked for again every frame).
  void KeepAwake() { keepAwake = true; }
  // A frame is wanted at the latest this many seconds from now (asked for again every frame).
  void WakeWithin(double seconds) { wakeWithin = std::min(wakeWithin, std::max(0.0, seconds)); }
  // Seconds the loop may sleep after the frame just run; 0 when it must go on.
  double IdleSeconds();
  // How many times the loop has slept (tests, measurements).
  std::uint64_t SleepCount() const { return sleeps; }

  // ---- Per-frame calls, in the order added, after input; then the frame routines and delayed
  // calls of Routines(), the scene's behaviours, the interface, the tweens, and drawing.
  Event<float>::Handle AddUpdate(std::function<void(float)> update) { return updates.Add(std::move(update)); }
  void RemoveUpdate(Event<float>::Handle handle) { updates.Remove(handle); }

  // Raised with true when the application goes to the background (window hidden or minimised,
  // focus lost, the platform's background event) and with false when it comes back.
  Event<bool> onPause;
  // Raised once when the application quits (window closed, SIGTERM, Quit).
  Event<> onQuit;
  bool IsPaused() const { return paused; }
#ifdef __EMSCRIPTEN__
  // The page was hidden (or is closing) or shown again: pauses at once, outside the frame.
  void NotifyPageHidden(bool hidden);
#endif
  // Raised with the drawing size in pixels after the window's size changed and the camera and the
  // interface took it.
  Event<Vector2Int> onResize;
  // The graphics device was lost and is back (a browser's WebGL context restored): a new renderer,
  // every texture made again on it. Throws when that cannot be done.
  void ResetRenderer();
  // Every SDL event, before the engine reads it (the level tool's panels take theirs here).
  Event<const SDL_Event&> onEvent;
  // Raised after the world and the interface are drawn, before the frame is shown (tool panels).
  Event<> onDrawn;

  // Frame routines and delayed calls, stepped once per frame with the frame's time.
  Scheduler& Routines() const {
    return *scheduler;
  }

  // ---- The world and the interface
  Scene& GetScene() const {
    return *scene;
  }
  Camera& MainCamera() const;
  Graphics& GetGraphics() const {
    return *graphics;
  }
  Assets& GetAssets() const {
    return *assets;
  }
  UICanvas& Canvas() const {
    return *canvas;
  }
  Audio& GetAudio() const {
    return *audio;
  }
  SDL_Window* Window() const {
    return window;
  }
  // Drawing pixels per window point on each axis: input arrives in points, the camera and the
  // interface count pixels (more of them on a high-density screen; 1 where the window has no size).
  Vector2 PixelsPerPoint() const;
  bool IsHeadless() const {
    return headless;
  }

  // Saves the frame being drawn, once drawing has finished.
  void RequestScreenshot(std::filesystem::path path);
  // Draws the finished world image through `effect` (from a texture of the window's size to the
  // window); the interface is drawn on top afterwards. Empty to draw the world directly (and give
  // the world's texture back: a window-sized image is much of a phone's graphics memory).
  void SetPostProcess(std::function<void(SDL_Texture* world)> effect);

 private:
  // One turn of Run's loop: the frame, with its error logged. False once the loop is over.
  bool RunFrame();
  void PollEvents();
  void SetPaused(bool value);
  void Draw();
  // `target` resized (re-created) to `size` when needed.
  SDL_Texture* SizedTarget(SDL_Texture*& target, Vector2Int size);
  // Whether the frame just run left something moving (see IdleSeconds).
  bool Busy() const;
  // Sleeps until input or `seconds` have passed.
  void Sleep(double seconds);
  void CreateRenderer();
#ifdef __EMSCRIPTEN__
  void LinkShaderPrograms();
  void TrustCompleteFramebuffers();
#endif

  RunOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Graphics> graphics;
  std::unique_ptr<Assets> assets;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<UICanvas> canvas;
  std::unique_ptr<Audio> audio;
  std::unique_ptr<InputScript> script;
  std::unique_ptr<Scheduler> scheduler;
  Event<float> updates;
  std::function<double()> clock;
  std::function<void(SDL_Texture*)> postProcess;
  SDL_Texture* worldTarget = nullptr;
  SDL_Texture* captureTarget = nullptr;
  std::vector<std::filesystem::path> screenshots;
  double lastClock = -1, time = 0;
  float deltaTime = 0;
  std::uint64_t frameCount = 0;
  int targetFrameRate = 60;
  int exitCode = 0;
  bool quitting = false, quitRaised = false, paused = false, headless = false;
  bool keepAwake = false, slept = false;
  double wakeWithin = 0, lastActive = -1, idleAllowance = 0;
  std::uint64_t sleeps = 0;
};

}  // namespace Mahjong
