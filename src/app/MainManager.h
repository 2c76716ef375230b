#pragma once
// The application controller: start-up (settings, progress, the screen framework, the game), the
// first level on the level played last, and the routing between the gameplay screen and its popups.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
class PostprocessingBlur;
class ReviewService;
struct GameConfig;

class MainManager {
 public:
  struct Options {
    std::filesystem::path playFile;  // --play: this level file instead of the level played last
    bool autoplay = false;           // --autoplay: the smart player taps each move
    int autoplayLevels = 1;          // --autoplay-levels: that many levels in a row, then quit
    bool developer = false;          // --dev: the hidden developer control shows
    // Called once with the autoplay report line ("level: won in ...").
    std::function<void(const std::string&)> onReport;
    // --open: this screen or popup is shown over the first level (one of OpenableNames()).
    std::string open;
    // The platform's rating card (none: no rating prompt).
    ReviewService* review = nullptr;
  };

  // What --open takes.
  static std::vector<std::string> OpenableNames();

  MainManager(Application& app, Options options);
  ~MainManager();
  MainManager(const MainManager&) = delete;
  MainManager& operator=(const MainManager&) = delete;

  static MainManager* Instance() { return instance; }

  // Loads the settings and the progress, builds the framework and the game, opens the first level.
  void Start();

  // ---- Routing
  // fresh: start the level afresh even when its place holds a game in progress (else it resumes).
  void PlayGame(int packId, int mapId, bool isDaily, std::int64_t dayliDay, bool isFirstGame,
                bool fresh = false);
  // A level chosen in the level browser: asked about first when it would throw away the pack level in
  // progress (continue or restart it, or leave it for another level).
  void PickLevel(int packId, int mapId, std::int64_t day, std::function<void()> onClose);
  // Tells the player that the disk refuses the saves, with a retry; the game goes on either way.
  void ShowSaveTrouble();
  // Writes again everything the disk refused; true when all of it is saved now.
  bool RetrySaves();
  void NextGame();
  // The game menu's new game: the next level, or during a daily level the next daily day.
  void NewGame();
  static std::int64_t NextDailyTicks(std::int64_t lastDailyPlay, std::int64_t now);
  // Asks first when a game in progress would be thrown away.
  void ReplayGame();
  // The same level again, afresh, without asking.
  void ReplayNow();
  void ResumeGame();
  void PauseGame(ResultInfo result);
  void ShowResult(ResultInfo result);
  void CalculateStar(int star);
  void ShowWinningPopup(ResultInfo result);
  void ShowGameBtn();
  void ShowHowToPlay();
  void ToLevelList();
  void ToHome(std::function<void()> onClose);
  void ShowPackSelection(int packId, std::function<void()> onClose);
  void ShowDaily();
  void OnHomeDailyWin();
  void OnUnlockClick() { ShowDaily(); }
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
  void UpdateSettings();
  void ShowNoInternet();
  void ShowQuitPopup();
  // The board can no longer be won: retry the level, undo the last move, or go to the level browser.
  void ShowNoMoreMoves();
  // Shows a screen or popup by class name (--open); false for a name it does not know.
  bool Open(const std::string& className);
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

  // The daily level of the day of a tick count (DataUtils::DailyMapId of its day of the year).
  static int DailyMapId(std::int64_t ticks);
  // The level after (pack, map): the next in the pack, else level 1 of the next pack; after the last
  // level of the last pack, that level again.
  static std::pair<int, int> NextLevelOf(int pack, int map, const GameConfig& config);
  bool DoneUpdateSetting() const { return doneUpdateSetting; }

 private:
  void StartAutoplay();
  // The remote values a first run takes over.
  void ApplyRemoteValues();
  // Settings applied, first run completed: the first level opens.
  void FinishStart();
  void OpenFirstLevel();
  // An advertising opportunity between levels; `then` runs once, after the advertisement if one shows.
  void Interstitial(int pack, int map, std::function<void()> then);
  // Out-of-range settings (a pack that shrank, an unknown tile set) fall back to the nearest valid ones.
  void ClampSettings();
  // Whether the running level would be thrown away by starting another one in its place.
  bool RunningGameAtStake() const;
  // Asks before throwing the running game away: `then` runs at once when there is nothing to lose.
  void ConfirmDiscard(const std::string& title, const std::string& question, std::function<void()> then);
  void SaveSettings();

  static inline MainManager* instance = nullptr;
  Application& app;
  Options options;
  UserData userData;
  std::unique_ptr<BaseUIMain> ui;
  std::unique_ptr<GameManager> gameManager;
  std::unique_ptr<AutoPlayer> autoPlayer;
  std::unique_ptr<PostprocessingBlur> blur;
  std::uint64_t blurUpdate = 0, resizeHandle = 0;
  bool blurOn = false;
  GamePlayScreen* gamePlayScreen = nullptr;
  LandingScreen* landing = nullptr;
  bool isFirstOpen = false;
  bool resultShown = false;
  int autoplayedLevels = 0;
  bool saving = true;
  bool doneUpdateSetting = false;
  bool dailyFromWin = false;
  std::uint64_t pauseHandle = 0, quitHandle = 0, healthUpdate = 0;
  std::uint64_t toldSpell = 0;
};

}  // namespace Mahjong
