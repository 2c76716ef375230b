#pragma once
// The application controller: start-up (settings, progress, the screen framework, the game), the
// first level on the level played last, and the routing between the gameplay screen and its popups.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/PlayInfo.h"
#include "data/UserData.h"

namespace Mahjong {

class Application;
class AutoPlayer;
class BaseUIMain;
class DailyScreen;
struct CalendarDate;
class GameManager;
class GamePlayScreen;
class LandingScreen;

class MainManager {
 public:
  struct Options {
    std::filesystem::path playFile;  // --play: this level file instead of the level played last
    bool autoplay = false;           // --autoplay: the smart player taps each move
    bool developer = false;          // --dev: the hidden developer control shows
    std::string open;                // --open: a screen shown once the first level is on its way
    // Called once with the autoplay report line ("level: won in ...").
    std::function<void(const std::string&)> onReport;
  };

  MainManager(Application& app, Options options);
  ~MainManager();
  MainManager(const MainManager&) = delete;
  MainManager& operator=(const MainManager&) = delete;

  static MainManager* Instance() { return instance; }

  // Loads the settings and the progress, builds the framework and the game, opens the first level.
  void Start();

  // ---- Routing
  void PlayGame(int packId, int mapId, bool isDaily, std::int64_t dayliDay, bool isFirstGame);
  void NextGame();
  // The game menu's new game: the next level, or during a daily level the next daily day.
  void NewGame();
  static std::int64_t NextDailyTicks(std::int64_t lastDailyPlay, std::int64_t now);
  void ReplayGame();
  void ResumeGame();
  void PauseGame(ResultInfo result);
  void ShowResult(ResultInfo result);
  void ShowGameBtn();
  void ShowDaily();
  void OnHomeDailyWin();
  void PlayDaily(int dailyDeal, const CalendarDate& date);
  // The tile set `step` away from the current one; the reward set before the gift is returned without
  // being applied.
  int ChangeSkin(int step);
  // What ChangeSkin picks: the next index, and whether it may be applied.
  struct SkinStep {
    int next;
    bool applied;
  };
  static SkinStep NextSkin(int step, int current, int total, int reward, bool gotGift);
  // The daily screen, made and set up on first use (a win is recorded through it).
  DailyScreen& Daily();
  // The screens --open knows.
  static bool CanOpen(const std::string& className);
  void ShowQuitPopup();
  void ShowCheat();
  void OnQuitYes();
  // Saves the settings and the game in progress (background and quit).
  void OnAppQuit();
  // After the stored files were wiped: nothing is written again on the way out.
  void ForgetSaving() { saving = false; }

  BaseUIMain& UI() { return *ui; }
  GameManager& Game() { return *gameManager; }
  GamePlayScreen& Screen() { return *gamePlayScreen; }
  UserData& User() { return userData; }
  bool IsFirstOpen() const { return isFirstOpen; }

  // The daily level of a day: its day of the year modulo 90, plus 1.
  static int DailyMapId(std::int64_t ticks);

 private:
  void StartAutoplay();

  static inline MainManager* instance = nullptr;
  Application& app;
  Options options;
  UserData userData;
  std::unique_ptr<BaseUIMain> ui;
  std::unique_ptr<GameManager> gameManager;
  std::unique_ptr<AutoPlayer> autoPlayer;
  GamePlayScreen* gamePlayScreen = nullptr;
  LandingScreen* landing = nullptr;
  bool isFirstOpen = false;
  bool resultShown = false;
  bool saving = true;
  std::uint64_t pauseHandle = 0, quitHandle = 0;
};

}  // namespace Mahjong
