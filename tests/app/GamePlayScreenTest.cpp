// The gameplay screen in the running game: the tutorial once per installation, the help panel and the
// banner taking turns, the help buttons and their costs, the pause and game menus, the back key.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "GameFixture.h"
#include "app/BaseUIMain.h"
#include "app/CommonPopup.h"
#include "app/GamePlayScreen.h"
#include "app/MainManager.h"
#include "app/NewGamePopup.h"
#include "app/NoMovesPopup.h"
#include "app/PackSelectionScreen.h"
#include "app/SettingPopup.h"
#include "board/Config.h"
#include "data/Database.h"
#include "data/GameConfig.h"
#include "engine/Camera.h"
#include "engine/Preferences.h"
#include "engine/core/Resources.h"
#include "engine/ui/UICanvas.h"
#include "game/AutoPlayer.h"
#include "game/GameManager.h"
#include "solver/BotController.h"

namespace Mahjong {
namespace {

using testing::Frames;
using testing::Tap;
using GameScreen = testing::GameScreen;

// The smart player's next move tapped where its tiles show, then frames until the board settles; false
// when there is none.
bool PlaySmartMove(Application& app, GameManager& game) {
  Tile *a = nullptr, *b = nullptr;
  BotController bot;
  if (!bot.FindSmartMove(*game.tileController, a, b)) return false;
  for (Tile* t : {a, b}) {
    const Vector2 at = AutoPlayer::TileScreenPoint(game, *t);
    AutoPlayer::Down(at);
    app.Step();
    AutoPlayer::Up(at);
    Frames(app, 2);
  }
  for (int i = 0; i < 600 && !game.IsInteractive() && !game.IsWon(); ++i) app.Step();
  return true;
}

// A frame of the running game, for a person to look at (in the test's working folder, screens/).
void Shot(Application& app, const std::string& name) {
  const auto dir = std::filesystem::current_path() / "screens";
  std::filesystem::create_directories(dir);
  app.RequestScreenshot(dir / (name + ".png"));
  app.Step();
}

TEST_F(GameScreen, TheTutorialShowsOnTheFirstRunOnly) {
  EXPECT_TRUE(Screen().tutorial->ActiveSelf());
  EXPECT_TRUE(Preferences::HasKey(GamePlayScreen::TutorialKey));
  Stop();
  Start();
  EXPECT_FALSE(Screen().tutorial->ActiveSelf());
}

TEST_F(GameScreen, HelpPanelAndBannerTakeTurns) {
  EXPECT_FALSE(Screen().IsBannerShown());
  EXPECT_FALSE(Screen().bannerSlot->ActiveSelf());
  Frames(*app, 11 * 60);  // past show_banner_duration of play
  EXPECT_TRUE(Screen().IsBannerShown());
  EXPECT_TRUE(Screen().bannerSlot->ActiveSelf());
  EXPECT_NEAR(GamePlayScreen::DefaultBannerHeight, Screen().bannerSlot->Size().y, 0.01);
  main->Game().OnScreenTap.Raise();  // a tap on empty board space
  EXPECT_FALSE(Screen().IsBannerShown());
  EXPECT_FALSE(Screen().bannerSlot->ActiveSelf());
  main->Game().OnScreenTap.Raise();
  EXPECT_TRUE(Screen().IsBannerShown());
}

TEST_F(GameScreen, HelpButtonsTakeTheirCostsOffTheClock) {
  Frames(*app, 40);  // the panel has slid in
  // The first run's automatic hint shows a pair at once; a paid hint then would show nothing new.
  for (int i = 0; i < 300 && main->Game().HintShowing(); ++i) app->Step();
  const float start = Clock();
  Tap(*app, testing::CentreOf(*Screen().helpPanel->helpHintBtn));
  EXPECT_NEAR(start - GameConfig::Asset().hintCost, Clock(), 0.1f);
  EXPECT_TRUE(main->Game().IsStartGame());
  for (int i = 0; i < 300 && !main->Game().IsInteractive(); ++i) app->Step();
  const float beforeShuffle = Clock();
  Tap(*app, testing::CentreOf(*Screen().helpPanel->helpShuffleBtn));
  EXPECT_NEAR(beforeShuffle - GameConfig::Asset().shuffleCost, Clock(), 0.2f);
  WaitForPlay();
  // Nothing to undo yet: the button shows as off and a tap on it is free.
  const UIButton& undo = *Screen().helpPanel->helpUndoBtn;
  EXPECT_FALSE(undo.interactable);
  EXPECT_LT(undo.alpha, 1);
  const float beforeUndo = Clock();
  Tap(*app, testing::CentreOf(*Screen().helpPanel->helpUndoBtn));
  EXPECT_NEAR(beforeUndo, Clock(), 0.2f);
  EXPECT_EQ("-" + std::to_string(GameConfig::Asset().hintCost) + "s",
            Screen().helpPanel->helpHintBtn->Find<UIText>("cost")->text);
  // A match gives undo something to do.
  PlaySmartMove(*app, main->Game());
  Frames(*app, 2);
  EXPECT_TRUE(undo.interactable);
  EXPECT_FLOAT_EQ(undo.alpha, 1);
}

// A Collect level names its goal in a taller header, counts each kind as it leaves, and introduces a kind
// on the first level that brings it only; a Classic level has neither.
TEST_F(GameScreen, ACollectLevelShowsItsGoalAndIntroducesItsKindOnce) {
  GoalPanelUI& goal = *Screen().goalPanel;
  const float classicHeader = Screen().header->Size().y;
  EXPECT_FALSE(goal.row->ActiveSelf());
  EXPECT_FALSE(goal.IntroShown());

  main->PlayGame(1, 2, false, 0, false);
  WaitForPlay();
  ASSERT_TRUE(goal.HasGoals());
  EXPECT_TRUE(goal.row->ActiveSelf());
  EXPECT_GT(Screen().header->Size().y, classicHeader);
  EXPECT_FLOAT_EQ(main->Game().gameController->bars.headerHeight, Screen().header->Size().y)
      << "the board is framed below the taller header";
  const GoalPanelUI::Goal panda = goal.Goals().front();
  EXPECT_EQ(panda.kind, ObjectiveType::PandaTile);
  EXPECT_EQ(goal.CountText(0), "0/" + std::to_string(panda.total));
  EXPECT_TRUE(goal.IntroShown());
  EXPECT_NE(goal.card->Find<UIText>("introText1")->text.find("Pandas"), std::string::npos);

  // The smart player's moves until a panda has left: the count follows.
  for (int move = 0; move < 40 && goal.Goals().front().collected == 0 && !main->Game().IsWon(); ++move)
    ASSERT_TRUE(PlaySmartMove(*app, main->Game()));
  EXPECT_GE(goal.Goals().front().collected, 1);
  EXPECT_EQ(goal.CountText(0),
            std::to_string(goal.Goals().front().collected) + "/" + std::to_string(panda.total));
  EXPECT_FALSE(goal.IntroShown()) << "the first match takes the card away";

  // The kind is known now: the level again shows its goal, not the card.
  main->PlayGame(1, 2, false, 0, false);
  WaitForPlay();
  EXPECT_TRUE(goal.row->ActiveSelf());
  EXPECT_FALSE(goal.IntroShown());
  main->PlayGame(1, 1, false, 0, false);
  WaitForPlay();
  EXPECT_FALSE(goal.row->ActiveSelf());
  EXPECT_FLOAT_EQ(Screen().header->Size().y, classicHeader);
}

TEST_F(GameScreen, PauseStopsTheClockUntilResumed) {
  Tap(*app, testing::CentreOf(*Screen().helpPanel->helpHintBtn));  // the clock runs from here
  Frames(*app, 30);
  // A burst of presses on the settings button opens one pause popup.
  for (int i = 0; i < 3; ++i) Tap(*app, testing::CentreOf(*Screen().settingBtn));
  Frames(*app, 10);
  auto* settings = dynamic_cast<SettingPopup*>(main->UI().currentPopup);
  ASSERT_NE(nullptr, settings);
  EXPECT_TRUE(main->UI().popups.empty());
  EXPECT_FALSE(main->Game().IsPlaying());
  EXPECT_TRUE(Screen().IsBannerShown());
  const float paused = Clock();
  Frames(*app, 120);
  EXPECT_FLOAT_EQ(paused, Clock());
  Tap(*app, testing::CentreOf(*settings->exitBtn));
  Frames(*app, 10);
  EXPECT_TRUE(main->Game().IsPlaying());
  Frames(*app, 60);
  EXPECT_LT(Clock(), paused - 0.5f);
}

TEST_F(GameScreen, BackKeyAsksBeforeQuitting) {
  testing::PressKey(*app, SDLK_ESCAPE);
  ASSERT_NE(nullptr, Popup());
  EXPECT_EQ("EXIT", Popup()->txtTitle->text);
  EXPECT_EQ("Do you want to quit?", Popup()->txtContent->text);
  EXPECT_FALSE(main->Game().IsPlaying());
  Frames(*app, 25);
  Tap(*app, testing::CentreOf(*Popup()->btnNo));
  Frames(*app, 10);
  EXPECT_TRUE(main->Game().IsPlaying());
  EXPECT_FALSE(app->IsQuitting());

  testing::PressKey(*app, SDLK_ESCAPE);
  Frames(*app, 25);
  Tap(*app, testing::CentreOf(*Popup()->btnYes));
  Frames(*app, 3);
  EXPECT_TRUE(app->IsQuitting());
  EXPECT_TRUE(std::filesystem::exists(folder / "dat" / "currentgame"));
}

TEST_F(GameScreen, DesktopKeysPressTheHelpButtonsAndBackWaitsOutAShuffle) {
  Frames(*app, 40);
  // The first run's automatic hint shows a pair at once; a paid hint then would show nothing new.
  for (int i = 0; i < 300 && main->Game().HintShowing(); ++i) app->Step();
  const float start = Clock();
  testing::PressKey(*app, SDLK_h);
  EXPECT_NEAR(start - GameConfig::Asset().hintCost, Clock(), 0.1f);
  for (int i = 0; i < 300 && !main->Game().IsInteractive(); ++i) app->Step();
  // Nothing to undo yet: neither undo key costs anything.
  const float beforeUndo = Clock();
  testing::PressKey(*app, SDLK_u);
  SDL_Event ctrl{};
  ctrl.type = SDL_KEYDOWN;
  ctrl.key.keysym.sym = SDLK_LCTRL;
  SDL_PushEvent(&ctrl);
  testing::PressKey(*app, SDLK_z);
  ctrl.type = SDL_KEYUP;
  SDL_PushEvent(&ctrl);
  EXPECT_NEAR(beforeUndo, Clock(), 0.2f);

  const float beforeShuffle = Clock();
  testing::PressKey(*app, SDLK_s);
  ASSERT_TRUE(main->Game().IsShuffling());
  EXPECT_NEAR(beforeShuffle - GameConfig::Asset().shuffleCost, Clock(), 0.2f);
  // The back key during the shuffle asks once the board is back in play.
  testing::PressKey(*app, SDLK_ESCAPE);
  EXPECT_EQ(nullptr, Popup());
  for (int i = 0; i < 600 && main->Game().IsShuffling(); ++i) app->Step();
  Frames(*app, 3);
  ASSERT_NE(nullptr, Popup());
  EXPECT_EQ("Do you want to quit?", Popup()->txtContent->text);
}

// Every tile's rectangle on screen (pixels from the bottom-left), from its art's place and one node
// each way.
std::vector<UIRect> TileRects(GameManager& game) {
  const Camera& cam = game.App().MainCamera();
  std::vector<UIRect> rects;
  for (const Tile* t : game.tileController->GetTiles()) {
    const Vector2 c = cam.WorldToScreenPoint(t->View()->ArtPosition());
    const float w = Config::NodeWidth * cam.PixelsPerUnit(), h = Config::NodeHeight * cam.PixelsPerUnit();
    rects.push_back({c.x - w, c.y - h, 2 * w, 2 * h});
  }
  return rects;
}

UIRect OnScreen(const UIElement& element) {
  const UIRect r = element.WorldRect();
  const float k = element.Canvas()->ScaleFactor();
  return {r.x * k, r.y * k, r.width * k, r.height * k};
}

bool Overlap(const UIRect& a, const UIRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(GameScreen, TheLayoutFollowsTheWindowAndTheTutorialNeverCoversTiles) {
  ASSERT_TRUE(Screen().tutorial->ActiveSelf());
  EXPECT_FALSE(Screen().IsLandscape());
  const UIRect box = OnScreen(*Screen().tutorial->Find("tutorialBox"));
  ASSERT_FALSE(TileRects(main->Game()).empty());
  for (const UIRect& tile : TileRects(main->Game())) EXPECT_FALSE(Overlap(tile, box));

  // Turned to landscape: the header and the help buttons stand in columns, the board between them,
  // framed at once.
  SDL_SetWindowSize(app->Window(), 1280, 720);
  Frames(*app, 2);
  ASSERT_EQ(1280, app->Canvas().ScreenSize().x);
  EXPECT_TRUE(Screen().IsLandscape());
  const UIRect left = OnScreen(*Screen().header), right = OnScreen(*Screen().footer);
  EXPECT_NEAR(0, left.x, 0.5);
  EXPECT_NEAR(720, left.height, 0.5);
  EXPECT_NEAR(1280, right.x + right.width, 0.5);
  const UIRect boxNow = OnScreen(*Screen().tutorial->Find("tutorialBox"));
  EXPECT_LE(boxNow.x + boxNow.width, left.x + left.width + 0.5);  // in the left column
  for (const UIRect& tile : TileRects(main->Game())) {
    EXPECT_GE(tile.x, left.x + left.width - 1);
    EXPECT_LE(tile.x + tile.width, right.x + 1);
    EXPECT_GE(tile.y, 0);
    EXPECT_LE(tile.y + tile.height, 720);
  }
  const UIRect hint = OnScreen(*Screen().helpPanel->helpHintBtn);
  EXPECT_GE(hint.x, right.x);
  Tap(*app, testing::CentreOf(*Screen().helpPanel->helpHintBtn));  // the buttons work where they are
  EXPECT_TRUE(main->Game().IsStartGame());

  // And back: the portrait layout as it was.
  SDL_SetWindowSize(app->Window(), 540, 960);
  Frames(*app, 2);
  EXPECT_FALSE(Screen().IsLandscape());
  EXPECT_NEAR(540, OnScreen(*Screen().header).width, 0.5);
  for (const UIRect& tile : TileRects(main->Game())) EXPECT_FALSE(Overlap(tile, box));
}

// A stuck board is re-dealt with a word and its cost floating off the clock; a board that no deal can win
// ends with the popup of the ways on: play again, undo (when there is something to undo), home.
TEST_F(GameScreen, AStuckBoardIsToldAndABoardNoDealWinsOffersTheWaysOn) {
  Frames(*app, 40);
  const float start = Clock();
  main->Game().gameController->OnGameOver.Raise(false);  // the verdict of a stuck board
  ASSERT_TRUE(main->Game().IsShuffling());
  Frames(*app, 10);
  EXPECT_TRUE(Screen().notice->ActiveInHierarchy());
  EXPECT_EQ(Screen().noticeText->text, "No more moves \u2014 shuffling");
  EXPECT_TRUE(Screen().costFloat->ActiveInHierarchy());
  EXPECT_EQ(Screen().costFloat->text, "-15s");
  EXPECT_NEAR(start - GameConfig::Asset().shuffleCost, Clock(), 0.2f);
  Shot(*app, "redeal-notice");
  for (int i = 0; i < 600 && main->Game().IsShuffling(); ++i) app->Step();
  Frames(*app, 150);
  EXPECT_FALSE(Screen().notice->ActiveInHierarchy()) << "the word goes once the board is back";
  EXPECT_FALSE(Screen().costFloat->ActiveInHierarchy());

  main->Game().OnNoMoreMoves.Raise();
  Frames(*app, 25);
  auto* ended = dynamic_cast<NoMovesPopup*>(main->UI().currentPopup);
  ASSERT_NE(nullptr, ended);
  EXPECT_FALSE(ended->btnUndo->ActiveSelf()) << "nothing to undo on a fresh board";
  EXPECT_FALSE(main->Game().IsPlaying());
  Shot(*app, "no-more-moves");
  Tap(*app, testing::CentreOf(*ended->btnRetry));
  WaitForPlay();
  EXPECT_NEAR(main->Game().GetStarInfo().maxPoint, Clock(), 0.01f) << "the level starts again";

  // After a match there is a move to undo: the popup offers it, and undoing plays on.
  GameManager& game = main->Game();
  Tile *a = nullptr, *b = nullptr;
  BotController bot;
  ASSERT_TRUE(bot.FindSmartMove(*game.tileController, a, b));
  game.gameController->RunMatchingAnim(a, b, false);
  for (int i = 0; i < 300 && !game.IsInteractive(); ++i) app->Step();
  const int left = game.tileController->GetTiles().Count();
  game.OnNoMoreMoves.Raise();
  Frames(*app, 25);
  ended = dynamic_cast<NoMovesPopup*>(main->UI().currentPopup);
  ASSERT_NE(nullptr, ended);
  ASSERT_TRUE(ended->btnUndo->ActiveSelf());
  Tap(*app, testing::CentreOf(*ended->btnUndo));
  Frames(*app, 60);
  EXPECT_EQ(game.tileController->GetTiles().Count(), left + 2);
  EXPECT_TRUE(game.IsPlaying());

  game.OnNoMoreMoves.Raise();
  Frames(*app, 25);
  ended = dynamic_cast<NoMovesPopup*>(main->UI().currentPopup);
  ASSERT_NE(nullptr, ended);
  Tap(*app, testing::CentreOf(*ended->btnHome));
  Frames(*app, 40);
  auto* browser = main->UI().Find<PackSelectionScreen>();
  ASSERT_NE(nullptr, browser);
  EXPECT_TRUE(browser->ActiveInHierarchy());
}

TEST_F(GameScreen, GameMenuReplaysTheLevel) {
  Tap(*app, testing::CentreOf(*Screen().gameBtn));
  Frames(*app, 25);
  auto* menu = dynamic_cast<NewGamePopup*>(main->UI().currentPopup);
  ASSERT_NE(nullptr, menu);
  Tap(*app, testing::CentreOf(*menu->btnReplay));
  WaitForPlay();
  EXPECT_EQ(1, Screen().mapId);
  EXPECT_NEAR(main->Game().GetStarInfo().maxPoint, Clock(), 0.01f);
}

}  // namespace
}  // namespace Mahjong
