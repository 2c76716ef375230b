/*
 * Steps the board's build and re-deal routines by hand with a bare scheduler, without the
 * application's frame loop. A test starts a routine over a fresh PlayBoard, steps until it ends or
 * reports an error, then checks the tiles, the log or the exception. The asynchronous tests also
 * sleep between steps, because the step length is only simulated time and the worker needs real
 * time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BoardFixture.h"
#include "PlayBoards.h"
#include "game/BoardRoutines.h"
#include "solver/GameUtils.h"

namespace Mahjong::testing {
namespace {

TEST(Build, AsyncBuildTouchesNothingOnTheMainSideUntilTheWorkerIsDone) {
  PlayBoard p;
  const std::thread::id mainThread = std::this_thread::get_id();
  bool viewsOnMainThread = true;
  // Set before the routine starts, so every view made through the factory is checked; one made on
  // another thread leaves the flag false for good.
  p.pool.viewFactory = [&] {
    viewsOnMainThread = viewsOnMainThread && std::this_thread::get_id() == mainThread;
    return std::make_unique<RecordingView>(&p.log);
  };
  MapData map = Pyramid();
  Scheduler scheduler;
  const auto id = scheduler.Start(
      BoardRoutines::GenMapAsync(map, p.controller, &p.board, &p.pool, true, Config::MaxTileType));
  int frames = 0;
  // The frame cap turns a worker that never ends into a failed assertion instead of a hung test.
  while (scheduler.IsRunning(id) && frames < 10000) {
    scheduler.Step(1.0f / 60);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(scheduler.IsRunning(id));
  EXPECT_GE(frames, 1) << "the main side waited at least one frame";
  EXPECT_TRUE(viewsOnMainThread);
  EXPECT_EQ(p.controller.GetTiles().Count(), 16);
  EXPECT_TRUE(SolvableAsDealt(map));
  EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "Hide"), 16) << "hidden for the falling-in animation";
}

TEST(Build, AsyncBuildErrorComesOutOfTheRoutine) {
  PlayBoard p;
  MapData map;
  map.tiles = {T(19, 0, 0, 1), T(0, 0, 0, 1)};  // the first tile leaves the board
  Scheduler scheduler;
  std::exception_ptr error;
  scheduler.Start(BoardRoutines::GenMapAsync(map, p.controller, &p.board, &p.pool, true, Config::MaxTileType),
                  [&](std::exception_ptr e) { error = e; });
  for (int i = 0; i < 10000 && !error; ++i) {
    scheduler.Step(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // An exception_ptr cannot be inspected directly, so it is rethrown to test its type.
  ASSERT_TRUE(error);
  EXPECT_THROW(std::rethrow_exception(error), std::invalid_argument);
}

TEST(Redeal, RoutineWaitsAFrameFirst) {
  PlayBoard p;
  MapData map = Pyramid();
  GameUtils::GenMapSync(map, p.controller, &p.board, &p.pool, false, false);
  Scheduler scheduler;
  const auto id = scheduler.Start(BoardRoutines::Shuffle(map, p.controller, &p.board));
  EXPECT_TRUE(scheduler.IsRunning(id));
  scheduler.Step(0.016f);
  EXPECT_FALSE(scheduler.IsRunning(id));
  EXPECT_EQ(p.controller.GetTiles().Count(), 16);
}

}  // namespace
}  // namespace Mahjong::testing
