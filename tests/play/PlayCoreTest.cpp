// The rules of a level in play without frames: what taps come to, matches with their chains, the clock
// and its stars, the paid help and its costs, the verdict and the game's answer to a stuck board.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "PlayBoards.h"
#include "play/HeadlessLevel.h"

namespace Mahjong {
namespace {

using testing::Row;
using testing::T;
using B = BlockerType;
using O = ObjectiveType;
using P = PowerupType;

// The shipped numbers, passed in as the game passes them.
constexpr PlayCosts Costs{.matchedTilesScore = 2,
                          .hintCost = 10,
                          .undoCost = 5,
                          .shuffleCost = 15,
                          .powerUpHintNb = 1,
                          .powerUpMatchNb = 2};

struct Level : HeadlessLevel {
  explicit Level(MapData map, StarInfo starInfo = {0, 30, 60, 90}) : HeadlessLevel(Costs) {
    Setup(std::move(map), starInfo);
  }
  int Count() const { return tiles.GetTiles().Count(); }
};

TEST(PlayCore, TapsSelectDeselectMoveTheSelectionAndMatch) {
  Level level(Row({1, 2, 1, 2}));
  Tile *a = level.At(0, 0), *b = level.At(3, 0), *a2 = level.At(6, 0);
  struct Step {
    Tile* tap;
    TapKind kind;
    Tile* selection;
    Tile* deselected;
  };
  const Step steps[] = {
      {a, TapKind::Select, a, nullptr}, {a, TapKind::Deselect, nullptr, nullptr},
      {a, TapKind::Select, a, nullptr}, {b, TapKind::Select, b, a},  // no pair: the selection moves
      {a, TapKind::Select, a, b},       {a2, TapKind::Match, nullptr, nullptr},
  };
  for (const Step& s : steps) {
    const TapOutcome out = level.core.Tap(s.tap);
    EXPECT_EQ(out.kind, s.kind) << s.tap->Log();
    EXPECT_EQ(level.core.currentTile, s.selection);
    if (s.kind != TapKind::Match) {
      EXPECT_EQ(out.deselected, s.deselected);
    } else {
      EXPECT_EQ(out.other, a);
      EXPECT_FALSE(out.isWin);
      // Off the board at once, with its undo entry; the clock starts with the gain, as the flight lands.
      EXPECT_EQ(level.Count(), 2);
      EXPECT_EQ(level.tiles.RemoveTiles().Count(), 1);
      EXPECT_FALSE(level.core.Started());
      EXPECT_EQ(level.core.Apply(out), Verdict::None);
      EXPECT_TRUE(level.core.Started());
      EXPECT_FLOAT_EQ(level.info.CurrentScore(), 92);
      EXPECT_EQ(level.core.Matches(), 1);
    }
  }
}

TEST(PlayCore, ABlockedTapNamesItsBlockersAndKeepsTheSelection) {
  MapData map = Row({1, 1});
  map.tiles.push_back(T(0, 6, 0, 3));
  map.tiles.push_back(T(2, 6, 0, 4));  // between two: blocked
  map.tiles.push_back(T(4, 6, 0, 5));
  map.tiles.push_back(T(2, 6, 1, 6));  // and one on it
  Level level(map);
  level.core.Tap(level.At(0, 0));
  const TapOutcome out = level.core.Tap(level.At(2, 6));
  EXPECT_EQ(out.kind, TapKind::Blocked);
  std::vector<Tile*> blockers = out.blockers;
  std::sort(blockers.begin(), blockers.end());
  std::vector<Tile*> expected{level.At(0, 6), level.At(4, 6), level.At(2, 6, 1)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(blockers, expected);
  EXPECT_EQ(level.core.currentTile, level.At(0, 0));
  // The tile on top is free, and its neighbours below never hold it.
  EXPECT_EQ(level.core.Tap(level.At(2, 6, 1)).kind, TapKind::Select);
}

TEST(PlayCore, TapsThatDoNothing) {
  Level level(Row({1, 1, 2, 2}));
  Tile* a = level.At(0, 0);
  // Marked for removal, or after the verdict: ignored, and the selection stays.
  level.core.Tap(level.At(3, 0));
  a->isMarkedForDestroy = true;
  EXPECT_EQ(level.core.Tap(a).kind, TapKind::Ignored);
  a->isMarkedForDestroy = false;
  level.core.IsOver(true);
  EXPECT_EQ(level.core.Tap(a).kind, TapKind::Ignored);
  EXPECT_EQ(level.core.currentTile, level.At(3, 0));
  EXPECT_EQ(level.core.Tap(nullptr).kind, TapKind::Ignored);
}

TEST(PlayCore, ClearingTheBoardWinsWithTheStarsOfTheClock) {
  Level level(Row({1, 1}), {0, 30, 60, 90});
  level.Tap(level.At(0, 0));
  const TapOutcome out = level.core.Tap(level.At(3, 0));
  EXPECT_TRUE(out.isWin);
  EXPECT_EQ(level.core.Apply(out), Verdict::Won);
  EXPECT_TRUE(level.core.IsOver());
  // The clock stands still after the verdict.
  level.core.Tick(10);
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), 92);
  EXPECT_EQ(level.info.CurrentStar(), 3);
}

TEST(PlayCore, TheClockRunsFromTheFirstGainDownToZeroWithItsStars) {
  Level level(Row({1, 1, 2, 2}), {0, 30, 60, 90});
  level.core.Tick(5);  // not started: no time passes
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), 90);
  level.Tap(level.At(0, 0));
  level.Tap(level.At(3, 0));
  struct Case {
    float dt, score;
    int stars;
  };
  for (const Case& c : {Case{10, 82, 3}, {25, 57, 2}, {30, 27, 1}, {100, 0, 1}}) {
    level.core.Tick(c.dt);
    EXPECT_FLOAT_EQ(level.info.CurrentScore(), c.score);
    EXPECT_EQ(level.info.CurrentStar(), c.stars);
  }
  // At zero play goes on.
  level.Tap(level.At(6, 0));
  level.Tap(level.At(9, 0));
  EXPECT_TRUE(level.IsWon());
}

TEST(PlayCore, PaidHelpCostsOnlyWhenItActs) {
  Level level(Row({1, 1, 2, 2, 3, 3}), {0, 30, 60, 200});
  EXPECT_FALSE(level.Undo());  // nothing to undo: free
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), 200);
  EXPECT_FALSE(level.core.Started());
  EXPECT_TRUE(level.Hint());
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), 190);
  EXPECT_TRUE(level.core.Started());
  ASSERT_EQ(level.core.HintTiles().size(), 2u);
  EXPECT_TRUE(level.tiles.CanMatch(*level.core.HintTiles()[0], *level.core.HintTiles()[1]));

  level.Tap(level.At(0, 0));
  level.Tap(level.At(3, 0));
  EXPECT_EQ(level.Count(), 4);
  EXPECT_TRUE(level.Undo());
  EXPECT_EQ(level.Count(), 6);
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), 190 + 2 - 5);
  EXPECT_NE(level.At(0, 0), nullptr);

  EXPECT_TRUE(level.Shuffle());
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), 187 - 15);
  EXPECT_EQ(level.Count(), 6);
  EXPECT_EQ(level.core.currentTile, nullptr);
  EXPECT_FALSE(level.core.HasNoMove());
}

TEST(PlayCore, AHintStillShowingIsNotShownOrPaidAgain) {
  Level level(Row({1, 1, 2, 2, 3, 3}), {0, 30, 60, 200});
  for (int tap = 0; tap < 3; ++tap) {
    level.Hint();
    level.core.Tick(0.2f);
  }
  EXPECT_TRUE(level.core.HintShowing());
  EXPECT_NEAR(level.info.CurrentScore(), 190, 1);
  // Worn off, it is shown and paid again.
  level.core.Tick(PlayCore::HintShowSeconds);
  EXPECT_FALSE(level.core.HintShowing());
  float before = level.info.CurrentScore();
  EXPECT_TRUE(level.Hint());
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), before - 10);
  // The hinted pair matched ends the hint.
  const std::vector<Tile*> pair = level.core.HintTiles();
  level.Tap(pair[0]);
  level.Tap(pair[1]);
  EXPECT_FALSE(level.core.HintShowing());
  before = level.info.CurrentScore();
  EXPECT_TRUE(level.Hint());
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), before - 10);
  // The automatic hint costs nothing and starts nothing.
  Level fresh(Row({1, 1}));
  EXPECT_TRUE(fresh.core.Hint(false));
  EXPECT_FLOAT_EQ(fresh.info.CurrentScore(), 90);
  EXPECT_FALSE(fresh.core.Started());
}

// A game left alone: the hint after the wait, free; one round, then rest until the player acts; every
// tap (on empty space too) and every help starts the whole wait again.
TEST(PlayCore, TheAutomaticHintWaitsForAPauseThenRestsUntilThePlayerActs) {
  Level level(Row({1, 1, 2, 2, 3, 3}));
  level.autoHintDelay = 1;
  level.Tap(nullptr);
  // Seconds of play with no act, in frames: the hints that began to show meanwhile.
  const auto idle = [&level](float seconds) {
    int shown = 0;
    for (float t = 0; t < seconds; t += 1.f / 60) {
      const bool before = level.core.HintShowing();
      level.Tick(1.f / 60);
      shown += !before && level.core.HintShowing();
    }
    return shown;
  };
  EXPECT_EQ(idle(0.9f), 0);
  EXPECT_NEAR(level.core.SecondsToAutoHint(), 0.1, 0.02);
  level.Tap(nullptr);  // empty space
  EXPECT_EQ(idle(0.9f), 0);
  EXPECT_EQ(idle(0.15f), 1);
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), 90);
  EXPECT_FALSE(level.core.Started());
  // Nothing answered: no hint again, however long, and nothing to wake for.
  EXPECT_EQ(idle(PlayCore::HintShowSeconds + 4 * PlayCore::auto_hint_Interval_time), 0);
  EXPECT_FALSE(level.core.HintShowing());
  EXPECT_EQ(level.core.autoHintRounds, 1);
  EXPECT_EQ(level.core.SecondsToAutoHint(), std::numeric_limits<double>::infinity());
  // A select, a paid help: each starts the whole wait again.
  for (const auto& act :
       std::vector<std::function<void()>>{[&] { level.Tap(level.At(6, 0)); }, [&] { level.Undo(); }}) {
    act();
    EXPECT_EQ(level.core.autoHintRounds, 0);
    EXPECT_EQ(idle(0.9f), 0);
    EXPECT_EQ(idle(0.15f + PlayCore::HintShowSeconds), 1);
  }
  // With no wait set, the repeat interval is the wait; the tutorial's half second.
  PlayCore core;
  core.ResetAutoHintTime(0);
  EXPECT_FALSE(core.AutoHintDue(PlayCore::auto_hint_Interval_time));
  EXPECT_TRUE(core.AutoHintDue(0.01f));
  core.ResetAutoHintTime(0.5f);
  EXPECT_FALSE(core.AutoHintDue(0.4f));
  EXPECT_TRUE(core.AutoHintDue(0.11f));
  EXPECT_FALSE(core.AutoHintDue(10));
}

TEST(PlayCore, AStuckBoardIsReDealtOnceAndABoardNoDealCanWinStopsPlay) {
  Level stuck(testing::StuckAfterTheFlip(), {0, 30, 60, 200});
  ASSERT_TRUE(stuck.At(0, 6)->IsUp());
  stuck.Tap(stuck.At(0, 0));
  const TapOutcome out = stuck.core.Tap(stuck.At(3, 0));
  EXPECT_EQ(stuck.core.Apply(out), Verdict::NoMoves);
  stuck.core.Resume();
  stuck.Tap(nullptr);
  // Through the level's answer: one re-deal, charged once.
  Level again(testing::StuckAfterTheFlip(), {0, 30, 60, 200});
  again.Tap(again.At(0, 0));
  again.Tap(again.At(3, 0));
  EXPECT_EQ(again.Redeals(), 1);
  EXPECT_FLOAT_EQ(again.info.CurrentScore(), 200 + 2 - 15);
  EXPECT_FALSE(again.core.HasNoMove());
  EXPECT_FALSE(again.core.IsOver());

  // After the plain pair no deal wins: nothing is dealt or charged, play stops, the board stays, and undo
  // is possible.
  Level lost(testing::LostAfterTheFlip(), {0, 30, 60, 200});
  lost.Tap(lost.At(0, 0));
  lost.Tap(lost.At(3, 0));
  EXPECT_TRUE(lost.IsNoMoreMoves());
  EXPECT_EQ(lost.Redeals(), 0);
  EXPECT_FLOAT_EQ(lost.info.CurrentScore(), 202);
  EXPECT_EQ(lost.Count(), 2);
  EXPECT_TRUE(lost.Undo());
  EXPECT_EQ(lost.Count(), 4);
  EXPECT_FALSE(lost.IsNoMoreMoves());
  EXPECT_FALSE(lost.core.IsOver());

  // A deal that found no win either (the solver's budget ran out before it could say): play stops the
  // same way, with nothing dealt taken back.
  Level spent(Row({1, 1, 2, 2}), {0, 30, 60, 200});
  ASSERT_TRUE(spent.core.StartRedeal(spent.level));
  EXPECT_FLOAT_EQ(spent.info.CurrentScore(), 185);
  EXPECT_FALSE(spent.core.EndRedeal({.deals = 3, .winnable = false}));
  EXPECT_TRUE(spent.IsNoMoreMoves());
  EXPECT_EQ(spent.Tap(spent.At(0, 0)).kind, TapKind::Ignored);
}

TEST(PlayCore, ABoardWithoutAFreePairAtSetUpIsReDealtBeforePlay) {
  Level level(Row({1, 2, 3, 4}), {0, 30, 60, 200});
  EXPECT_EQ(level.Redeals(), 1);
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), 185);
  EXPECT_FALSE(level.core.HasNoMove());
  EXPECT_FALSE(level.core.Started());  // a re-deal does not start the clock
}

TEST(PlayCore, AFrozenPairThawsAndStaysThenPairsByItsFaces) {
  MapData map = Row({1, 1});
  map.tiles.push_back(T(0, 6, 0, 2, O::None, B::Frozen));
  map.tiles.push_back(T(3, 6, 0, 3, O::None, B::Frozen));
  Level level(map);
  level.Tap(level.At(0, 6));
  EXPECT_EQ(level.Tap(level.At(3, 6)).kind, TapKind::Thaw);
  ASSERT_NE(level.At(0, 6), nullptr);
  EXPECT_EQ(level.At(0, 6)->blockerType, B::None);
  EXPECT_EQ(level.tiles.RemoveTiles().Count(), 0);
  EXPECT_FALSE(level.core.Started());  // a thaw is no match: the clock waits
  // Thawed, their faces count: these two differ.
  level.Tap(level.At(0, 6));
  EXPECT_EQ(level.Tap(level.At(3, 6)).kind, TapKind::Select);
}

TEST(PlayCore, AFreedPandaLeavesAfterTheMatchAndWinsACollectLevel) {
  MapData map;
  map.playMode = PlayMode::Collect;
  map.tiles = {T(0, 0, 0, 1), T(2, 0, 0, 9, O::PandaTile), T(4, 0, 0, 2), T(10, 0, 0, 2), T(13, 0, 0, 1)};
  Level level(map);
  level.core.Tap(level.At(4, 0));
  const TapOutcome out = level.core.Tap(level.At(10, 0));
  ASSERT_EQ(out.report.selfDestructiveTiles.Count(), 1);
  EXPECT_EQ(level.core.Apply(out), Verdict::Won);
  EXPECT_EQ(level.At(2, 0), nullptr);
  EXPECT_EQ(level.Count(), 2);                     // the tiles a Collect level leaves
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), 94);  // the pair and the panda
}

TEST(PlayCore, TheLightningTileFiresOnlyWhenFreeAndUndoesAlone) {
  MapData map = Row({1, 1, 2, 2});
  map.tiles.push_back(T(0, 6, 0, 5, O::None, B::None, P::Lightning));
  map.tiles.push_back(T(2, 6, 0, 6));  // blocks it on the right
  map.tiles.push_back(T(0, 9, 0, 6));
  Level level(map, {0, 30, 60, 200});
  level.core.Tap(level.At(0, 0));
  const TapOutcome out = level.core.Tap(level.At(0, 6));
  EXPECT_EQ(out.kind, TapKind::Lightning);
  EXPECT_EQ(out.deselected, level.At(0, 0));
  EXPECT_EQ(level.core.currentTile, nullptr);
  level.core.Apply(out);
  // It took itself and two pairs, each a gain.
  EXPECT_EQ(level.At(0, 6), nullptr);
  EXPECT_EQ(level.Count(), 2);
  EXPECT_FLOAT_EQ(level.info.CurrentScore(), 206);
  EXPECT_EQ(level.core.Matches(), 3);
  // Undo brings back the pairs, then the lightning tile alone.
  EXPECT_TRUE(level.Undo());
  EXPECT_TRUE(level.Undo());
  EXPECT_EQ(level.Count(), 6);
  EXPECT_TRUE(level.Undo());
  EXPECT_NE(level.At(0, 6), nullptr);
  EXPECT_EQ(level.Count(), 7);

  // Blocked, it shakes like any tile.
  MapData held = Row({1, 1});
  held.tiles.push_back(T(0, 6, 0, 3));
  held.tiles.push_back(T(2, 6, 0, 5, O::None, B::None, P::Lightning));
  held.tiles.push_back(T(4, 6, 0, 3));
  Level blocked(held);
  EXPECT_EQ(blocked.Tap(blocked.At(2, 6)).kind, TapKind::Blocked);
  EXPECT_EQ(blocked.Count(), 5);
}

TEST(PlayCore, AFreeLightningTileIsAMoveSoTheBoardIsNotReDealt) {
  MapData map = Row({1, 1});
  map.playMode = PlayMode::Collect;
  map.tiles.push_back(T(0, 6, 0, 4, O::None, B::None, P::Lightning));
  map.tiles.push_back(T(2, 6, 0, 9, O::PandaTile));
  map.tiles.push_back(T(4, 6, 0, 4));
  Level level(map, {0, 30, 60, 200});
  level.Tap(level.At(0, 0));
  level.Tap(level.At(3, 0));
  EXPECT_EQ(level.Redeals(), 0);
  EXPECT_FALSE(level.core.HasNoMove());
  EXPECT_FALSE(level.core.IsOver());
  // Fired, it frees the panda, which leaves and wins the level.
  level.Tap(level.At(0, 6));
  EXPECT_TRUE(level.IsWon());
  EXPECT_EQ(level.At(2, 6), nullptr);
}

TEST(PlayCore, ALevelWrittenWithoutFacesIsDealtAtSetUp) {
  MapData blank;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) blank.tiles.push_back(T(4 + 2 * x, 4 + 2 * y, 0, 0));
  EXPECT_TRUE(PlayCore::NeedsDeal(blank));
  Level level(blank);
  int faces = 0;
  for (const Tile* t : level.tiles.GetTiles()) faces = std::max(faces, t->type);
  EXPECT_GT(faces, 0);
  // A board whose faces differ is played as written.
  EXPECT_FALSE(PlayCore::NeedsDeal(Row({4, 4, 7, 7})));
  Level dealt(Row({4, 4, 7, 7}));
  EXPECT_EQ(dealt.At(0, 0)->type, 4);
  EXPECT_EQ(dealt.At(9, 0)->type, 7);
}

// The idle frame loop sleeps until the clock's text or stars change.
TEST(ClockWake, TheNextChangeOfTheShownSecondOrOfTheStars) {
  const StarInfo stars(10, 30, 60, 90);
  const double margin = PlayCore::ClockWakeMargin;
  EXPECT_NEAR(0.7 + margin, PlayCore::SecondsToNextClockChange(80.2f, stars), 1e-4);  // 80 -> 79 at 79.5
  EXPECT_NEAR(0.2 + margin, PlayCore::SecondsToNextClockChange(79.7f, stars), 1e-4);
  EXPECT_NEAR(0.25 + margin, PlayCore::SecondsToNextClockChange(60.25f, stars), 1e-4);  // the third star
  EXPECT_EQ(std::numeric_limits<double>::infinity(), PlayCore::SecondsToNextClockChange(0, stars));
}

TEST(PlayCore, CostAndGainTexts) {
  EXPECT_EQ(PlayCore::CostText(15), "-15s");
  EXPECT_EQ(PlayCore::GainText(2), "+2s");
  EXPECT_EQ(PlayCore::GainText(1.5f), "+1.5s");
}

}  // namespace
}  // namespace Mahjong
