// Routing between levels and popups: the next level and the next daily day, the result with its best
// times, the game menu, the settings' tile sets (the locked reward set), music and sound.
#include <gtest/gtest.h>

#include <chrono>

#include "GameFixture.h"
#include "app/DailyScreen.h"
#include "app/HowToPlayScreen.h"
#include "app/NewGamePopup.h"
#include "app/PackSelectionScreen.h"
#include "app/PostprocessingBlur.h"
#include "app/SettingPopup.h"
#include "app/WinningPopup.h"
#include "data/Database.h"
#include "data/GameConfig.h"
#include "engine/Input.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Widgets.h"
#include "game/AssetHolder.h"

namespace Mahjong {
namespace {

using testing::CentreOf;
using testing::Frames;
using testing::Tap;

std::int64_t TicksOf(std::chrono::year_month_day date) {
  constexpr std::int64_t TicksPerDay = 864'000'000'000;
  constexpr std::int64_t DaysFrom0001To1970 = 719'162;
  return (std::chrono::sys_days{date}.time_since_epoch().count() + DaysFrom0001To1970) * TicksPerDay;
}

TEST(Routing, NextLevelGoesOnThroughThePacksAndStaysOnTheLast) {
  GameConfig config;
  config.mapInPack = {0, 3, 2};
  struct Case {
    int pack, map, nextPack, nextMap;
  };
  for (const Case c : {Case{1, 1, 1, 2}, Case{1, 3, 2, 1}, Case{2, 1, 2, 2}, Case{2, 2, 2, 2}}) {
    const auto [p, m] = MainManager::NextLevelOf(c.pack, c.map, config);
    EXPECT_EQ(c.nextPack, p) << c.pack << "-" << c.map;
    EXPECT_EQ(c.nextMap, m) << c.pack << "-" << c.map;
  }
}

TEST(Routing, TheNextDailyDayNeverLiesAfterToday) {
  using namespace std::chrono;
  const std::int64_t today = TicksOf(2026y / March / 7d) + 3'600'0000000;  // 1 h into the day
  EXPECT_EQ(today, MainManager::NextDailyTicks(today, today));
  EXPECT_EQ(TicksOf(2026y / March / 6d), MainManager::NextDailyTicks(TicksOf(2026y / March / 5d), today));
}

TEST(WinningPopupRules, TimesAndKeys) {
  const Database progress;
  EXPECT_EQ("1:02", WinElementUI::UpdateTime(61.7f));
  EXPECT_EQ("1:35", WinElementUI::UpdateTime(95.4f));
  EXPECT_EQ("0:00", WinElementUI::UpdateTime(0));
  EXPECT_EQ("3_12", WinElementUI::BestTimeKey(ResultInfo(progress, 3, 12, false, 2, true, 10, 0)));
  using namespace std::chrono;
  EXPECT_EQ("DailyMarch_07_2026", WinElementUI::BestTimeKey(ResultInfo(progress, 0, 0, true, 2, true, 10,
                                                                       TicksOf(2026y / March / 7d))));
  EXPECT_EQ("Fantastic", WinningPopup::Praise(3));
  EXPECT_EQ("Game is Easy", WinningPopup::Praise(2));
  EXPECT_EQ("Relaxing", WinningPopup::Praise(1));
  EXPECT_EQ("", WinningPopup::Praise(0));
}

TEST(WinningPopupRules, TheRatingPromptComesOnItsSchedule) {
  std::vector<int> due;
  for (int plays = 1; plays <= 13; ++plays)
    if (WinningPopup::IsReviewDue(plays, 2, 5)) due.push_back(plays);
  EXPECT_EQ((std::vector<int>{2, 7, 12}), due);
  EXPECT_TRUE(WinningPopup::IsReviewDue(0, 5, 5));   // a whole interval before the start counts too
  EXPECT_FALSE(WinningPopup::IsReviewDue(5, 0, 0));  // no interval: never
}

TEST(SettingsRules, MusicCaptions) {
  EXPECT_EQ("Classic", SettingElementUI::GetBgmName("BGM_01_Classic"));
  EXPECT_EQ("Night", SettingElementUI::GetBgmName("BGM_03_Night_Long"));
  EXPECT_EQ("None", SettingElementUI::GetBgmName("Classic"));
  EXPECT_EQ("None", SettingElementUI::GetBgmName("BGM_01"));
  EXPECT_EQ("None", SettingElementUI::GetBgmName(""));
}

// The cycling as the panel and the controller do it together, with the reward set where the shipped
// data does not put it: the rule follows the reward set, whichever it is.
TEST(SettingsRules, CyclingPreviewsTheLockedSetAndJumpsOverIt) {
  constexpr int Total = 6, Reward = 2;
  int applied = 1, temp = applied, lastPos = 0;
  const auto press = [&](bool next) {
    const int step = SettingElementUI::CycleStep(next, false, temp, Reward, lastPos);
    const int shown = (step + Total + applied) % Total;
    if (shown != Reward) applied = shown;
    temp = shown;
    lastPos = next ? 1 : 2;
  };
  press(true);
  EXPECT_EQ(Reward, temp);  // previewed, locked
  EXPECT_EQ(1, applied);
  press(true);
  EXPECT_EQ(3, temp);  // the same direction jumps over it
  EXPECT_EQ(3, applied);
  press(false);
  EXPECT_EQ(Reward, temp);
  press(true);  // back the other way: the applied set again
  EXPECT_EQ(3, temp);
  EXPECT_EQ(3, applied);
  // Unlocked, every set is a plain step.
  EXPECT_EQ(1, SettingElementUI::CycleStep(true, true, Reward, Reward, 1));
  EXPECT_EQ(-1, SettingElementUI::CycleStep(false, true, Reward, Reward, 2));
}

class Navigation : public testing::GameScreen {
 protected:
  template <typename T>
  T* Current() {
    return dynamic_cast<T*>(main->UI().currentPopup);
  }
  void Win(int pack, int map, bool daily, int stars, float left) {
    main->ShowResult(
        ResultInfo(main->Progress(), pack, map, daily, stars, true, left, main->User().LastDailyPlay()));
    Frames(*app, 25);
  }
  // Level 1 won with `stars`, then the result's home button: the level browser, or null.
  PackSelectionScreen* HomeAfterWin(int stars) {
    Win(1, 1, false, stars, 50);
    WinningPopup* won = Current<WinningPopup>();
    if (!won) return nullptr;
    Tap(*app, CentreOf(*won->exitBtn));
    Frames(*app, 40);
    return main->UI().Find<PackSelectionScreen>();
  }
};

TEST_F(Navigation, AWinShowsTheResultAndBestTimeThenGoesOn) {
  Win(1, 1, false, 3, 95.4f);
  WinningPopup* won = Current<WinningPopup>();
  ASSERT_NE(nullptr, won);
  EXPECT_FALSE(main->Game().IsPlaying());
  EXPECT_EQ("Fantastic", won->txtLable->text);
  EXPECT_EQ("1:35", won->winElementUI.nomalTimeRecord->text);
  EXPECT_EQ("1:35", won->winElementUI.nomalBestTime->text);
  EXPECT_TRUE(won->winElementUI.newBesttime->ActiveSelf());
  EXPECT_FLOAT_EQ(95.4f, Preferences::GetFloat("1_1"));
  EXPECT_TRUE(won->nomalRoot->ActiveSelf());
  EXPECT_FALSE(won->dailyRoot->ActiveSelf());
  EXPECT_EQ(1, main->User().uData.playCount);
  Frames(*app, 100);  // the three stars have landed
  for (UIImage* star : won->starts) EXPECT_TRUE(star->ActiveSelf());

  // A burst of taps on NEXT goes on once.
  for (int i = 0; i < 3; ++i) Tap(*app, CentreOf(*won->nextBtn));
  WaitForPlay();
  EXPECT_EQ(2, Screen().mapId);
  EXPECT_EQ(1, main->User().uData.sessionCount);

  // A worse time on level 1 later: the best stays, without the marks.
  main->User().uData.currentMapPlaying = 1;
  Win(1, 1, false, 1, 80);
  ASSERT_NE(nullptr, won = Current<WinningPopup>());
  EXPECT_EQ("1:20", won->winElementUI.nomalTimeRecord->text);
  EXPECT_EQ("1:35", won->winElementUI.nomalBestTime->text);
  EXPECT_FALSE(won->winElementUI.newBesttime->ActiveSelf());
  Tap(*app, CentreOf(*won->replayBtn));
  WaitForPlay();
  EXPECT_EQ(1, Screen().mapId);
}

TEST_F(Navigation, TheBackKeyOnTheResultGoesHome) {
  Win(1, 1, false, 3, 50);
  WinningPopup* won = Current<WinningPopup>();
  ASSERT_NE(nullptr, won);
  testing::PressKey(*app, SDLK_ESCAPE);
  Frames(*app, 40);
  EXPECT_FALSE(won->IsActive);
  auto* browser = main->UI().Find<PackSelectionScreen>();
  ASSERT_NE(nullptr, browser);
  EXPECT_TRUE(browser->ActiveSelf());
  EXPECT_FALSE(browser->ShowsPackList());  // the level list of the pack, as the home button opens it
  EXPECT_FALSE(main->Game().IsPlaying());
}

TEST_F(Navigation, ADailyWinLeadsIntoTheCalendarNotBackToTheFinishedBoard) {
  main->User().uData.isDaily = true;
  Win(0, 0, true, 2, 30);
  WinningPopup* won = Current<WinningPopup>();
  ASSERT_NE(nullptr, won);
  EXPECT_TRUE(won->dailyRoot->ActiveSelf());
  EXPECT_FALSE(won->nomalRoot->ActiveSelf());
  // A daily win reads as one: its own caption and its stars.
  EXPECT_EQ(WinningPopup::DailyCaption(), won->txtLable->text);
  Frames(*app, 100);
  EXPECT_TRUE(won->starts[0]->ActiveSelf());
  EXPECT_TRUE(won->starts[1]->ActiveSelf());
  EXPECT_FALSE(won->starts[2]->ActiveSelf());
  Tap(*app, CentreOf(*won->homeDailyBtn));
  Frames(*app, 25);
  EXPECT_TRUE(main->UI().Load<DailyScreen>().ActiveSelf());
  EXPECT_FALSE(main->Game().IsPlaying());
  EXPECT_FALSE(won->IsActive);
}

TEST_F(Navigation, TheGameMenuStartsTheNextLevel) {
  Tap(*app, CentreOf(*Screen().gameBtn));
  Frames(*app, 25);
  NewGamePopup* menu = Current<NewGamePopup>();
  ASSERT_NE(nullptr, menu);
  EXPECT_FALSE(main->Game().IsPlaying());
  Tap(*app, CentreOf(*menu->btnNewgame));
  WaitForPlay();
  EXPECT_EQ(2, Screen().mapId);
}

TEST_F(Navigation, TheLockedRewardSetIsPreviewedNotApplied) {
  const GameConfig& config = GameConfig::Asset();
  ASSERT_GT(config.totalTileset, 1);
  main->User().uData.currentSkin = (config.themereward + config.totalTileset - 1) % config.totalTileset;
  const int before = main->User().uData.currentSkin;
  Tap(*app, CentreOf(*Screen().settingBtn));
  Frames(*app, 25);
  SettingPopup* settings = Current<SettingPopup>();
  ASSERT_NE(nullptr, settings);
  SettingElementUI& ui = settings->settingUI;
  EXPECT_EQ("Themes (" + std::to_string(before + 1) + "/" + std::to_string(config.totalTileset) + ")",
            ui.txtTheme->text);
  EXPECT_FALSE(ui.oblock->ActiveSelf());

  Tap(*app, CentreOf(*ui.nextTileSetBtn));
  EXPECT_EQ(before, main->User().uData.currentSkin);
  EXPECT_TRUE(ui.oblock->ActiveSelf());
  EXPECT_EQ(
      "Themes (" + std::to_string(config.themereward + 1) + "/" + std::to_string(config.totalTileset) + ")",
      ui.txtTheme->text);

  // The unlock control opens the calendar over a level that stays paused.
  Tap(*app, CentreOf(*ui.lockThemeBtn));
  Frames(*app, 30);
  EXPECT_FALSE(settings->IsActive);
  EXPECT_TRUE(main->UI().Load<DailyScreen>().ActiveSelf());
  EXPECT_FALSE(main->Game().IsPlaying());

  // With the gift collected the set is applied like any other.
  Preferences::SetInt(SettingElementUI::GotGiftKey, 1);
  EXPECT_EQ(config.themereward, main->ChangeSkin(1));
  EXPECT_EQ(config.themereward, main->User().uData.currentSkin);
}

TEST_F(Navigation, SoundAndMusicFollowTheSettings) {
  Tap(*app, CentreOf(*Screen().settingBtn));
  Frames(*app, 25);
  SettingPopup* settings = Current<SettingPopup>();
  ASSERT_NE(nullptr, settings);
  SettingElementUI& ui = settings->settingUI;
  const bool sound = main->User().uData.hasSound;
  Tap(*app, CentreOf(*ui.btnChangeSound2));
  EXPECT_EQ(!sound, main->User().uData.hasSound);
  EXPECT_EQ(!sound, main->Context().audio.SoundOn());
  // The board's own effects (a tile's select, a match) follow the setting too.
  EXPECT_EQ(!sound, main->Game().assetHolder->effects.enabled);
  EXPECT_EQ(sound ? "Sound Off" : "Sound On", ui.soundtxt->text);

  const auto names = SettingElementUI::MusicChoices();
  main->User().uData.bgmName = names.front();
  ui.Show();
  Tap(*app, CentreOf(*ui.nextMusicBtn));
  EXPECT_EQ(names[1], main->User().uData.bgmName);
  EXPECT_EQ(SettingElementUI::GetBgmName(names[1]), ui.bgmCurrentIdxTxt->text);
  Tap(*app, CentreOf(*ui.previousMusicbtn));
  Tap(*app, CentreOf(*ui.previousMusicbtn));  // round to the end: no music
  EXPECT_EQ("None", main->User().uData.bgmName);
  EXPECT_EQ("", main->Context().audio.CurrentMusic());
}

TEST(PackSelectionRules, PackStarsOverThreePerLevel) {
  EXPECT_EQ("41/90", PackSelectionScreen::StarCaption(41, 30));
  EXPECT_EQ("0/0", PackSelectionScreen::StarCaption(0, 0));
}

TEST_F(Navigation, TheLevelBrowserCountsStarsGoesBackAndPlaysTheChosenLevel) {
  // Home: the level list of the current pack.
  PackSelectionScreen* browser = HomeAfterWin(3);
  ASSERT_NE(nullptr, browser);
  EXPECT_TRUE(browser->ActiveSelf());
  EXPECT_FALSE(browser->ShowsPackList());
  EXPECT_EQ("Levels", browser->txtChapters->text);
  EXPECT_EQ("3", browser->txtTotalStarts->text);
  EXPECT_EQ(GameConfig::Asset().GetTotalMapInPack(1), browser->mapRect->ItemCount());

  // Back: the pack list, built now, with every pack's stars.
  browser->backClick();
  Frames(*app, 40);
  EXPECT_TRUE(browser->ShowsPackList());
  EXPECT_EQ("Packs", browser->txtChapters->text);
  EXPECT_EQ("3", browser->txtTotalStarts->text);
  EXPECT_EQ(GameConfig::Asset().GetTotalPack(), browser->scrollRect->ItemCount());
  auto* first = dynamic_cast<PackElementUI*>(browser->scrollRect->CellOf(0));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(PackSelectionScreen::StarCaption(3, GameConfig::Asset().GetTotalMapInPack(1)),
            first->starTxt->text);

  // Into pack 1 again and its level 2.
  Tap(*app, CentreOf(*first));
  Frames(*app, 60);
  ASSERT_FALSE(browser->ShowsPackList());
  UIElement* level2 = browser->mapRect->CellOf(1);
  ASSERT_NE(nullptr, level2);
  Tap(*app, CentreOf(*level2));
  WaitForPlay();
  EXPECT_EQ(2, Screen().mapId);
  Frames(*app, 40);
  EXPECT_FALSE(browser->ActiveSelf());
}

TEST_F(Navigation, LeavingTheBrowserFromTheMenuResumesTheLevel) {
  main->ToLevelList();
  Frames(*app, 40);
  auto* browser = main->UI().Find<PackSelectionScreen>();
  ASSERT_NE(nullptr, browser);
  EXPECT_TRUE(browser->ShowsPackList());
  EXPECT_FALSE(main->Game().IsPlaying());
  testing::PressKey(*app, SDLK_ESCAPE);  // the pack list is the first view: back leaves
  Frames(*app, 40);
  EXPECT_TRUE(main->Game().IsPlaying());
  EXPECT_EQ(1, Screen().mapId);
}

TEST(Blur, HalvesPerLevelAndStopsBelowFourPixelsHigh) {
  using Sizes = std::vector<std::pair<int, int>>;
  EXPECT_EQ((Sizes{{270, 480}}), PostprocessingBlur::LevelSizes(540, 960, 1));
  EXPECT_EQ((Sizes{{270, 480}, {135, 240}, {67, 120}}), PostprocessingBlur::LevelSizes(540, 960, 3));
  EXPECT_EQ((Sizes{{20, 3}}), PostprocessingBlur::LevelSizes(41, 7, 4));  // 3 high: no further level
  EXPECT_EQ((Sizes{{20, 4}, {10, 2}}), PostprocessingBlur::LevelSizes(41, 9, 4));
  EXPECT_TRUE(PostprocessingBlur::LevelSizes(1, 1, 2).empty());
}

TEST_F(Navigation, HowToPlayTurnsItsPagesAndResumesTheLevel) {
  Tap(*app, CentreOf(*Screen().gameBtn));
  Frames(*app, 25);
  NewGamePopup* menu = Current<NewGamePopup>();
  ASSERT_NE(nullptr, menu);
  Tap(*app, CentreOf(*menu->btnHowtoplay));
  Frames(*app, 25);
  HowToPlayScreen* help = Current<HowToPlayScreen>();
  ASSERT_NE(nullptr, help);
  EXPECT_EQ(5, help->scrollsnap->PageCount());  // the shipped pages
  Tap(*app, CentreOf(*help->dots[3]));
  Frames(*app, 30);
  EXPECT_EQ(3, help->scrollsnap->CurrentPage());
  EXPECT_FALSE(main->Game().IsPlaying());
  testing::PressKey(*app, SDLK_ESCAPE);
  Frames(*app, 15);
  EXPECT_TRUE(main->Game().IsPlaying());
}

// Home from a result opens the browser; leaving it goes on to the next level, not back to the
// finished board.
TEST_F(Navigation, LeavingTheBrowserAfterAWinPlaysTheNextLevel) {
  PackSelectionScreen* browser = HomeAfterWin(2);
  ASSERT_NE(nullptr, browser);
  browser->backClick();  // to the packs
  Frames(*app, 40);
  browser->backClick();  // out
  WaitForPlay();
  EXPECT_EQ(2, Screen().mapId);
}

}  // namespace
}  // namespace Mahjong
