#include "app/MainManager.h"

#include <spdlog/spdlog.h>

#include "app/BaseUIMain.h"
#include "app/BestTimes.h"
#include "app/CheatingPopup.h"
#include "app/CommonPopup.h"
#include "app/DailyScreen.h"
#include "app/GamePlayScreen.h"
#include "app/LandingScreen.h"
#include "app/UISounds.h"
#include "board/Config.h"
#include "data/DataUtils.h"
#include "data/Database.h"
#include "data/GameConfig.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/core/Tween.h"
#include "engine/ui/UICanvas.h"
#include "game/AutoPlayer.h"
#include "game/GameManager.h"
#include "services/AdsManager.h"
#include "services/RemoteConfigManager.h"

namespace Mahjong {

namespace {
constexpr std::string_view FirstOpenKey = "isFirstOpenKey";
// How long the end of an autoplayed level stays on screen before the program quits.
constexpr float AutoplayEndSeconds = 1.5f;
// The daily screen fades away before the chosen day starts.
constexpr float DailyStartDelay = 0.38f;

std::shared_ptr<ComonPopupParam> Message(std::string title, std::string content, std::string yes,
                                         std::function<void()> onYes, std::string no = {},
                                         std::function<void()> onNo = nullptr,
                                         std::function<void()> onClose = nullptr) {
  return std::make_shared<ComonPopupParam>(std::move(title), std::move(content), std::move(yes),
                                           std::move(no), std::move(onYes), std::move(onNo), nullptr, true,
                                           std::move(onClose));
}

std::string Stars(int count) {
  return std::to_string(count) + (count == 1 ? " star" : " stars");
}
}  // namespace

MainManager::MainManager(Application& application, Options opts)
    : app(application), options(std::move(opts)) {
  instance = this;
}

MainManager::~MainManager() {
  app.onPause.Remove(pauseHandle);
  app.onQuit.Remove(quitHandle);
  autoPlayer.reset();
  if (instance == this) instance = nullptr;
}

void MainManager::Start() {
  app.SetTargetFrameRate(60);
  Tweens::SetCapacity(500, 125);
  userData.Load();
  isFirstOpen = Preferences::GetInt(FirstOpenKey) == 0;
  ++userData.uData.openGameCount;
  Database::Init();

  ui = std::make_unique<BaseUIMain>(app.Canvas().Root());
  ui->Init();
  // Over everything until the first level is on its way.
  landing = &app.Canvas().Root().Add<LandingScreen>();
  gameManager = std::make_unique<GameManager>(&userData);
  gameManager->Init();
  gamePlayScreen = &ui->Load<GamePlayScreen>();
  gamePlayScreen->SetGame(*gameManager, userData);
  // The remote configuration's delays, read when they are needed (a fetch may still change them).
  gameManager->autoHintDelay = [] { return float(RemoteConfigManager::auto_hint_time); };
  gamePlayScreen->showBannerDuration = [] { return float(RemoteConfigManager::show_banner_duration); };
  if (AdsManager::Instance()) {
    gamePlayScreen->showBannerAd = [] {
      if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
    };
    gamePlayScreen->hideBannerAd = [] {
      if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
    };
    gamePlayScreen->bannerHeightOf = [] {
      AdsManager* ads = AdsManager::Instance();
      return ads ? ads->BannerHeight() : 0.f;
    };
  }
  gamePlayScreen->Init();
  gamePlayScreen->cheat->SetActive(options.developer);
  spdlog::info("main start is first pen {}", isFirstOpen ? "True" : "False");

  pauseHandle = app.onPause.Add([this](bool paused) {
    if (paused) OnAppQuit();
  });
  quitHandle = app.onQuit.Add([this] { OnAppQuit(); });

  // The settings as stored: sound and tile set.
  UISounds::SetEnabled(userData.uData.hasSound);
  const int skin =
      std::clamp(userData.uData.currentSkin, 0, std::max(0, GameConfig::Asset().totalTileset - 1));
  gameManager->UpdateSkin(skin);
  Preferences::SetInt(FirstOpenKey, 1);

  uData& user = userData.uData;
  if (options.playFile.empty()) Database::LoadMapDataOfPack(user.currentPackPlaying);
  PlayGame(user.currentPackPlaying, user.currentMapPlaying, options.playFile.empty() && user.isDaily,
           user.LastDailyPlay(), true);
  landing->Hide();
  if (options.open == DailyScreen::ClassName) ShowDaily();
  if (options.autoplay) StartAutoplay();
}

bool MainManager::CanOpen(const std::string& className) {
  return className == DailyScreen::ClassName;
}

int MainManager::DailyMapId(std::int64_t ticks) {
  return Calendar::DayOfYear(Calendar::DateOf(ticks)) % 90 + 1;
}

void MainManager::PlayGame(int packId, int mapId, bool isDaily, std::int64_t dayliDay, bool isFirstGame) {
  uData& user = userData.uData;
  user.isDaily = isDaily;
  int dailyMapID = 1;
  if (isDaily) {
    user.LastDailyPlay(dayliDay);
    dailyMapID = DailyMapId(dayliDay);
  }
  resultShown = false;
  auto param = std::make_shared<GamePlayScreenParam>(
      packId, mapId, isDaily, dailyMapID, [this](ResultInfo r) { PauseGame(r); },
      [this](ResultInfo r) { ShowResult(r); }, [this] { ShowCheat(); }, [this] { ShowGameBtn(); },
      [this] { ShowDaily(); }, isFirstGame, [this] { ShowQuitPopup(); });
  param->levelFile = options.playFile;
  ui->Show<GamePlayScreen>(std::shared_ptr<const BaseScreenParam>(param));
}

void MainManager::NextGame() {
  uData& user = userData.uData;
  if (!options.playFile.empty()) return ReplayGame();
  if (user.isDaily) {
    spdlog::error("Play Next map daily here");
    return;
  }
  int p = user.currentPackPlaying, m = user.currentMapPlaying + 1;
  if (GameConfig::Asset().GetTotalMapInPack(p) < m) {
    ++p;
    m = 1;
  }
  if (GameConfig::Asset().GetTotalPack() < p) {
    p = user.currentPackPlaying;
    m = user.currentMapPlaying;
  }
  PlayGame(p, m, false, user.LastDailyPlay(), false);
}

void MainManager::ReplayGame() {
  uData& user = userData.uData;
  PlayGame(user.currentPackPlaying, user.currentMapPlaying, user.isDaily, user.LastDailyPlay(), false);
}

void MainManager::ResumeGame() {
  ui->Show<GamePlayScreen>(std::make_shared<const GamePlayScreenParam>());
}

void MainManager::PauseGame(ResultInfo) {
  ui->Show<CommonPopup>(Message(
      "Paused", "The clock stands still until you go on.", "RESUME", [this] { ResumeGame(); }, {}, nullptr,
      [this] { ResumeGame(); }));
}

void MainManager::ShowResult(ResultInfo result) {
  if (resultShown) return;  // one result per level
  resultShown = true;
  spdlog::info("level won: {}-{} with {}, {:.0f} s left", result.packId, result.mapId, Stars(result.star),
               result.timeplay);
  if (options.playFile.empty() && !result.isDaily)
    Database::SaveMapData(result.packId, result.mapId, result.star);
  if (options.playFile.empty() && result.isDaily) Daily().FinishDaily(userData.uData.LastDailyPlay());
  userData.Save();
  const std::string content =
      Stars(result.star) + ", " + PlayInfoPanelUI::FormatTime(result.timeplay) + " left on the clock.";
  if (options.playFile.empty() && result.isDaily) {
    const BestTimes::Outcome best = BestTimes::Save(result);
    const std::string withBest =
        content + (best.isNew ? " A new best!" : " Best: " + PlayInfoPanelUI::FormatTime(best.best) + ".");
    ui->Show<CommonPopup>(Message(
        "Daily complete", withBest, "CALENDAR", [this] { OnHomeDailyWin(); }, "REPLAY",
        [this] { ReplayGame(); }, [this] { OnHomeDailyWin(); }));
    return;
  }
  ui->Show<CommonPopup>(Message(
      "Level complete", content, "NEXT", [this] { NextGame(); }, "REPLAY", [this] { ReplayGame(); },
      [this] { NextGame(); }));
}

void MainManager::ShowGameBtn() {
  ui->Show<CommonPopup>(Message(
      "Game menu", "Start this level again, or go on to the next one.", "NEXT", [this] { NewGame(); },
      "REPLAY", [this] { ReplayGame(); }, [this] { ResumeGame(); }));
}

void MainManager::NewGame() {
  if (!userData.uData.isDaily || !options.playFile.empty()) return NextGame();
  uData& user = userData.uData;
  PlayGame(user.currentPackPlaying, user.currentMapPlaying, true,
           NextDailyTicks(user.LastDailyPlay(), uData::localNow()), false);
}

std::int64_t MainManager::NextDailyTicks(std::int64_t lastDailyPlay, std::int64_t now) {
  // The day after the one played, but never a moment that has not come yet.
  const std::int64_t next = lastDailyPlay + Calendar::TicksPerDay;
  return next > now ? now : next;
}

DailyScreen& MainManager::Daily() {
  DailyScreen& screen = ui->Load<DailyScreen>();
  if (!screen.isInit) {
    screen.userdata = &userData;
    screen.Init();
  }
  return screen;
}

void MainManager::ShowDaily() {
  gameManager->Pause();
  DailyScreen& screen = Daily();
  ui->Show<DailyScreen>(std::make_shared<const DailyScreenParam>(
      [this](int day, const CalendarDate& date) { PlayDaily(day, date); }, [this] { ResumeGame(); }, false));
  // A level still being set up starts play when it is ready: under the calendar it waits instead.
  if (gameManager->IsSettingUp())
    app.Routines().Start([](MainManager& self, DailyScreen& daily) -> Routine {
      co_await WaitUntil{[&self] { return !self.gameManager->IsSettingUp(); }};
      if (daily.ActiveSelf() && daily.canvasGroup->interactable) self.gameManager->Pause();
    }(*this, screen));
}

void MainManager::OnHomeDailyWin() {
  Daily();
  ui->Show<DailyScreen>(std::make_shared<const DailyScreenParam>(
      [this](int day, const CalendarDate& date) { PlayDaily(day, date); }, [this] { ResumeGame(); }, true));
}

void MainManager::PlayDaily(int, const CalendarDate& date) {
  const std::int64_t ticks = Calendar::TicksOf(date);
  // A day whose level is missing or damaged stays on the calendar, the game in progress untouched.
  const int level = DailyMapId(ticks);
  try {
    const MapData map = DataUtils::LoadDaily(level);
    DataUtils::LoadStarDailyFromCSV(level, int(map.tiles.size()));
  } catch (const std::exception& e) {
    spdlog::error("daily level {}: {}", level, e.what());
    ui->Show<CommonPopup>(Message(
        "Daily challenge", "The level of this day cannot be opened. Choose another day.", "OK", [] {}));
    return;
  }
  ui->Hide<DailyScreen>();
  app.Routines().Delay(DailyStartDelay, [this, ticks] { PlayGame(0, 0, true, ticks, false); });
}

MainManager::SkinStep MainManager::NextSkin(int step, int current, int total, int reward, bool gotGift) {
  if (total <= 0) return {current, false};
  const int next = ((step + current) % total + total) % total;
  return {next, gotGift || next != reward};
}

int MainManager::ChangeSkin(int step) {
  const GameConfig& config = GameConfig::Asset();
  const SkinStep pick = NextSkin(step, userData.uData.currentSkin, config.totalTileset, config.themereward,
                                 Preferences::GetInt(Tarvesh::GiftKey) != 0);
  if (!pick.applied) return pick.next;  // shown locked; the applied set stays
  userData.uData.currentSkin = pick.next;
  gameManager->UpdateSkin(pick.next);
  return pick.next;
}

void MainManager::ShowQuitPopup() {
  if (ui->HasPopupShowed()) return;
  gameManager->Pause();
  ui->Show<CommonPopup>(Message(
      "Quit", "Leave the game? Your game in progress is kept.", "YES", [this] { OnQuitYes(); }, "NO",
      [this] { ResumeGame(); }, [this] { ResumeGame(); }));
}

void MainManager::ShowCheat() {
  gameManager->Pause();
  auto param = std::make_shared<CheatPopupParam>([this](int stars) {
    PlayInfo& info = gameManager->GetPlayInfo();
    ShowResult(ResultInfo(gamePlayScreen->packId, gamePlayScreen->mapId, gamePlayScreen->isDaily, stars, true,
                          info.currentScore, userData.uData.LastDailyPlay()));
  });
  CheatingPopup& popup = ui->Load<CheatingPopup>();
  popup.onWiped = [this] {
    userData.uData.Reset();
    saving = false;
  };
  ui->Show<CheatingPopup>(std::shared_ptr<const BasePopupParam>(param));
}

void MainManager::OnQuitYes() {
  ResumeGame();
  // The quit notification saves the settings and the game.
  app.Routines().Delay(0, [this] { app.Quit(); });
}

void MainManager::OnAppQuit() {
  if (!saving) return;
  try {
    userData.Save();
  } catch (const std::exception& e) {
    spdlog::error("saving the settings failed: {}", e.what());
  }
  // A designer's level file is never saved over the player's game in progress.
  if (options.playFile.empty() && gameManager) gameManager->OnAppQuit();
}

void MainManager::StartAutoplay() {
  autoPlayer = std::make_unique<AutoPlayer>(*gameManager);
  autoPlayer->onFinished = [this](const std::string& line) {
    if (options.onReport) options.onReport(line);
    const bool won = line.rfind("level: won", 0) == 0;
    // The end stays on screen a moment: the result for a win, the stuck board otherwise.
    app.Routines().Start([](MainManager& self, bool waitForResult) -> Routine {
      if (waitForResult) co_await WaitUntil{[&self] { return self.resultShown; }};
      co_await WaitSeconds{AutoplayEndSeconds};
      self.app.Quit();
    }(*this, won));
  };
}

}  // namespace Mahjong
