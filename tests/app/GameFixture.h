#pragma once
// The running game in a headless window over the fake resources (pack 1 made of two test levels),
// started as a player's launch would start it.
#include <gtest/gtest.h>

#include <memory>

#include "AppTestSupport.h"
#include "app/BaseUIMain.h"
#include "app/CommonPopup.h"
#include "app/GamePlayScreen.h"
#include "app/MainManager.h"
#include "engine/Preferences.h"
#include "engine/core/Resources.h"
#include "engine/core/SaveHealth.h"
#include "game/GameManager.h"

namespace Mahjong::testing {

class GameScreen : public Headless {
 protected:
  // One resources folder for the whole program, whichever suites use it: the interface keeps the
  // path of its font.
  static const std::filesystem::path& Shared() {
    static const struct Folder {
      std::filesystem::path path = MakeTempFolder("mahjong-app");
      Folder() { FakeResources(path); }
      ~Folder() { std::filesystem::remove_all(path); }
    } folder;
    return folder.path;
  }

  void SetUp() override {
    Headless::SetUp();
    Resources::UseRoot(Shared() / "resources");
    Preferences::Reload();
    SaveHealth::Reset();
    Start();
  }
  void TearDown() override {
    Stop();
    Resources::UseRoot({});
    Headless::TearDown();
  }
  // A start of the game, as a player's launch would be.
  void Start() {
    Open(SmallWindow());
    Launch();
  }
  // The game started on the open window with `options`.
  void Launch(MainManager::Options options = {}) {
    main = std::make_unique<MainManager>(*app, std::move(options));
    main->Start();
    WaitForPlay();
  }
  void Stop() {
    main.reset();
    app.reset();
    Preferences::Reload();
  }
  void WaitForPlay() {
    for (int i = 0; i < 600 && !main->Game().IsPlaying(); ++i) app->Step();
    ASSERT_TRUE(main->Game().IsPlaying());
  }
  // These tests look at the game's state, not its pixels: a quarter of the pixels (the same 9:16 shape)
  // costs a quarter of the drawing. Screenshots kept for a person (MAHJONG_SCREENS) are taken full size.
  static RunOptions SmallWindow() {
    RunOptions options;
    if (!std::getenv("MAHJONG_SCREENS")) {
      options.width = 270;
      options.height = 480;
    }
    return options;
  }
  GamePlayScreen& Screen() { return main->Screen(); }
  CommonPopup* Popup() { return dynamic_cast<CommonPopup*>(main->UI().currentPopup); }
  float Clock() { return main->Game().GetPlayInfo().currentScore; }

  std::unique_ptr<MainManager> main;
};

}  // namespace Mahjong::testing
