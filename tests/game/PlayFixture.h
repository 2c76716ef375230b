#pragma once
// A level played in the real frame loop, headless: the application, the game manager over a small
// hand-made level, and helpers to tap tiles through the input queue and to run frames.
#include <functional>
#include <memory>
#include <string>

#include "Headless.h"
#include "PlayBoards.h"
#include "data/MapData.h"
#include "data/PlayInfo.h"
#include "data/StarInfo.h"
#include "data/UserData.h"
#include "game/GameManager.h"

namespace Mahjong::testing {

// A normal face-up tile description.
TileData Plain(int x, int y, int l, int type, ObjectiveType objective = ObjectiveType::None,
               BlockerType blocker = BlockerType::None, PowerupType powerup = PowerupType::None);

class Play : public Headless {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the application (once) and the game manager, sets the level up and runs until play begins.
  void Start(MapData level, bool resume = false, StarInfo stars = {0, 30, 60, 90});
  // Runs frames until the predicate holds; false after maxFrames.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 1200);
  void Frames(int n);
  // A press and release at the tile's art, then one frame for the input to arrive.
  void TapTile(const Tile& tile);
  void TapWindow(float x, float y);
  // The board's tile at an origin, or null.
  Tile* At(int x, int y, int l = 0) const;
  bool Settled() const;
  void Screenshot(const std::string& name);
  // Ends the manager and the application as quitting does (the game is saved), keeping the data folder.
  void Quit();

  UserData user;
  PlayInfo playInfo;
  std::unique_ptr<GameManager> manager;
  RunOptions options;
};

}  // namespace Mahjong::testing
