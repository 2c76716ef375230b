#pragma once
// The application's root: it builds the pieces once (the screen framework, the game, its screen, the
// services' hooks) and hands them to the flows that run the game: start-up (StartupFlow), the level
// flow (LevelFlow) and the daily flow (DailyFlow). What is left here is routing between the menus and
// popups of the running level, the saves, and the automatic player. The operations the rules name stay
// here as forwarders to the flow that owns them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppParts.h"
#include "app/DailyFlow.h"
#include "app/LevelFlow.h"
#include "app/StartupFlow.h"
#include "data/PlayInfo.h"

namespace Mahjong {

class AutoPlayer;
struct GameConfig;

class MainManager {
 public:
  using Options = AppOptions;

  // What --open takes.
  static std::vector<std::string> OpenableNames();

  MainManager(Application& app, Options options);
  ~MainManager();
  MainManager(const MainManager&) = delete;
  MainManager& operator=(const MainManager&) = delete;

  // Loads the settings and the progress, builds the framework and the game, opens the first level.
  void Start();

  // ---- Routing of the running level's menus and popups
  void PauseGame(ResultInfo) { ShowSettings(); }
  void ShowGameBtn();
  void ShowHowToPlay();
  // The game menu's new game: the next level, or during a daily level the next daily day.
  void NewGame();
  // The tile set `step` away from the current one; the reward set before the gift is returned without
  // being applied.
  int ChangeSkin(int step);
  // What ChangeSkin picks: the next index, and whether it may be applied.
  struct SkinStep {
    int next;
    bool applied;
  };
  static SkinStep NextSkin(int step, int current, int total, int reward, bool gotGift);
  void ShowNoInternet();
  void ShowQuitPopup();
  // The board can no longer be won: retry the level, undo the last move, or go to the level browser.
  void ShowNoMoreMoves();
  // Shows a screen or popup by class name (--open); false for a name it does not know.
  bool Open(const std::string& className);
  void ShowCheat();
  void OnQuitYes();

  // ---- Saves
  // Tells the player that the disk refuses the saves, with a retry; the game goes on either way.
  void ShowSaveTrouble();
  // Writes again everything the disk refused; true when all of it is saved now.
  bool RetrySaves();
  // Saves the settings and the game in progress (background and quit).
  void OnAppQuit();
  // After the stored files were wiped: nothing is written again on the way out.
  void ForgetSaving() { parts.saving = false; }

  // ---- The flows' operations under the names the rules give them
  // fresh: start the level afresh even when its place holds a game in progress (else it resumes).
  void PlayGame(int packId, int mapId, bool isDaily, std::int64_t dayliDay, bool isFirstGame,
                bool fresh = false) {
    level.Play({.packId = packId,
                .mapId = mapId,
                .isDaily = isDaily,
                .dailyDay = dayliDay,
                .isFirstGame = isFirstGame,
                .fresh = fresh});
  }
  void PickLevel(int packId, int mapId, std::int64_t day, std::function<void()> onClose) {
    level.PickLevel(packId, mapId, day, std::move(onClose));
  }
  void NextGame() { level.NextGame(); }
  void ReplayGame() { level.ReplayGame(); }
  void ReplayNow() { level.ReplayNow(); }
  void ResumeGame() { level.ResumeGame(); }
  void ShowResult(ResultInfo result) { level.ShowResult(result); }
  void CalculateStar(int star) { level.CalculateStar(star); }
  void ShowWinningPopup(ResultInfo result) { level.ShowWinningPopup(result); }
  void ToLevelList() { level.ToLevelList(); }
  void ToHome(std::function<void()> onClose) { level.ToHome(std::move(onClose)); }
  void ShowPackSelection(int packId, std::function<void()> onClose) {
    level.ShowPackSelection(packId, std::move(onClose));
  }
  void ShowDaily() { daily.ShowDaily(); }
  void OnHomeDailyWin() { daily.OnHomeDailyWin(); }
  void OnUnlockClick() { ShowDaily(); }
  void PlayDaily(int dayOfYear, const CalendarDate& date) { daily.PlayDaily(dayOfYear, date); }
  DailyScreen& Daily() { return daily.Screen(); }
  void UpdateSettings() { startup.UpdateSettings(); }
  static std::int64_t NextDailyTicks(std::int64_t lastDailyPlay, std::int64_t now) {
    return DailyFlow::NextDailyTicks(lastDailyPlay, now);
  }
  static int DailyMapId(std::int64_t ticks) { return DailyFlow::LevelOf(ticks); }
  static std::pair<int, int> NextLevelOf(int pack, int map, const GameConfig& config) {
    return LevelFlow::NextLevelOf(pack, map, config);
  }

  AppContext& Context() { return parts.context; }
  BaseUIMain& UI() { return *parts.ui; }
  GameManager& Game() { return *parts.gameManager; }
  GamePlayScreen& Screen() { return *parts.screen; }
  UserData& User() { return parts.userData; }
  Database& Progress() { return parts.progress; }
  bool IsFirstOpen() const { return startup.IsFirstOpen(); }
  bool DoneUpdateSetting() const { return startup.DoneUpdateSetting(); }

 private:
  // The composition: the framework, the game and its screen, wired to the services.
  void Build();
  // Start-up done: the level played last opens (and --autoplay, --open).
  void OnReady();
  void StartAutoplay();
  // The settings popup over the paused level.
  void ShowSettings();

  AppParts parts;
  LevelFlow level;
  DailyFlow daily;
  StartupFlow startup;
  std::unique_ptr<AutoPlayer> autoPlayer;
  int autoplayedLevels = 0;
};

}  // namespace Mahjong
