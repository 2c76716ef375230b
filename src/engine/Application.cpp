#include "engine/Application.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Scene.h"
#include "engine/core/Tween.h"
#include "engine/ui/UICanvas.h"

namespace Mahjong {

namespace {

// SDL is one per process: a second application would close the first one's window and devices.
Application* current = nullptr;

// The longest frame the simulation takes: a stall (a debugger, a slow disk) must not make tweens
// and routines jump.
constexpr float MaxDeltaTime = 0.1f;

bool HeadlessDriver() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

void RunOptions::AddFlags(CLI::App& app, RunOptions& o) {
  app.add_option("--frames", o.frames, "quit after N frames")->check(CLI::NonNegativeNumber);
  app.add_option("--screenshot", o.screenshot, "save the last frame to this PNG file");
  app.add_option_function<std::string>(
      "--size",
      [&o](const std::string& size) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
            w < 16 || h < 16 || w > 8192 || h > 8192)
          throw CLI::ValidationError("--size", "expected WxH in pixels (16 to 8192), got \"" + size + "\"");
        o.width = w;
        o.height = h;
      },
      "window size in pixels, WxH (default 540x960)");
  // A range check alone lets "nan" through (it compares false with both bounds).
  app.add_option("--fixed-dt", o.fixedDt, "advance every frame by S seconds")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds < 0 ||
                seconds > 1)
              return "expected seconds from 0 to 1, not \"" + text + "\"";
            return {};
          },
          "SECONDS"));
  app.add_option("--input", o.inputFile, "scripted input (see the README)")->check(CLI::ExistingFile);
}

Application::Application(const RunOptions& o) : options(o) {
  if (current) throw std::logic_error("only one application can run at a time");
  headless = HeadlessDriver();
  if (!options.inputFile.empty())
    script = std::make_unique<InputScript>(InputScript::Load(options.inputFile));
  if (headless) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The software renderer's frame goes straight to the window's memory, not through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The mouse is the first touch, and touches are read as touches: no synthetic copies either way.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
    throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
  IMG_Init(IMG_INIT_PNG);
  if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            options.width, options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  CreateRenderer();

  current = this;
  graphics = std::make_unique<Graphics>(renderer);
  assets = std::make_unique<Assets>(*graphics);
  scene = std::make_unique<Scene>();
  canvas = std::make_unique<UICanvas>();
  audio = std::make_unique<Audio>();
  scheduler = std::make_unique<Scheduler>();
  const Vector2Int size = graphics->OutputSize();
  MainCamera().SetScreenSize(size.x, size.y);
  canvas->SetScreenSize(size.x, size.y);
  Input::Reset();
  Input::SetPointerOverUITest([this](Vector2 at) { return canvas->IsPointerOverUI(at); });
  clock = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
}

void Application::CreateRenderer() {
#ifdef __EMSCRIPTEN__
  // WebGL or nothing: the page says plainly that WebGL is missing rather than start on a 2D canvas
  // too slow to play on (and it need not ask for a WebGL context of its own to know).
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
#else
  renderer = SDL_CreateRenderer(window, -1, headless ? SDL_RENDERER_SOFTWARE : 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
#endif
  if (!renderer) throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
#ifdef __EMSCRIPTEN__
  LinkShaderPrograms();
  TrustCompleteFramebuffers();
#endif
}

#ifdef __EMSCRIPTEN__
void Application::LinkShaderPrograms() {
  // SDL's WebGL renderer links a shader program when a draw first needs it, and waits there for the
  // GPU process: a wait of the first frame for each. The game's programs (plain fills, images in the
  // browser's pixel layout, texts in SDL_ttf's) are linked here, by invisible draws, at set-up.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  const SDL_Rect pixel{0, 0, 1, 1};
  SDL_RenderFillRect(renderer, &pixel);
  std::vector<SDL_Texture*> drawn;
  for (const Uint32 format : {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888}) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!texture) continue;
    const Uint32 clear = 0;
    SDL_UpdateTexture(texture, nullptr, &clear, sizeof clear);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer, texture, nullptr, &pixel);
    drawn.push_back(texture);
  }
  SDL_RenderFlush(renderer);
  for (SDL_Texture* texture : drawn) SDL_DestroyTexture(texture);
}

void Application::TrustCompleteFramebuffers() {
  // SDL's WebGL renderer checks the framebuffer at every switch of render target (the blur behind a
  // popup switches several times a frame), and each check waits for the GPU process to finish all the
  // drawing before it. WebGL promises that a framebuffer whose only attachment is a texture of RGBA
  // bytes (what SDL's render targets are) is complete, and one found complete with the same texture
  // stays so: those are not asked about.
  // clang-format off
  EM_ASM({
    var gl = GLctx;
    if (!gl || gl.mahjongKnownFramebuffers) return;
    var known = gl.mahjongKnownFramebuffers = new WeakMap(); /* framebuffer: the textures checked complete */
    var attached = new WeakMap(); /* framebuffer: its colour texture */
    var rgba = new WeakSet(); /* textures whose level 0 is RGBA bytes of some size */
    var bound = null;
    var bind = gl.bindFramebuffer;
    var attach = gl.framebufferTexture2D;
    var check = gl.checkFramebufferStatus;
    var image = gl.texImage2D;
    gl.texImage2D = function(target, level, internalFormat, width, height, border, format, type) {
      var result = image.apply(gl, arguments);
      if (target === gl.TEXTURE_2D && level === 0) {
        var texture = gl.getParameter(gl.TEXTURE_BINDING_2D);
        if (texture && arguments.length >= 9 && internalFormat === gl.RGBA && format === gl.RGBA &&
            type === gl.UNSIGNED_BYTE && width > 0 && height > 0)
          rgba.add(texture);
        else if (texture)
          rgba.delete(texture);
      }
      return result;
    };
    gl.bindFramebuffer = function(target, framebuffer) {
      if (target === gl.FRAMEBUFFER) bound = framebuffer;
      return bind.call(gl, target, framebuffer);
    };
    gl.framebufferTexture2D = function(target, attachment, textureTarget, texture, level) {
      if (target === gl.FRAMEBUFFER && bound && attachment === gl.COLOR_ATTACHMENT0) attached.set(bound, texture);
      return attach.call(gl, target, attachment, textureTarget, texture, level);
    };
    gl.checkFramebufferStatus = function(target) {
      var texture = bound && attached.get(bound);
      var checked = texture && known.get(bound);
      if (target === gl.FRAMEBUFFER && texture && !gl.isContextLost() && (rgba.has(texture) || (checked && checked.has(texture))))
        return gl.FRAMEBUFFER_COMPLETE;
      var status = check.call(gl, target);
      if (target === gl.FRAMEBUFFER && texture && status === gl.FRAMEBUFFER_COMPLETE) {
        if (!known.has(bound)) known.set(bound, new WeakSet());
        known.get(bound).add(texture);
      }
      return status;
    };
  });
  // clang-format on
}
#endif

void Application::SetPostProcess(std::function<void(SDL_Texture* world)> effect) {
  postProcess = std::move(effect);
  if (!postProcess && worldTarget) {
    SDL_DestroyTexture(worldTarget);
    worldTarget = nullptr;
  }
}

void Application::ResetRenderer() {
  for (SDL_Texture** target : {&worldTarget, &captureTarget}) {
    if (*target) SDL_DestroyTexture(*target);
    *target = nullptr;
  }
  graphics->ReleaseDeviceObjects();
  SDL_DestroyRenderer(renderer);
  renderer = nullptr;
  CreateRenderer();
  graphics->RestoreDeviceObjects(renderer);
  spdlog::info("graphics: the renderer and its textures are made again");
}

Application::~Application() {
  scheduler.reset();  // routines may hold scene objects and tweens
  Tweens::KillAll();
  Input::SetPointerOverUITest(nullptr);
  canvas.reset();
  scene.reset();
  assets.reset();
  audio.reset();
  if (worldTarget) SDL_DestroyTexture(worldTarget);
  if (captureTarget) SDL_DestroyTexture(captureTarget);
  graphics.reset();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  current = nullptr;
}

Camera& Application::MainCamera() const {
  return scene->MainCamera();
}

void Application::SetTargetFrameRate(int framesPerSecond) {
  targetFrameRate = framesPerSecond > 0 ? framesPerSecond : 60;
}

void Application::SetClock(std::function<double()> value) {
  clock = std::move(value);
  lastClock = -1;
}

void Application::RequestScreenshot(std::filesystem::path path) {
  screenshots.push_back(std::move(path));
}

void Application::Quit() {
  quitting = true;
  if (!quitRaised) {
    quitRaised = true;
    onQuit.Raise();
  }
}

void Application::SetPaused(bool value) {
  // Opening a window shows, hides and shows it again on some drivers: that is not a pause.
  if (frameCount == 0 || paused == value) return;
  paused = value;
  onPause.Raise(value);
}

Vector2 Application::PixelsPerPoint() const {
  int windowW = 0, windowH = 0;
  SDL_GetWindowSize(window, &windowW, &windowH);
  const Vector2Int output = graphics->OutputSize();
  return {windowW > 0 && output.x > 0 ? static_cast<float>(output.x) / windowW : 1.f,
          windowH > 0 && output.y > 0 ? static_cast<float>(output.y) / windowH : 1.f};
}

void Application::PollEvents() {
  const Vector2Int output = graphics->OutputSize();
  const Vector2 scale = PixelsPerPoint();
  const float sx = scale.x, sy = scale.y;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    onEvent.Raise(e);
    lastActive = -1;  // input (or a window change) keeps the loop awake a moment
    switch (e.type) {
      case SDL_QUIT:
        Quit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        SetPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        SetPaused(false);
        break;
      case SDL_APP_TERMINATING:
        Quit();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED:
            SetPaused(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Headless windows never hold the focus; only a real window that loses it pauses.
            if (!headless) SetPaused(true);
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetPaused(false);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const Vector2Int size = graphics->OutputSize();
            MainCamera().SetScreenSize(size.x, size.y);
            canvas->SetScreenSize(size.x, size.y);
            onResize.Raise(size);
            break;
          }
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        e.button.x = static_cast<Sint32>(e.button.x * sx);
        e.button.y = static_cast<Sint32>(e.button.y * sy);
        Input::Handle(e, output.x, output.y);
        break;
      case SDL_MOUSEMOTION:
        e.motion.x = static_cast<Sint32>(e.motion.x * sx);
        e.motion.y = static_cast<Sint32>(e.motion.y * sy);
        Input::Handle(e, output.x, output.y);
        break;
      default:
        Input::Handle(e, output.x, output.y);
        break;
    }
  }
}

bool Application::Step() {
  if (quitting) return false;
  keepAwake = false;
  wakeWithin = std::numeric_limits<double>::infinity();
  Input::BeginFrame();
  if (script) {
    InputScript::Actions actions{[this](const std::string& file) { RequestScreenshot(file); },
                                 [this] { Quit(); },
                                 [this](int w, int h) { SDL_SetWindowSize(window, w, h); }};
    script->Step(static_cast<float>(time), actions);
  }
  PollEvents();
  if (quitting) {
    // Pictures still asked for (by --screenshot, or by a script just before its quit): the frame as it
    // stands.
    if (!screenshots.empty() || (!options.screenshot.empty() && frameCount > 0)) Draw();
    return false;
  }

  if (options.fixedDt > 0) {
    deltaTime = options.fixedDt;
  } else {
    const double now = clock();
    deltaTime = lastClock < 0 ? 1.f / targetFrameRate : static_cast<float>(now - lastClock);
    // A sleep of the idle loop is time that passed, not a stall.
    deltaTime = std::clamp(deltaTime, 0.f, MaxDeltaTime + static_cast<float>(idleAllowance));
    lastClock = now;
  }
  time += deltaTime;
  // Ambient decorations go on from where they stood before a sleep.
  const float ambientDelta = slept ? std::min(deltaTime, 1.f / targetFrameRate) : deltaTime;
  slept = false;
  idleAllowance = 0;

  canvas->ProcessInput();
  updates.Raise(deltaTime);
  scheduler->Step(deltaTime);
  scene->Update(deltaTime);
  canvas->Update(deltaTime);
  Tweens::Update(deltaTime, ambientDelta);
  Draw();
  scene->Collect();
  ++frameCount;
  if (options.frames > 0 && frameCount >= static_cast<std::uint64_t>(options.frames)) Quit();
  return !quitting;
}

void Application::Draw() {
  graphics->BeginFrame();
  const Camera& camera = MainCamera();
  const Vector2Int size = graphics->OutputSize();
  const bool last =
      quitting || (options.frames > 0 && frameCount + 1 >= static_cast<std::uint64_t>(options.frames));
  if (last && !options.screenshot.empty()) screenshots.push_back(options.screenshot);
  // A frame to be saved is drawn into a texture with an alpha channel (the window has none), then
  // shown from it.
  SDL_Texture* frame = nullptr;
  if (!screenshots.empty()) frame = SizedTarget(captureTarget, size);
  const auto clear = [&] { graphics->Clear(camera.backgroundColor); };
  SDL_SetRenderTarget(renderer, frame);
  if (postProcess) {
    SDL_Texture* world = SizedTarget(worldTarget, size);
    SDL_SetRenderTarget(renderer, world);
    clear();
    scene->Draw(*graphics, camera);
    SDL_SetRenderTarget(renderer, frame);
    clear();
    postProcess(world);
  } else {
    clear();
    scene->Draw(*graphics, camera);
  }
  canvas->Draw(*graphics);
  onDrawn.Raise();
  if (frame) {
    for (const auto& path : screenshots) {
      graphics->SaveScreenshot(path);
      spdlog::info("screenshot saved to {}", path.string());
    }
    screenshots.clear();
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, frame, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer);
}

SDL_Texture* Application::SizedTarget(SDL_Texture*& target, Vector2Int size) {
  int w = 0, h = 0;
  if (target) SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
  if (w != size.x || h != size.y) {
    if (target) SDL_DestroyTexture(target);
    target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
    if (!target) throw std::runtime_error(std::string("cannot create a render target: ") + SDL_GetError());
  }
  return target;
}

bool Application::Busy() const {
  if (quitting || keepAwake || Tweens::BusyCount() > 0 || Input::Pending()) return true;
  if (scheduler->SecondsToNextWork() <= 0) return true;
  return script && !script->Finished() && script->WaitsUntil() < 0;
}

double Application::IdleSeconds() {
  const double now = clock();
  if (Busy() || lastActive < 0) lastActive = now;
  if (now - lastActive < IdleGraceSeconds) return 0;
  double wait = std::min({wakeWithin, scheduler->SecondsToNextWork(), MaxIdleSeconds});
  if (script && !script->Finished()) wait = std::min(wait, static_cast<double>(script->WaitsUntil()) - time);
  // Less than a frame away: the ordinary frame pacing waits as well.
  return wait > 1.0 / targetFrameRate ? wait : 0;
}

void Application::Sleep(double seconds) {
  if (headless) {
    // The offscreen and dummy drivers cannot block on their events: SDL would look a thousand times a
    // second. A hundred is quick enough for scripted input.
    const double end = clock() + seconds;
    for (double left = seconds; left > 0 && !SDL_PollEvent(nullptr); left = end - clock())
      std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, HeadlessWakeSeconds)));
  } else {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000)));
  }
  ++sleeps;
  slept = true;
  idleAllowance = seconds;
}

bool Application::RunFrame() {
  try {
    return Step();
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
    Quit();
    exitCode = 1;
    return false;
  }
}

#ifdef __EMSCRIPTEN__

namespace {

// The page stops drawing a hidden tab and may close it without another frame: the pause (and the
// saves it triggers) happens in the browser's own event, not at the next frame.
EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* app) {
  static_cast<Application*>(app)->NotifyPageHidden(event->hidden != 0);
  return EM_FALSE;
}

}  // namespace

void Application::NotifyPageHidden(bool hidden) {
  // Called from the browser's event, outside any frame: an error must not escape into the page.
  try {
    SetPaused(hidden);
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
  }
}

int Application::Run() {
  emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibilityChange);
  EM_ASM({ Module.gameLoopStarted = true; });
  emscripten_set_main_loop_arg(
      [](void* data) {
        auto& app = *static_cast<Application*>(data);
        if (app.RunFrame()) {
          // The page takes its loading screen down once there is a frame to show.
          if (app.FrameCount() == 1)
            EM_ASM({
              if (Module.onFirstFrame) Module.onFirstFrame();
            });
          return;
        }
        emscripten_cancel_main_loop();
        spdlog::info("the game stopped after {} frames (exit code {})", app.FrameCount(), app.exitCode);
        EM_ASM(
            {
              if (Module.onGameStopped) Module.onGameStopped($0);
            },
            app.exitCode);
      },
      this, 0, true);
  return 0;  // not reached: the browser unwinds the stack into its own event loop
}

#else

int Application::Run() {
  while (RunFrame()) {
    // Runs of a fixed frame time or count step frame by frame as they always have.
    if (options.fixedDt > 0) continue;
    // A headless run with a frame count goes as fast as it can; one that runs until it quits keeps the
    // frame rate and sleeps when idle, as a window does.
    if (options.frames > 0 && headless) continue;
    if (options.frames == 0) {
      if (const double idle = IdleSeconds(); idle > 0) {
        Sleep(idle);
        continue;
      }
    }
    const double frameEnd = lastClock + 1.0 / targetFrameRate;
    const double wait = frameEnd - clock();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  if (options.fixedDt <= 0 && options.frames == 0)
    spdlog::info("{} frames in {:.1f} s, {} of them after an idle sleep", frameCount, time, sleeps);
  return exitCode;
}

#endif

}  // namespace Mahjong
