#pragma once
// The screen of the running level: loads the level (fresh, resumed or the next after a finished
// save), sets up the HUD and hands everything to the game manager; the help panel and the banner take
// turns at the bottom; the first-run tutorial; the result when the level is won.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseScreen.h"
#include "app/GoalPanelUI.h"
#include "app/HelpPanelUI.h"
#include "app/PlayInfoPanelUI.h"
#include "data/MapData.h"
#include "data/PlayInfo.h"
#include "data/StarInfo.h"
#include "game/SavedGame.h"

namespace Mahjong {

class GameManager;
class UserData;

// A shipped level with its star lines, as read from the resources.
struct ShippedLevel {
  int dailyMapID = 0;  // the daily level's number, 0 for a pack level
  MapData map;
  StarInfo stars;
};

// What a level's screen is opened with, by name: GamePlayScreenParam({.packId = 1, .mapId = 4, ...}).
struct GamePlayLevel {
  int packId = 0;
  int mapId = 0;
  bool isDaily = false;
  int dailyMapID = 1;
  bool isFirstGame = false;
  // Start the level afresh even when its place holds a game in progress (replay, restart).
  bool freshStart = false;
  // A level file played for designers (--play): loaded from here, never resumed or recorded.
  std::filesystem::path levelFile{};
  // The daily level as its flow already read it to check the day (not read a second time).
  std::shared_ptr<const ShippedLevel> daily{};
  std::function<void(ResultInfo)> onPause{};   // the settings button
  std::function<void(ResultInfo)> onResult{};  // the level won
  std::function<void()> onGammeButton{};       // the game menu button
  std::function<void()> onDailyButton{};       // the help panel's daily button
  std::function<void()> onCheat{};             // the developer control
  std::function<void()> OnBackKey{};           // the device's back key
  // The remote configuration's "show_banner_duration": seconds of help panel before the banner.
  float showBannerDuration = 10;
};

struct GamePlayScreenParam : BaseScreenParam, GamePlayLevel {
  // Resumes the level on screen without loading (the pause menu closed).
  GamePlayScreenParam() : isResuming(true) {}
  explicit GamePlayScreenParam(GamePlayLevel level) : GamePlayLevel(std::move(level)) {}
  const bool isResuming = false;
};

class GamePlayScreen : public BaseScreen {
 public:
  static constexpr const char* ClassName = "GamePlayScreen";
  // The banner's strip when nothing else says; the help panel slides this far below the screen.
  static constexpr float DefaultBannerHeight = 150, HelpHidePosY = -300;
  // Where the goal's card sits, canvas units above the bottom (over the help panel).
  static constexpr float GoalCardBottom = 268;
  // How far the goal's row reaches up into the play-info panel's empty bottom.
  static constexpr float GoalRowOverlap = 10;
  // How far the tutorial's hand reaches above its box.
  static constexpr float TutorialHandRise = 90;
  // The tutorial's box in the left column of a landscape screen: its top under the goal's row, its height.
  static constexpr float LandscapeTutorialTop = 640, LandscapeTutorialHeight = 240;
  static constexpr std::string_view TutorialKey = "ShowTutorial";
  // A help button that cannot act now shows at this opacity.
  static constexpr float DisabledAlpha = 0.45f;

  explicit GamePlayScreen(AppContext& context);
  ~GamePlayScreen() override;

  // Before the panels that listen to it, so it outlives them.
  std::unique_ptr<PlayInfo> playInfo;

  // ---- Scene
  UIButton* settingBtn = nullptr;
  UIButton* gameBtn = nullptr;
  UIButton* cheat = nullptr;
  std::unique_ptr<PlayInfoPanelUI> playInfoPanel;
  std::unique_ptr<HelpPanelUI> helpPanel;
  std::unique_ptr<GameInfoPanelUI> gameInfoPanel;
  std::unique_ptr<GoalPanelUI> goalPanel;
  UIElement* bannerSlot = nullptr;
  UIElement* header = nullptr;
  UIElement* footer = nullptr;
  GameManager* gameManager = nullptr;
  UserData* userData = nullptr;
  UIElement* tutorial = nullptr;
  // The word shown while a stuck board is re-dealt ("No more moves — shuffling"), and the cost of a help
  // floating off the clock ("-15s").
  UIImage* notice = nullptr;
  UIText* noticeText = nullptr;
  UIText* costFloat = nullptr;
  static constexpr const char* ShufflingNotice = "No more moves \u2014 shuffling";

  // ---- The level shown
  std::optional<StarInfo> starInfo;
  int packId = 0, mapId = 0;
  bool isDaily = false;
  int dailyMapID = 1;
  bool isFirstGame = false;
  bool freshStart = false;
  std::filesystem::path levelFile;
  std::shared_ptr<const ShippedLevel> daily;
  std::function<void(ResultInfo)> onPause, onGameOver;
  std::function<void()> onCheat, onGammeButton, onDailyButton, OnBackKey;
  float ShowBannerDuration = 10;
  // The level's GamePlayLevel::showBannerDuration.
  float showBannerDuration = 10;
  // The banner's height in canvas units (the ads service sets it; 0 hides the strip).
  float bannerHeight = DefaultBannerHeight;
  // The advertising service's banner, shown and hidden with the strip, and its height once shown;
  // empty: the strip alone, DefaultBannerHeight high.
  struct BannerAd {
    std::function<void()> show{}, hide{};
    std::function<float()> height{};
  };
  std::function<void()> showBannerAd, hideBannerAd;
  std::function<float()> bannerHeightOf;

  // Binds the scene: call once the game manager and the user data exist, before Init. The manager
  // outlives the screen.
  void SetGame(GameManager& manager, UserData& user, BannerAd banner);
  // Unhooks from the game before it goes (the screen itself lives on with the window's canvas).
  void ReleaseGame();

  void Init() override;
  void Show(std::shared_ptr<const BaseScreenParam> param) override;
  // The back key is read in MUpdate, while playing; one pressed during a shuffle waits for its end. The
  // goal's counts follow the board every frame.
  void Update(float deltaTime) override;
  void LoadMapData();
  void MUpdate();
  void ShowBanner();
  void HideBanner();
  void ResetBannerDuration();
  void OnScreenTap();
  void DisplayFreeTile();
  void ActivateHintHelp();
  void ActivateUndoHelp();
  void ActivateShuffleHelp();
  void Pause();
  void GameScreen();
  void OnDaily();
  ResultInfo GetResult(bool finished) const;
  void SHowTutorial();
  void HideTutorial();
  bool IsBannerShown() const { return !helpPanel->IsActive(); }
  // The interface laid out for the screen's shape: in portrait the header above the board and the help
  // panel below it; on a screen wider than high the header's content in a column on the left (with the
  // tutorial under it) and the help buttons in a column on the right, the board between them. The
  // framing's bars follow, the tutorial's box counting as footer while it shows (it never covers tiles).
  void Arrange();
  bool IsLandscape() const { return landscape; }
  static constexpr float LeftColumn = 640, RightColumn = 320;
  // The undo button is enabled exactly when there is something to undo.
  void RefreshHelpButtons();

 private:
  void OnGameOverReport(bool win);
  void ShowNotice(const std::string& text);
  void FloatCost(const std::string& text);
  void StartGameNormal();
  // shipped: the level as shipped, whose objectives are the goal (a resumed board has fewer).
  void StartLevel(int pack, int map, MapData level, const StarInfo& stars, bool isResume,
                  const MapData* shipped = nullptr);
  // The header grows by the goal's row on a level with objectives; the board is framed below it.
  void LayoutHeader(bool withGoal);
  void ShowGoalIntro();
  // Where the goal's card goes (its anchored height) for the arrangement and the tutorial shown.
  float GoalCardY() const;
  // Resumes the save of the level asked for when it is that level's; false when it is not (the level
  // then starts as asked).
  bool ResumeSaved(SavedState& saved);
  // The level shown as shipped: the daily one handed over, otherwise read now. Throws when unreadable.
  ShippedLevel Shipped() const;
  // The level after a finished save, as the first start goes on from it.
  void AdvanceFromFinished();
  void LayoutBanner();
  // The desktop keys of the help panel: H hint, U or Ctrl+Z undo, S shuffle.
  void ReadHelpKeys();

  bool backPending = false;  // the back key went down during a shuffle
  // The bars of the framing for the arrangement and the tutorial shown; reframes at once with `reframe`.
  void UpdateBars(bool reframe);

  // Where an element sits in the portrait layout, to come back to it.
  struct Placement {
    UIElement* element;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  };
  std::vector<Placement> portrait;
  UIElement* tutorialBox = nullptr;
  UIElement* helpButtons = nullptr;
  UIElement* playInfoRoot = nullptr;
  bool landscape = false;
  std::uint64_t resolutionHandle = 0;

  std::uint64_t onGameOverHandle = 0, onScreenTapHandle = 0, onCostHandle = 0;
  float baseHeaderHeight = 0;
};

}  // namespace Mahjong
