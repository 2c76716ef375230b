/*
 * Tests the movement of tiles around a shuffle by stepping a Scheduler by hand, so that nothing
 * waits on a real clock. Boards are built with a view that records positions, and the sound
 * callback notes what is played and when. One test follows the fall-in layer by layer, another
 * runs a whole shuffle with the real redeal routine in the middle and checks that the tiles end at
 * their places.
 */
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "game/BoardRoutines.h"
#include "game/ShuffleManager.h"

namespace Mahjong::testing {
namespace {

std::vector<Tile*> Tiles(const TileController& c) {
  return {c.GetTiles().begin(), c.GetTiles().end()};
}

TEST(ShuffleAnimation, CenterOfTheColumns) {
  TestBoard b({T(2, 0, 0), T(17, 4, 0), T(8, 8, 1)});
  EXPECT_EQ(ShuffleManager::CenterX(Tiles(b.controller)), 9);
  EXPECT_EQ(ShuffleManager::CenterX({}), 0);
  Tile a, c;
  a.gridX = -3;
  c.gridX = 0;
  // -3 and 0 have their middle at -1.5; rounding down would give -2.
  EXPECT_EQ(ShuffleManager::CenterX({&a, &c}), -1) << "truncates towards zero";
}

TEST(ShuffleAnimation, FallingInLayerByLayerWithItsSounds) {
  // Layers 0 to 3; the art positions come from the recording view.
  TestBoard b({T(0, 0, 0), T(8, 0, 1), T(8, 8, 2), T(12, 12, 3)}, PlayMode::Classic, Direction::Left, false,
              true);
  Scheduler scheduler;
  std::vector<std::pair<std::string, double>> sounds;
  double started = 0;
  ShuffleManager manager(
      scheduler, [&](std::string_view name) { sounds.emplace_back(name, scheduler.Time() - started); });
  Tile* top = b.At(12, 12, 3);
  const Vector3 home = top->Pos();

  const float dt = 0.05f;
  started = dt;  // times count from the end of the first frame's wait
  const auto id = scheduler.Start(manager.FallingAnim(Tiles(b.controller), 9, true));
  // Start already runs the routine up to its first wait, so the tile has moved before any Step.
  EXPECT_NE(top->Pos(), home) << "put off to the side";
  scheduler.Step(dt);
  double leftSide = -1, arrived = -1;
  const Vector3 aside = top->Pos();
  while (scheduler.IsRunning(id) && scheduler.Time() < 5) {
    scheduler.Step(dt);
    const double t = scheduler.Time() - started;
    if (leftSide < 0 && top->Pos() != aside) leftSide = t;
    if (arrived < 0 && top->Pos() == home) arrived = t;
  }
  EXPECT_FALSE(scheduler.IsRunning(id));
  std::vector<double> formations;
  int gongs = 0;
  for (const auto& [name, at] : sounds) {
    if (name == "formation_in") formations.push_back(at);
    if (name == "gong") {
      EXPECT_NEAR(at, 0, 1e-6);
      ++gongs;
    }
  }
  EXPECT_EQ(gongs, 1);
  ASSERT_EQ(formations.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(formations[size_t(k)], 0.2 * k, dt / 2 + 1e-6);
  // The top tile is on layer 3, whose turn comes at 3 × 0.2 = 0.6; it flies for 0.2 and is home at
  // 0.8.
  EXPECT_NEAR(leftSide, 0.6 + dt, dt / 2 + 1e-6) << "the first move shows a frame after it starts";
  EXPECT_NEAR(arrived, 0.8, dt / 2 + 1e-6);
  EXPECT_EQ(manager.totalAnimCount, 0);
}

TEST(ShuffleAnimation, TheWholeShuffleRedealsAndChecks) {
  TestBoard b({T(0, 0, 0, 1), T(4, 0, 0, 1), T(8, 0, 0, 2), T(12, 0, 0, 2)}, PlayMode::Classic,
              Direction::Left, false, true);
  Scheduler scheduler;
  int formationsOut = 0;
  ShuffleManager manager(scheduler, [&](std::string_view name) { formationsOut += name == "formation_out"; });
  MapData map;
  bool redealt = false, called = false, cleared = false;
  const auto id = scheduler.Start(manager.Shuffle(
      b.controller,
      [&]() -> Routine {
        redealt = true;
        return BoardRoutines::Shuffle(map, b.controller, &b.board);
      },
      [&] { called = true; }, [&] { cleared = true; }));
  // The cap of 200 steps, ten seconds of scheduler time, ends the loop if the routine never
  // finishes.
  for (int i = 0; i < 200 && scheduler.IsRunning(id); ++i) scheduler.Step(0.05f);
  EXPECT_FALSE(scheduler.IsRunning(id));
  EXPECT_TRUE(redealt && called && cleared);
  EXPECT_EQ(formationsOut, 1);
  EXPECT_EQ(b.controller.GetTiles().Count(), 4);
  for (Tile* t : b.controller.GetTiles()) {
    // The expected position is worked out afresh from the tile's present cell, so it holds
    // wherever the redeal left the tile.
    RecordingView expected(nullptr);
    expected.RefreshTransform(*t);
    EXPECT_EQ(t->Pos(), expected.Position()) << "back at its place";
  }
}

}  // namespace
}  // namespace Mahjong::testing
