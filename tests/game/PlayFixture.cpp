/*
 * Runs a level in the real frame loop for the tests, with a fixed step of 1/60 s so that frame
 * counts stand for known times. Start opens the application and the manager when missing and waits
 * until play accepts input. Taps then go through the input queue, and RunUntil or Frames moves the
 * game on.
 */
#include "PlayFixture.h"

#include <filesystem>

#include "engine/Preferences.h"
#include "game/AutoPlayer.h"

namespace Mahjong::testing {

TileData Plain(int x, int y, int l, int type, ObjectiveType objective, BlockerType blocker,
               PowerupType powerup) {
  return TileData(x, y, 2, 2, l, type, objective, blocker, powerup, true, 0);
}

void Play::SetUp() {
  Headless::SetUp();
  Preferences::Reload();
  user.uData.Reset();
  options.fixedDt = 1.f / 60;
  // The play is looked at through its state: a quarter of the pixels (the same 9:16 shape) costs a
  // quarter of the drawing. Tests of what the board looks like set their own size.
  options.width = 270;
  options.height = 480;
}

void Play::TearDown() {
  // The manager was built on the application, so it goes before the base class tears down.
  manager.reset();
  Headless::TearDown();
  Preferences::Reload();
}

void Play::Start(MapData level, bool resume, StarInfo stars) {
  // A second Start keeps the application and manager and sets the level up over the current one;
  // new window options need both reset first.
  if (!app) Open(options);
  if (!manager) {
    manager = std::make_unique<GameManager>(*app, &user);
    manager->Init();
  }
  manager->Setup(playInfo, stars, 1, 1, std::move(level), resume, false);
  ASSERT_TRUE(RunUntil([this] { return manager->IsPlaying() && manager->IsInteractive(); }));
}

bool Play::RunUntil(const std::function<bool()>& done, int maxFrames) {
  // The predicate is tested before each step, so a state already reached costs no frame.
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    if (!app->Step()) return done();
  }
  return done();
}

void Play::Frames(int n) {
  for (int i = 0; i < n; ++i) app->Step();
}

void Play::TapTile(const Tile& tile) {
  const Vector2 p = AutoPlayer::TileScreenPoint(*manager, tile);
  TapWindow(p.x, p.y);
}

void Play::TapWindow(float x, float y) {
  // Press and release get a frame each, so they never arrive together.
  AutoPlayer::Down({x, y});
  app->Step();
  AutoPlayer::Up({x, y});
  app->Step();
}

Tile* Play::At(int x, int y, int l) const {
  return manager->tileController->FindTileAt(x, y, l);
}

bool Play::Settled() const {
  return manager->IsPlaying() && manager->IsInteractive();
}

void Play::Screenshot(const std::string& name) {
  const auto dir = std::filesystem::current_path() / "screens";
  std::filesystem::create_directories(dir);
  app->RequestScreenshot(dir / (name + ".png"));
  app->Step();
}

void Play::Quit() {
  manager->OnAppQuit();
  manager.reset();
  app.reset();
  Preferences::Reload();
}

}  // namespace Mahjong::testing
