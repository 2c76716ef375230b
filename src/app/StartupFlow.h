#pragma once
// The start-up flow: the settings and the progress loaded, the splash over everything, the window's hooks
// (background and quit save, a resize, the blur behind popups, a refused save told), the analytics and
// remote configuration services, the remote values a first run takes over, and the settings applied. When
// it is done the root opens the first level.
#include <cstdint>
#include <functional>
#include <memory>

namespace Mahjong {

struct AppParts;
class LandingScreen;
class PostprocessingBlur;

class StartupFlow {
 public:
  struct Hooks {
    std::function<void()> onReady{};        // start-up done: the first level opens
    std::function<void()> onSaveTrouble{};  // a refused save, not told yet
    std::function<void()> onAppQuit{};      // background or quit: everything is saved
  };

  StartupFlow(AppParts& parts, Hooks hooks);
  ~StartupFlow();
  StartupFlow(const StartupFlow&) = delete;
  StartupFlow& operator=(const StartupFlow&) = delete;

  // Before the framework is built: the frame rate, the settings (out-of-range ones fixed), the progress
  // store and the saved daily days the calendar no longer reaches.
  void LoadStores();
  // Once the framework exists: the splash, over everything until the first level is on its way.
  void ShowSplash();
  void HideSplash();
  // Once the game exists: the hooks and the services; onReady at once on later runs, after the services
  // settle on the first.
  void Run();

  // Applies the music and the tile set.
  void UpdateSettings();
  bool IsFirstOpen() const { return isFirstOpen; }
  bool DoneUpdateSetting() const { return doneUpdateSetting; }

 private:
  // Out-of-range settings (a pack that shrank, an unknown tile set) fall back to the nearest valid ones.
  void ClampSettings();
  void HookWindow();
  // The remote values a first run takes over.
  void ApplyRemoteValues();
  // Settings applied, first run completed: onReady.
  void FinishStart();

  AppParts& parts;
  const Hooks hooks;
  LandingScreen* landing = nullptr;
  std::unique_ptr<PostprocessingBlur> blur;
  bool blurOn = false;
  bool isFirstOpen = false;
  bool doneUpdateSetting = false;
  // What the analytics' start-up answered (recorded by its callback).
  bool trackingDone = false, trackingOk = false;
  std::uint64_t safeLockCall = 0;
  std::uint64_t blurUpdate = 0, resizeHandle = 0, pauseHandle = 0, quitHandle = 0, healthUpdate = 0;
};

}  // namespace Mahjong
