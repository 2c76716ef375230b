// Taps through the real input path: select, deselect, match with its flight and gain, the blocked
// shake, bad taps, winning, help costs, the stuck board re-dealt, chains. The rules themselves are tested
// on the play core without frames (tests/play).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>
#include "PlayFixture.h"
#include "board/Config.h"
#include "data/DataUtils.h"
#include "data/GameConfig.h"
#include "engine/Camera.h"
#include "engine/core/Tween.h"
#include "game/AssetHolder.h"
#include "game/AutoPlayer.h"
#include "game/SavedGame.h"
#include "game/TileAssetHolder.h"
#include "solver/BotController.h"

namespace Mahjong {
namespace {

using testing::Plain;
using testing::Play;
using testing::Row;

TEST_F(Play, TapsSelectDeselectMoveTheSelectionAndMatch) {
  Start(Row({1, 2, 1, 2}));
  GameController& gc = *manager->gameController;
  Tile *a = At(0, 0), *b = At(3, 0), *a2 = At(6, 0);
  const float start = playInfo.CurrentScore();
  EXPECT_FLOAT_EQ(start, 90);

  TapTile(*a);
  EXPECT_EQ(gc.currentTile, a);
  TapTile(*a);
  EXPECT_EQ(gc.currentTile, nullptr);
  TapTile(*a);
  TapTile(*b);  // no pair: the selection moves
  EXPECT_EQ(gc.currentTile, b);
  TapTile(*b);
  TapTile(*a);
  std::string gain;
  manager->OnGain.Add([&gain](const std::string& g) { gain = g; });
  TapTile(*a2);
  EXPECT_EQ(gc.currentTile, nullptr);
  EXPECT_EQ(manager->tileController->GetTiles().Count(), 2);  // removed at once
  EXPECT_TRUE(gc.IsAnim());
  Frames(3);
  Screenshot("match-swing");
  EXPECT_EQ(manager->tileController->RemoveTiles().Count(), 1);
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  EXPECT_EQ(gain, "+2s");
  EXPECT_TRUE(manager->IsStartGame());
  // The gain lifts the clock, which runs from the first match on.
  EXPECT_GT(playInfo.CurrentScore(), start);
  EXPECT_LT(playInfo.CurrentScore(), start + 2);
  EXPECT_GE(manager->assetHolder->PlayedCount("tileClapping"), 1);
}

TEST_F(Play, ABlockedTapShakesItAndItsBlockersAndKeepsTheSelection) {
  MapData level = Row({1, 1});
  level.tiles.push_back(Plain(0, 6, 0, 3));
  level.tiles.push_back(Plain(2, 6, 0, 4));  // between two: blocked
  level.tiles.push_back(Plain(4, 6, 0, 5));
  Start(level);
  GameController& gc = *manager->gameController;
  TapTile(*At(0, 0));
  Tile* blocked = At(2, 6);
  ASSERT_TRUE(blocked->IsBlock());
  TapTile(*blocked);
  EXPECT_EQ(gc.currentTile, At(0, 0));
  EXPECT_EQ(manager->assetHolder->PlayedCount("stuck"), 1);
  // Mid-shake the art moves, the tiles stay.
  auto& view = *dynamic_cast<TileAssetHolder*>(blocked->View());
  auto& left = *dynamic_cast<TileAssetHolder*>(At(0, 6)->View());
  Frames(4);
  EXPECT_NE(view.artTransform->localPosition.x, 0);
  EXPECT_NE(left.artTransform->localPosition.x, 0);
  Frames(40);
  EXPECT_FLOAT_EQ(view.artTransform->localPosition.x, 0);
}

TEST_F(Play, BadTapsNeverBreakTheSelectionOrStartTwoMatches) {
  Start(Row({1, 1, 2, 2}));
  GameController& gc = *manager->gameController;
  TapTile(*At(0, 0));
  // Empty board space and far outside the board.
  int screenTaps = 0;
  manager->OnScreenTap.Add([&screenTaps] { ++screenTaps; });
  TapWindow(5, float(options.height) - 60);
  TapWindow(-50, -50);
  EXPECT_EQ(gc.currentTile, At(0, 0));
  EXPECT_GE(screenTaps, 1);
  // Several presses in one frame end each other: none of them changes anything.
  const Vector2 p1 = AutoPlayer::TileScreenPoint(*manager, *At(3, 0));
  const Vector2 p2 = AutoPlayer::TileScreenPoint(*manager, *At(6, 0));
  AutoPlayer::Down(p1);
  AutoPlayer::Down(p2);
  AutoPlayer::Down(p1);
  Frames(1);
  AutoPlayer::Up(p1);
  Frames(1);
  EXPECT_EQ(gc.currentTile, At(0, 0));
  EXPECT_FALSE(gc.IsAnim());
  // A match, then taps on the moving tiles or anywhere while they fly do nothing.
  TapTile(*At(3, 0));
  EXPECT_EQ(manager->tileController->GetTiles().Count(), 2);
  EXPECT_TRUE(gc.IsAnim());
  TapWindow(p2.x, p2.y);
  TapWindow(p1.x, p1.y);
  EXPECT_EQ(gc.currentTile, nullptr);
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  EXPECT_EQ(manager->tileController->RemoveTiles().Count(), 1);
}

TEST_F(Play, ClearingTheBoardWinsWithTheStarsOfTheClock) {
  Start(Row({1, 1}), false, {0, 30, 60, 90});
  bool won = false;
  manager->OnGameOver.Add([&won](bool win) { won = win; });
  TapTile(*At(0, 0));
  TapTile(*At(3, 0));
  EXPECT_TRUE(manager->gameController->IsBlock());  // input ends with the last pair
  ASSERT_TRUE(RunUntil([&] { return won; }));
  EXPECT_TRUE(manager->IsWon());
  EXPECT_FALSE(manager->IsPlaying());
  EXPECT_EQ(playInfo.CurrentStar(), 3);
  EXPECT_NEAR(playInfo.CurrentScore(), 92, 1.5f);
}

TEST_F(Play, PaidHelpCostsOnlyWhenItActsAndOnlyOnASettledBoard) {
  Start(Row({1, 1, 2, 2, 3, 3}), false, {0, 30, 60, 200});
  EXPECT_FALSE(manager->IsStartGame());
  manager->ActivateUndoHelp();  // nothing to undo: free
  EXPECT_FLOAT_EQ(playInfo.CurrentScore(), 200);
  manager->ActivateHintHelp();
  EXPECT_FLOAT_EQ(playInfo.CurrentScore(), 200 - GameConfig::Asset().hintCost);
  EXPECT_TRUE(manager->IsStartGame());

  TapTile(*At(0, 0));
  TapTile(*At(3, 0));
  // During the match animation nothing is charged and nothing happens.
  const float mid = playInfo.CurrentScore();
  manager->ActivateHintHelp();
  manager->ActivateUndoHelp();
  manager->ActivateShuffleHelp();
  EXPECT_FLOAT_EQ(playInfo.CurrentScore(), mid);
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  EXPECT_EQ(manager->tileController->GetTiles().Count(), 4);

  const float before = playInfo.CurrentScore();
  manager->ActivateUndoHelp();
  EXPECT_EQ(manager->tileController->GetTiles().Count(), 6);
  EXPECT_NEAR(playInfo.CurrentScore(), before - GameConfig::Asset().undoCost, 0.05f);
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  // The undone tiles are back where they were.
  EXPECT_FLOAT_EQ(At(0, 0)->Pos().x, 0.5f);

  const float beforeShuffle = playInfo.CurrentScore();
  manager->ActivateShuffleHelp();
  EXPECT_NEAR(playInfo.CurrentScore(), beforeShuffle - GameConfig::Asset().shuffleCost, 0.05f);
  EXPECT_FALSE(manager->IsInteractive());
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  EXPECT_EQ(manager->tileController->GetTiles().Count(), 6);
}

TEST_F(Play, TheAutomaticHintWaitsForAPauseAndCostsNothing) {
  manager = nullptr;
  Open(options);
  manager = std::make_unique<GameManager>(*app, &user);
  manager->autoHintDelay = [] { return 1.0f; };
  manager->Init();
  manager->Setup(playInfo, {0, 30, 60, 90}, 1, 1, Row({1, 1, 2, 2}), false, false);
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  auto& view = *dynamic_cast<TileAssetHolder*>(At(9, 0)->View());
  Frames(70);
  const bool shaking = view.artTransform->localRotation != 0 ||
                       dynamic_cast<TileAssetHolder*>(At(0, 0)->View())->artTransform->localRotation != 0;
  EXPECT_TRUE(shaking);
  EXPECT_FLOAT_EQ(playInfo.CurrentScore(), 90);
  EXPECT_FALSE(manager->IsStartGame());

  // Unanswered, it rests after its round (a game left alone goes still) until the player acts: past the
  // time a second round would have come and begun to shake (the core's test follows the rest longer).
  Frames(int((GameManager::auto_hint_Interval_time + 0.3f) * 60));
  EXPECT_EQ(0, Tweens::BusyCount());
  EXPECT_EQ(GameManager::AutoHintRounds, manager->gameController->core.autoHintRounds);
  manager->ResetAutoHintTime();
  EXPECT_EQ(0, manager->gameController->core.autoHintRounds);
  Frames(70);
  EXPECT_GT(Tweens::BusyCount(), 0);
}

TEST_F(Play, AReDealTellsItsCostAndABoardNoDealCanWinEndsWithoutOne) {
  // A stuck board: re-dealt, and its cost floats as "-15s".
  Start(testing::StuckAfterTheFlip(), false, {0, 30, 60, 200});
  std::vector<std::string> costs;
  int ended = 0;
  manager->OnCost.Add([&costs](const std::string& c) { costs.push_back(c); });
  manager->OnNoMoreMoves.Add([&ended] { ++ended; });
  TapTile(*At(0, 0));
  TapTile(*At(3, 0));
  ASSERT_TRUE(RunUntil([&] { return !costs.empty() && Settled(); }, 600));
  EXPECT_EQ(costs, std::vector<std::string>{"-15s"});
  EXPECT_EQ(ended, 0);

  // Two Flip tiles that never show their faces together, and nothing else that pairs: after the plain
  // pair no deal wins. Nothing is dealt or charged, play stops, the board stays, and undo is possible.
  Start(testing::LostAfterTheFlip(), false, {0, 30, 60, 200});
  costs.clear();
  TapTile(*At(0, 0));
  TapTile(*At(3, 0));
  ASSERT_TRUE(RunUntil([&] { return ended > 0; }, 600));
  Frames(30);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(costs.empty());
  EXPECT_FALSE(manager->IsPlaying());
  EXPECT_EQ(manager->tileController->GetTiles().Count(), 2);
  EXPECT_TRUE(manager->CanUndo());
}

TEST_F(Play, AFreedPandaLeavesAfterTheMatchAndWinsACollectLevel) {
  MapData level;
  level.playMode = PlayMode::Collect;
  level.tiles = {Plain(0, 0, 0, 1), Plain(2, 0, 0, 9, ObjectiveType::PandaTile), Plain(4, 0, 0, 2),
                 Plain(10, 0, 0, 2), Plain(13, 0, 0, 1)};
  Start(level);
  bool won = false;
  manager->OnGameOver.Add([&won](bool win) { won = win; });
  TapTile(*At(4, 0));
  TapTile(*At(10, 0));
  ASSERT_TRUE(RunUntil([&] { return manager->tileController->IsWin(); }));
  EXPECT_EQ(At(2, 0), nullptr);
  // The tiles left clear away before the result, and the clock stands still meanwhile.
  EXPECT_FALSE(won);
  EXPECT_EQ(manager->tileController->GetTiles().Count(), 2);
  const float clock = playInfo.CurrentScore();
  ASSERT_TRUE(RunUntil([&] { return won; }));
  EXPECT_EQ(manager->tileController->GetTiles().Count(), 0);
  EXPECT_FLOAT_EQ(playInfo.CurrentScore(), clock);
}

TEST_F(Play, TheLightningTileFiresOnlyWhenFreeAndItsUndoFliesBack) {
  MapData level = Row({1, 1, 2, 2});
  level.tiles.push_back(Plain(0, 6, 0, 5, ObjectiveType::None, BlockerType::None, PowerupType::Lightning));
  level.tiles.push_back(Plain(2, 6, 0, 6));  // blocks it on the right
  level.tiles.push_back(Plain(-2 + 2, 9, 0, 6));
  Start(level, false, {0, 30, 60, 200});
  Tile* lightning = At(0, 6);
  // Free on its left: it fires and is never selected.
  TapTile(*lightning);
  EXPECT_EQ(manager->gameController->currentTile, nullptr);
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  EXPECT_EQ(At(0, 6), nullptr);
  // It took itself and up to PowerUpMatchNb pairs.
  EXPECT_LE(manager->tileController->GetTiles().Count(),
            6 - 2 * std::min(2, GameConfig::Asset().powerUpMatchNb));
  const int left = manager->tileController->GetTiles().Count();
  // Undo brings back the last pair, then the lightning tile alone.
  while (manager->tileController->RemoveTiles().Count() > 1) {
    manager->ActivateUndoHelp();
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  }
  manager->ActivateUndoHelp();
  Tile* back = At(0, 6);
  ASSERT_NE(back, nullptr);
  EXPECT_GT(manager->tileController->GetTiles().Count(), left);
  // It starts at the panel's image and lands on its place.
  EXPECT_NE(back->Pos().y, 0.5f + 6 * Config::NodeHeight);
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  EXPECT_FLOAT_EQ(back->Pos().y, 0.5f + 6 * Config::NodeHeight);
}

}  // namespace
}  // namespace Mahjong

namespace Mahjong {
namespace {

using testing::Plain;
using testing::Play;
using testing::Row;

TEST_F(Play, AFrozenPairThawsAndStaysThenPairsLikeAnyOther) {
  MapData level = Row({1, 1});
  level.tiles.push_back(Plain(0, 6, 0, 2, ObjectiveType::None, BlockerType::Frozen));
  level.tiles.push_back(Plain(3, 6, 0, 3, ObjectiveType::None, BlockerType::Frozen));
  Start(level);
  TapTile(*At(0, 6));
  TapTile(*At(3, 6));
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  ASSERT_NE(At(0, 6), nullptr);
  ASSERT_NE(At(3, 6), nullptr);
  EXPECT_EQ(At(0, 6)->blockerType, BlockerType::None);
  EXPECT_EQ(manager->tileController->RemoveTiles().Count(), 0);
  EXPECT_FALSE(manager->IsStartGame());  // a thaw is no match: the clock waits
}

TEST_F(Play, ScreensAtThreeShapesShowTheWholeBoard) {
  const MapData level = DataUtils::LoadMap(std::filesystem::path(MAHJONG_TEST_LEVELS) / "mixed.bytes");
  for (const auto& [w, h, name] : {std::tuple{540, 960, "9x16"}, {540, 1170, "9x19.5"}, {720, 960, "3x4"}}) {
    manager.reset();
    app.reset();
    options.width = w;
    options.height = h;
    Start(level, false, {0, 100, 200, 300});
    // Select a tile and start a match, to show the selection and a pair in flight.
    Tile *a = nullptr, *b = nullptr;
    BotController bot;
    ASSERT_TRUE(bot.FindSmart(*manager->tileController, a, b));
    TapTile(*a);
    Screenshot(std::string("board-selected-") + name);
    TapTile(*b);
    Frames(30);
    Screenshot(std::string("board-flight-") + name);
    // Every tile lies inside the window.
    for (const Tile* t : manager->tileController->GetTiles()) {
      const Vector2 p = AutoPlayer::TileScreenPoint(*manager, *t);
      EXPECT_TRUE(p.x > 0 && p.x < w && p.y > 0 && p.y < h) << t->Log();
    }
  }
}

}  // namespace
}  // namespace Mahjong

namespace Mahjong {
namespace {

using testing::Plain;
using testing::Play;
using testing::Row;

TEST_F(Play, ABoardWithoutAFreePairAtSetUpIsReDealtOnceBeforePlay) {
  // Two faces once each: nothing pairs until the faces are dealt again.
  manager = nullptr;
  Open(options);
  manager = std::make_unique<GameManager>(*app, &user);
  manager->Init();
  int stuck = 0;
  manager->gameController->OnGameOver.Add([&stuck](bool win) { stuck += win ? 0 : 1; });
  manager->Setup(playInfo, {0, 30, 60, 200}, 1, 1, Row({1, 2, 3, 4}), false, false);
  ASSERT_TRUE(RunUntil([&] { return stuck > 0 && Settled(); }));
  EXPECT_EQ(stuck, 1);
  EXPECT_FLOAT_EQ(playInfo.CurrentScore(), 200 - GameConfig::Asset().shuffleCost);
  EXPECT_FALSE(manager->gameController->HasNoMove());
  EXPECT_FALSE(manager->IsStartGame());  // a re-deal does not start the clock
}

}  // namespace
}  // namespace Mahjong

namespace Mahjong {
namespace {

using testing::Play;
using testing::Row;

TEST_F(Play, ReframingAfterAMatchFollowsTheAutoFitSetting) {
  for (const bool autoFit : {false, true}) {
    SCOPED_TRACE(autoFit);
    user.uData.isMoveCamera = autoFit;
    // Seven columns across the board's width: wider than the smallest framing.
    Start(Row({1, 2, 2, 3, 3, 4, 1}));
    Camera& cam = app->MainCamera();
    const float wide = cam.orthographicSize;
    ASSERT_GT(wide, 14);
    const Vector3 at = cam.position;
    // A pair from the middle leaves the bounds as they are: the camera stays.
    TapTile(*At(3, 0));
    TapTile(*At(6, 0));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    Frames(100);
    EXPECT_FLOAT_EQ(cam.orthographicSize, wide);
    EXPECT_EQ(cam.position, at);
    // The two ends go: only auto fit zooms in.
    TapTile(*At(0, 0));
    TapTile(*At(18, 0));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    Frames(100);
    if (autoFit)
      EXPECT_LT(cam.orthographicSize, wide);
    else
      EXPECT_FLOAT_EQ(cam.orthographicSize, wide);
  }
}

}  // namespace
}  // namespace Mahjong

namespace Mahjong {
namespace {

using testing::Play;
using testing::Row;

TEST_F(Play, ANewLevelSetUpInTheMiddleOfAMatchStartsClean) {
  Start(Row({1, 1, 2, 2}));
  TapTile(*At(0, 0));
  TapTile(*At(3, 0));
  ASSERT_TRUE(manager->gameController->IsAnim());
  Start(Row({5, 5, 6, 6, 7, 7}));
  Frames(120);
  EXPECT_EQ(manager->tileController->GetTiles().Count(), 6);
  EXPECT_EQ(manager->tileController->RemoveTiles().Count(), 0);
  EXPECT_TRUE(Settled());
  TapTile(*At(0, 0));
  EXPECT_EQ(manager->gameController->currentTile, At(0, 0));
}

}  // namespace
}  // namespace Mahjong
