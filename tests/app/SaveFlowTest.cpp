// What the player's saves meet on the way: a game is never thrown away without asking, a daily day does
// not drop the pack level in progress, a disk that refuses the win says so with a retry, and the ways
// out of a daily win lead somewhere playable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "GameFixture.h"
#include "app/CalendarDate.h"
#include "app/DailyScreen.h"
#include "app/NewGamePopup.h"
#include "app/PackSelectionScreen.h"
#include "app/WinningPopup.h"
#include "engine/core/FileIO.h"
#include "engine/core/SaveHealth.h"
#include "game/AutoPlayer.h"
#include "services/AdsManager.h"
#include "services/FakeAds.h"
#include "services/RemoteConfigManager.h"
#include "solver/BotController.h"

namespace Mahjong {
namespace {

using testing::CentreOf;
using testing::Frames;
using testing::Tap;

class SaveFlow : public testing::GameScreen {
 protected:
  void TearDown() override {
    FileIO::SetFaultHook(nullptr);
    GameScreen::TearDown();
  }
  template <typename T>
  T* Current() {
    return dynamic_cast<T*>(main->UI().currentPopup);
  }
  GameManager& Game() { return main->Game(); }
  int Tiles() { return Game().tileController->GetTiles().Count(); }
  // One pair matched through the real input, played out to a settled board.
  void MatchAPair() {
    Tile *a = nullptr, *b = nullptr;
    BotController bot;
    ASSERT_TRUE(bot.FindSmartMove(*Game().tileController, a, b));
    const int before = Tiles();
    for (Tile* t : {a, b}) {
      const Vector2 p = AutoPlayer::TileScreenPoint(Game(), *t);
      AutoPlayer::Down(p);
      app->Step();
      AutoPlayer::Up(p);
      app->Step();
    }
    for (int i = 0; i < 300 && !(Tiles() < before && Game().IsInteractive()); ++i) app->Step();
    ASSERT_EQ(before - 2, Tiles());
  }
  // The common popup showing, with this title.
  CommonPopup* Asked(const std::string& title) {
    Frames(*app, 25);
    CommonPopup* popup = Popup();
    if (!popup || popup->txtTitle->text != title) return nullptr;
    return popup;
  }
  void Answer(CommonPopup& popup, bool yes) {
    Tap(*app, CentreOf(yes ? *popup.btnYes : *popup.btnNo));
    Frames(*app, 30);
  }
  // With MAHJONG_SCREENS set, this frame is kept there as NAME.png for a person to look at.
  void Shot(const std::string& name) {
    const char* folder = std::getenv("MAHJONG_SCREENS");
    if (!folder) return;
    app->RequestScreenshot(std::filesystem::path(folder) / (name + ".png"));
    app->Step();
  }
  void OpenMenu() {
    Tap(*app, CentreOf(*Screen().gameBtn));
    Frames(*app, 25);
  }
};

TEST_F(SaveFlow, NewGameAndReplayAskBeforeThrowingAGameAway) {
  const int full = Tiles();
  MatchAPair();
  OpenMenu();
  ASSERT_NE(nullptr, Current<NewGamePopup>());
  Tap(*app, CentreOf(*Current<NewGamePopup>()->btnNewgame));
  CommonPopup* asked = Asked("NEW GAME");
  ASSERT_NE(nullptr, asked);
  Shot("save-new-game-question");
  Answer(*asked, false);  // no: the game goes on as it was
  EXPECT_TRUE(Game().IsPlaying());
  EXPECT_EQ(1, Screen().mapId);
  EXPECT_EQ(full - 2, Tiles());

  OpenMenu();
  Tap(*app, CentreOf(*Current<NewGamePopup>()->btnReplay));
  ASSERT_NE(nullptr, asked = Asked("REPLAY"));
  Answer(*asked, true);
  WaitForPlay();
  EXPECT_EQ(1, Screen().mapId);
  EXPECT_EQ(full, Tiles()) << "replayed from the start";

  // Nothing played yet: nothing to ask.
  OpenMenu();
  Tap(*app, CentreOf(*Current<NewGamePopup>()->btnNewgame));
  WaitForPlay();
  EXPECT_EQ(2, Screen().mapId);
}

TEST_F(SaveFlow, PickingALevelAsksWhenTheLevelInProgressWouldBeLost) {
  const int full = Tiles();
  MatchAPair();
  const float clock = Clock();
  std::function<void()> resume = [this] { main->ResumeGame(); };
  // The level in progress itself: continue it as it is, or restart it.
  main->PickLevel(1, 1, 0, resume);
  CommonPopup* asked = Asked("LEVEL 1-1");
  ASSERT_NE(nullptr, asked);
  Shot("save-level-in-progress-question");
  Answer(*asked, true);
  WaitForPlay();
  EXPECT_EQ(full - 2, Tiles());
  EXPECT_NEAR(clock, Clock(), 1);
  main->PickLevel(1, 1, 0, resume);
  ASSERT_NE(nullptr, asked = Asked("LEVEL 1-1"));
  Answer(*asked, false);
  WaitForPlay();
  EXPECT_EQ(full, Tiles());

  // Another level: asked, and no leads back to the browser.
  MatchAPair();
  main->PickLevel(1, 2, 0, resume);
  ASSERT_NE(nullptr, asked = Asked("NEW LEVEL"));
  Shot("save-new-level-question");
  Answer(*asked, false);
  Frames(*app, 30);
  ASSERT_NE(nullptr, main->UI().Find<PackSelectionScreen>());
  EXPECT_TRUE(main->UI().Find<PackSelectionScreen>()->ActiveSelf());
  main->PickLevel(1, 2, 0, resume);
  ASSERT_NE(nullptr, asked = Asked("NEW LEVEL"));
  Answer(*asked, true);
  WaitForPlay();
  EXPECT_EQ(2, Screen().mapId);
}

// One saved game per place: the daily day has its own, and the pack level comes back as it was left.
TEST_F(SaveFlow, ADailyDayDoesNotDropThePackLevelInProgress) {
  MatchAPair();
  MatchAPair();
  const int left = Tiles();
  const CalendarDate today = Calendar::DateOf(main->User().localNow());
  main->PlayDaily(0, today);
  Frames(*app, 40);
  WaitForPlay();
  ASSERT_TRUE(Screen().isDaily);
  MatchAPair();
  const int dailyTiles = Tiles();
  EXPECT_TRUE(std::filesystem::exists(SavePlace::Daily(Calendar::TicksOf(today)).Path()));

  // Back to the pack level: it is in progress, and continues where it was.
  main->PickLevel(1, 1, 0, [] {});
  CommonPopup* asked = Asked("LEVEL 1-1");
  ASSERT_NE(nullptr, asked);
  Answer(*asked, true);
  WaitForPlay();
  EXPECT_FALSE(Screen().isDaily);
  EXPECT_EQ(left, Tiles());

  // And the day too.
  main->PlayDaily(0, today);
  Frames(*app, 40);
  WaitForPlay();
  EXPECT_EQ(dailyTiles, Tiles());
}

// The disk refuses the win: the player is told first, the result follows, the win stays in memory
// until a retry gets it onto the disk.
TEST_F(SaveFlow, AWinTheDiskRefusesIsToldWithARetryAndKept) {
  ASSERT_TRUE(FileIO::InstallFault("full:1"));
  main->ShowResult(ResultInfo(main->Progress(), 1, 1, false, 3, true, 50, main->User().LastDailyPlay()));
  CommonPopup* told = Asked("NOT SAVED");
  ASSERT_NE(nullptr, told);
  Shot("save-disk-full-at-the-win");
  EXPECT_NE(std::string::npos, told->txtContent->text.find("the disk is full")) << told->txtContent->text;
  ASSERT_NE(nullptr, main->Progress().GetMapData(1));
  EXPECT_EQ(3, main->Progress().GetMapData(1)->Star) << "kept in memory";
  // A retry while the disk is still full: the result, then the message again.
  Answer(*told, true);
  WinningPopup* won = Current<WinningPopup>();
  ASSERT_NE(nullptr, won) << "the result is still shown";
  Frames(*app, 60);
  Shot("save-result-after-the-message");
  EXPECT_TRUE(SaveHealth::Troubled());
  Tap(*app, CentreOf(*won->nextBtn));
  ASSERT_NE(nullptr, told = Asked("NOT SAVED"));
  FileIO::SetFaultHook(nullptr);
  Answer(*told, true);
  WaitForPlay();
  EXPECT_FALSE(SaveHealth::Troubled());
  EXPECT_EQ(2, Screen().mapId) << "the game went on";
  Database disk;
  disk.Init();
  disk.LoadMapDataOfPack(1);
  ASSERT_NE(nullptr, disk.GetMapData(1));
  EXPECT_EQ(3, disk.GetMapData(1)->Star) << "on the disk now";
}

// A daily day won, then home: the level browser, whose way out is the calendar, not the finished board.
TEST_F(SaveFlow, LeavingTheBrowserAfterADailyWinGoesToTheCalendar) {
  main->User().uData.isDaily = true;
  main->ShowResult(ResultInfo(main->Progress(), 0, 0, true, 2, true, 30, main->User().LastDailyPlay()));
  Frames(*app, 25);
  WinningPopup* won = Current<WinningPopup>();
  ASSERT_NE(nullptr, won);
  Tap(*app, CentreOf(*won->exitBtn));
  Frames(*app, 40);
  PackSelectionScreen* browser = main->UI().Find<PackSelectionScreen>();
  ASSERT_NE(nullptr, browser);
  browser->backClick();
  Frames(*app, 40);
  browser->backClick();
  Frames(*app, 60);
  Shot("save-calendar-after-a-daily-win");
  EXPECT_TRUE(main->UI().Load<DailyScreen>().ActiveSelf());
}

// Choosing a day is a way between levels like the others: the advertising opportunity comes first.
TEST_F(SaveFlow, ChoosingADayPassesThroughTheAdvertisingOpportunity) {
  Stop();
  Open();
  auto provider = std::make_unique<FakeAdsProvider>();
  FakeAdsProvider& ads = *provider;
  RemoteConfigManager remote;
  AdsManager manager(app->Routines(), std::move(provider), remote);
  MainManager::Options options;
  options.ads = &manager;
  options.remoteConfig = &remote;
  Launch(std::move(options));
  Frames(*app, 10);
  Preferences::SetInt(AdsManager::IntervalKey, 0);
  main->PlayDaily(0, Calendar::DateOf(main->User().localNow()));
  Frames(*app, 40);
  EXPECT_EQ(1, ads.shows);
  EXPECT_FALSE(Screen().isDaily) << "the day waits for the advertisement";
  ads.CloseInterstitial();
  Frames(*app, 40);
  WaitForPlay();
  EXPECT_TRUE(Screen().isDaily);
  main.reset();  // before the advertising it was given
}

}  // namespace
}  // namespace Mahjong
