// The HUD of the gameplay screen on its real layout: the clock text, the stars on the bar, the help
// panel's slide and buttons, the flip widget and the developer popup's star field.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/AppContext.h"
#include "app/AspectHelpers.h"
#include "app/CheatingPopup.h"
#include "app/GoalPanelUI.h"
#include "app/HelpPanelUI.h"
#include "app/PlayInfoPanelUI.h"
#include "data/Database.h"
#include "engine/ui/Layout.h"

namespace Mahjong {
namespace {

using testing::Frames;

TEST(PlayInfoPanel, ClockShowsMinutesAndSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  const Case cases[] = {
      {59.6f, "1:00"}, {0, "0:00"},    {59.4f, "0:59"},
      {61, "1:01"},    {600, "10:00"}, {3725, "62:05"},  // past the hour the minutes go on counting
      {-3, "0:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(c.text, PlayInfoPanelUI::FormatTime(c.seconds));
  }
}

TEST(PlayInfoPanel, DailyTitleIsTheMonthAndDay) {
  constexpr std::int64_t TicksPerDay = 864'000'000'000;
  // 2024-03-05 is day 738'949 since 0001-01-01.
  EXPECT_EQ("March 05", PlayInfoPanelUI::FormatDay(738'949 * TicksPerDay + TicksPerDay / 2));
  EXPECT_EQ("January 01", PlayInfoPanelUI::FormatDay(0));
}

class Hud : public testing::Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    Open();
    context = std::make_unique<AppContext>(*app, progress);
    UIElement& screen = app->Canvas().Root().AddChild(LoadLayout("UI/screen/GamePlayScreen", *context));
    screen.Stretch();
    root = &screen;
  }
  void TearDown() override {
    // The layout's helpers listen to the context: they go first.
    app->Canvas().Root().RemoveChild(*root);
    context.reset();
    Headless::TearDown();
  }
  Database progress;
  std::unique_ptr<AppContext> context;
  UIElement* root = nullptr;
};

TEST_F(Hud, StarsSitWhereTheBarReachesTheirThresholds) {
  UILayout::Require<UIElement>(*root, "starProgressBar").SetSize({500, 40});
  PlayInfo info;  // outlives the panel, which unbinds from it when it goes
  PlayInfoPanelUI panel(UILayout::Require<UIElement>(*root, "playInfoPanel"));
  panel.packInforDatal = {"Spring", "Summer"};
  panel.Init(info);
  panel.Setup(StarInfo(0, 40, 80, 100), false, 2, 7, 0);
  EXPECT_FLOAT_EQ(500, panel.progressBarMaxWidth);
  EXPECT_FLOAT_EQ(0, panel.starHolders[0]->anchoredPosition.x);
  EXPECT_FLOAT_EQ(200, panel.starHolders[1]->anchoredPosition.x);
  EXPECT_FLOAT_EQ(400, panel.starHolders[2]->anchoredPosition.x);
  EXPECT_EQ("Summer - 07", panel.txtTyplay->text);
  EXPECT_FALSE(panel.TileImage->ActiveSelf());
  for (UIElement* star : panel.stars) EXPECT_FALSE(star->ActiveSelf());

  info.CurrentScore(100);
  info.Countdown(0, StarInfo(0, 40, 80, 100));
  EXPECT_EQ("1:40", panel.pointTxt->text);
  EXPECT_EQ(3, panel.currentStar);
  Frames(*app, 30);
  EXPECT_NEAR(500, panel.starProgressBar->Size().x, 0.5);

  // A help cost takes the third star away at once; earning it back pops it again.
  info.AddPoint(-30, StarInfo(0, 40, 80, 100));
  EXPECT_EQ(2, panel.currentStar);
  EXPECT_TRUE(panel.stars[1]->ActiveSelf());
  EXPECT_FALSE(panel.stars[2]->ActiveSelf());
  info.AddPoint(20, StarInfo(0, 40, 80, 100));
  EXPECT_TRUE(panel.stars[2]->ActiveSelf());
  Frames(*app, 18);  // 0.3 s: at the top of the pop
  EXPECT_GT(panel.stars[2]->localScale.x, 1.5f);
  Frames(*app, 30);
  EXPECT_FLOAT_EQ(1, panel.stars[2]->localScale.x);
  EXPECT_EQ("Pack 9 - 01", panel.Title(9, 1));  // a pack the table does not name
}

// Stars whose thresholds lie closer than a star's width part so that none covers another, and stay on
// the bar: the first pack's light levels put stars 2 and 3 at 38.5 % and 51.9 % of the clock.
TEST(PlayInfoPanel, StarsNeverOverlapOnTheBar) {
  constexpr float Bar = 520, Star = 78, Gap = Star + PlayInfoPanelUI::StarGap;
  struct Case {
    const char* name;
    StarInfo stars;
  };
  const Case cases[] = {
      {"a light level of pack 1", StarInfo(0, 76.8f, 103.8f, 199.7f)},
      {"all three at the start", StarInfo(0, 0, 0, 100)},
      {"two at the end", StarInfo(0, 99, 100, 100)},
      {"spread wide", StarInfo(0, 40, 80, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto at = PlayInfoPanelUI::StarPlaces(c.stars, Bar, Star);
    EXPECT_GE(at[1] - at[0], Gap - 1e-3f);
    EXPECT_GE(at[2] - at[1], Gap - 1e-3f);
    EXPECT_GE(at[0], -Gap);
    EXPECT_LE(at[2], Bar);
  }
  const auto wide = PlayInfoPanelUI::StarPlaces(StarInfo(0, 40, 80, 100), 500, Star);
  EXPECT_FLOAT_EQ(wide[1], 200) << "stars far apart sit at their thresholds";
  EXPECT_FLOAT_EQ(wide[2], 400);
}

// The goal of a level: the kinds a Collect level asks for, by value, with their counts (the fence and
// plain tiles are none); a Classic level asks for none. Every kind has its line.
TEST(GoalPanel, GoalsAreTheKindsToCollect) {
  MapData level;
  level.playMode = PlayMode::Collect;
  const auto tile = [](ObjectiveType kind) {
    TileData t;
    t.objectiveType = kind;
    return t;
  };
  level.tiles = {tile(ObjectiveType::RabbitTile), tile(ObjectiveType::None),
                 tile(ObjectiveType::PandaTile),  tile(ObjectiveType::RabbitTile),
                 tile(ObjectiveType::FenceTile),  tile(ObjectiveType::PandaTile),
                 tile(ObjectiveType::PandaTile)};
  const auto goals = GoalPanelUI::GoalsOf(level);
  ASSERT_EQ(goals.size(), 2u);
  EXPECT_EQ(goals[0].kind, ObjectiveType::PandaTile);
  EXPECT_EQ(goals[0].total, 3);
  EXPECT_EQ(goals[1].kind, ObjectiveType::RabbitTile);
  EXPECT_EQ(goals[1].total, 2);
  level.playMode = PlayMode::Classic;
  EXPECT_TRUE(GoalPanelUI::GoalsOf(level).empty());
  for (int k = 0; k <= int(ObjectiveType::BeaverTile); ++k) {
    const std::string line = GoalPanelUI::IntroLine(ObjectiveType(k));
    EXPECT_GT(line.size(), 20u) << k;
    EXPECT_EQ(line.find("Animals"), std::string::npos) << k << ": " << line;
  }
}

TEST_F(Hud, HelpPanelSlidesAndRaisesItsButtons) {
  UIElement& moving = UILayout::Require<UIElement>(*root, "helpPanel");
  HelpPanelUI help(moving, -300);
  int hints = 0, undos = 0, shuffles = 0, dailies = 0;
  help.OnHint.Add([&] { ++hints; });
  help.OnUndo.Add([&] { ++undos; });
  help.OnShuffle.Add([&] { ++shuffles; });
  help.OnDaily.Add([&] { ++dailies; });
  app->Step();
  for (UIButton* button : {help.helpHintBtn, help.helpUndoBtn, help.helpShuffleBtn, help.dailyBtn})
    testing::Tap(*app, testing::CentreOf(*button));
  EXPECT_EQ(1, hints);
  EXPECT_EQ(1, undos);
  EXPECT_EQ(1, shuffles);
  EXPECT_EQ(1, dailies);

  help.Hide();
  EXPECT_FALSE(help.IsActive());
  Frames(*app, 10);
  EXPECT_FLOAT_EQ(-300, moving.anchoredPosition.y);
  help.Show(true);
  EXPECT_TRUE(help.IsActive());
  Frames(*app, 10);
  EXPECT_FLOAT_EQ(0, moving.anchoredPosition.y);
  help.Hide();
  help.Show(false);  // at once, over a slide in progress
  EXPECT_FLOAT_EQ(0, moving.anchoredPosition.y);
  Frames(*app, 10);
  EXPECT_FLOAT_EQ(0, moving.anchoredPosition.y);
}

TEST_F(Hud, FlipWidgetTurnsOverOnce) {
  UIElement& holder = root->Add<UIElement>("flip");
  UIButton& upFace = holder.Add<UIButton>("up");
  UIButton& downFace = holder.Add<UIButton>("down");
  FlipElementUI flip(holder, upFace, downFace, 0.1f);
  EXPECT_TRUE(upFace.ActiveSelf());
  EXPECT_FALSE(downFace.ActiveSelf());
  flip.Toggle(true);  // already up: nothing happens
  EXPECT_TRUE(upFace.interactable);
  flip.Toggle(false);
  EXPECT_FALSE(upFace.interactable);
  Frames(*app, 3);
  EXPECT_GT(holder.localRotationY, 0);
  Frames(*app, 15);
  EXPECT_FALSE(upFace.ActiveSelf());
  EXPECT_TRUE(downFace.ActiveSelf());
  EXPECT_TRUE(downFace.interactable);
  EXPECT_NEAR(0, holder.localRotationY, 1e-3);
}

TEST(CheatingPopup, StarFieldReadsAnIntegerOrZero) {
  struct Case {
    const char* text;
    int stars;
  };
  const Case cases[] = {{"2", 2}, {" 3 ", 3}, {"7", 3},   {"-1", 0},
                        {"", 0},  {"two", 0}, {"2.5", 0}, {"+1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.stars, CheatingPopup::ReadStars(c.text));
  }
}

}  // namespace
}  // namespace Mahjong
