#include "app/MainManager.h"

#include <spdlog/spdlog.h>

#include "app/AspectHelpers.h"
#include "app/AudioManager.h"
#include "app/BaseUIMain.h"
#include "app/CheatingPopup.h"
#include "app/CommonPopup.h"
#include "app/DailyScreen.h"
#include "app/GamePlayScreen.h"
#include "app/HEventSystem.h"
#include "app/HowToPlayScreen.h"
#include "app/LandingScreen.h"
#include "app/NewGamePopup.h"
#include "app/NoMovesPopup.h"
#include "app/PackSelectionScreen.h"
#include "app/PostprocessingBlur.h"
#include "app/SettingPopup.h"
#include "app/UISounds.h"
#include "app/WinningPopup.h"
#include "board/Config.h"
#include "data/DataUtils.h"
#include "data/Database.h"
#include "data/GameConfig.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/core/SaveHealth.h"
#include "engine/core/Tween.h"
#include "engine/ui/UICanvas.h"
#include "game/AutoPlayer.h"
#include "game/GameManager.h"
#include "game/SavedGame.h"
#include "game/TileSkin.h"
#include "services/AdsManager.h"
#include "services/RemoteConfigManager.h"
#include "services/ReviewService.h"
#include "services/TrackingManager.h"

namespace Mahjong {

namespace {
constexpr std::string_view FirstOpenKey = "isFirstOpenKey";
// How long the end of an autoplayed level stays on screen before the program quits.
constexpr float AutoplayEndSeconds = 1.5f;
// The daily screen fades away before the chosen day starts.
constexpr float DailyStartDelay = 0.38f;
// Levels of the blur behind popups: soft enough to set the popup apart, cheap on the software renderer.
constexpr int BlurIterations = 3;
// Saved daily days older than this are out of the calendar's reach (it goes back three months).
constexpr std::int64_t DailySaveDays = 124;
// The last tick of 9999-12-31, the end of the calendar.
constexpr std::int64_t LastTick = 3'155'378'975'999'999'999;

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
  app.RemoveUpdate(blurUpdate);
  app.onResize.Remove(resizeHandle);
  app.RemoveUpdate(healthUpdate);
  if (blurOn) app.SetPostProcess(nullptr);
  app.onPause.Remove(pauseHandle);
  app.onQuit.Remove(quitHandle);
  autoPlayer.reset();
  if (instance == this) instance = nullptr;
}

void MainManager::Start() {
  app.SetTargetFrameRate(60);
  Tweens::SetCapacity(500, 125);
  userData.Load();
  ClampSettings();
  isFirstOpen = Preferences::GetInt(FirstOpenKey) == 0;
  ++userData.uData.openGameCount;
  Database::Init();
  if (const int old =
          SavedGame::RemoveDailiesBefore(uData::localNow() / Calendar::TicksPerDay - DailySaveDays))
    spdlog::info("removed {} saved daily days the calendar no longer reaches", old);

  ui = std::make_unique<BaseUIMain>(app.Canvas().Root());
  ui->Init();
  // Over everything until the first level is on its way.
  landing = &app.Canvas().Root().Add<LandingScreen>();
  gameManager = std::make_unique<GameManager>(&userData);
  gameManager->savesGame = options.playFile.empty();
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
  gameManager->OnNoMoreMoves.Add([this] { ShowNoMoreMoves(); });
  spdlog::info("main start is first pen {}", isFirstOpen ? "True" : "False");

  pauseHandle = app.onPause.Add([this](bool paused) {
    if (paused) OnAppQuit();
  });
  quitHandle = app.onQuit.Add([this] {
    OnAppQuit();
    // The tracks belong to this application's audio device.
    AudioManager::Instance().Unload();
  });
  WinningPopup::requestReview = [this] {
    if (!options.review) return;
    ReviewService* review = options.review;
    const int plays = userData.uData.playCount;
    app.Routines().Delay(0.1f, [review, plays] {
      review->RequestReviewFlow(plays, [review](bool ok, const ReviewService::ReviewInfo& info) {
        if (ok) review->LaunchReviewFlow(info, [](ReviewAnswer) {});
      });
    });
  };

  // A save the disk refused is told once per spell of failures, over whatever shows.
  healthUpdate = app.AddUpdate([this](float) {
    if (SaveHealth::Troubled() && SaveHealth::Spell() != toldSpell) ShowSaveTrouble();
  });

  // The game goes soft behind a popup.
  blur = std::make_unique<PostprocessingBlur>(app.GetGraphics());
  blur->iterations = BlurIterations;
  // A resized window: the layouts take the new shape at once (the aspect helpers, the gameplay screen's
  // arrangement and framing, the level browser's columns).
  resizeHandle = app.onResize.Add([](Vector2Int) {
    GameObjectUtils::ResetCameraAspect();
    HEventSystem::Instance().OnResolutionChange.Raise();
  });
  blurUpdate = app.AddUpdate([this](float) {
    const bool wanted = ui->HasPopupShowed();
    if (wanted == blurOn) return;
    blurOn = wanted;
    if (wanted) {
      app.SetPostProcess([this](SDL_Texture* world) { blur->Apply(world); });
    } else {
      app.SetPostProcess(nullptr);
      blur->Release();
    }
  });

  // Remote configuration is fetched on the first run only, and only when analytics came up.
  TrackingManager::Init([](bool ok) {
    if (Preferences::GetInt(FirstOpenKey) != 0 || !ok)
      RemoteConfigManager::ReloadOldData();
    else
      RemoteConfigManager::Init();
  });
  app.Routines().Delay(RemoteConfigManager::SafeLockSeconds, [] { RemoteConfigManager::SafeLock(); });

  UISounds::SetEnabled(userData.uData.hasSound);
  if (!isFirstOpen) return FinishStart();
  spdlog::info("start done init tracking");
  const auto settled = [] {
    return TrackingManager::DoneInit && (!TrackingManager::InitOk || RemoteConfigManager::DoneInit);
  };
  if (settled()) return ApplyRemoteValues(), FinishStart();
  app.Routines().Start([](MainManager& self, std::function<bool()> done) -> Routine {
    co_await WaitUntil{done};
    self.ApplyRemoteValues();
    self.FinishStart();
  }(*this, settled));
}

void MainManager::ApplyRemoteValues() {
  spdlog::info("Finish done init tracking");
  if (!TrackingManager::InitOk || !RemoteConfigManager::InitOk) return;
  spdlog::info("finish done init remote");
  uData& user = userData.uData;
  user.currentSkin =
      std::clamp(RemoteConfigManager::TileSetValue, 0, std::max(0, GameConfig::Asset().totalTileset - 1));
  Preferences::SetInt(AdsManager::IntervalKey, RemoteConfigManager::InterAdInterval);
  const auto& names = GameConfig::Asset().bgmNames;
  if (RemoteConfigManager::MusicRawValue >= 0 && RemoteConfigManager::MusicRawValue < int(names.size()))
    user.bgmName = names[size_t(RemoteConfigManager::MusicRawValue)];
}

void MainManager::ClampSettings() {
  uData& user = userData.uData;
  const GameConfig& config = GameConfig::Asset();
  const auto clamp = [](const char* name, int& value, int low, int high) {
    const int fixed = std::clamp(value, low, std::max(low, high));
    if (fixed == value) return;
    spdlog::warn("user settings: {} {} is out of range; using {}", name, value, fixed);
    value = fixed;
  };
  clamp("currentPackPlaying", user.currentPackPlaying, 1, config.GetTotalPack());
  clamp("currentMapPlaying", user.currentMapPlaying, 1, config.GetTotalMapInPack(user.currentPackPlaying));
  clamp("currentSkin", user.currentSkin, 0, config.totalTileset - 1);
  if (user._LastDailyPlay != -1 && (user._LastDailyPlay < 0 || user._LastDailyPlay > LastTick)) {
    spdlog::warn("user settings: _LastDailyPlay {} is not a day; using today", user._LastDailyPlay);
    user._LastDailyPlay = uData::localNow();
  }
}

void MainManager::SaveSettings() {
  try {
    userData.Save();
    SaveHealth::Succeeded("settings");
  } catch (const std::exception& e) {
    if (!SaveHealth::Troubled()) spdlog::error("saving the settings failed: {}", e.what());
    SaveHealth::Failed("settings", e);
  }
}

void MainManager::ShowSaveTrouble() {
  toldSpell = SaveHealth::Spell();
  spdlog::warn("the disk refuses the saves ({}); told the player", SaveHealth::Detail());
  // Play waits under the message; a result or a menu that was showing comes back by itself.
  const bool wasPlaying = gameManager && gameManager->IsPlaying();
  if (wasPlaying) gameManager->Pause();
  const auto goOn = [this, wasPlaying] {
    if (wasPlaying) ResumeGame();
  };
  ui->Show<CommonPopup>(Message(
      "NOT SAVED",
      "Your progress could not be saved: " + SaveHealth::Reason() +
          ". The game goes on and keeps it until it closes.",
      "RETRY",
      [this, goOn] {
        if (RetrySaves()) {
          spdlog::info("saving works again");
          goOn();
        } else {
          ShowSaveTrouble();
        }
      },
      "OK", goOn, goOn));
}

bool MainManager::RetrySaves() {
  if (!saving) return true;
  SaveSettings();
  if (Database::HasPending()) try {
      Database::SavePending();
    } catch (const std::exception&) {
      // Reported; the popup comes again.
    }
  Preferences::Flush();
  if (options.playFile.empty() && gameManager) gameManager->OnAppQuit();
  return !SaveHealth::Troubled();
}

void MainManager::UpdateSettings() {
  uData& user = userData.uData;
  AudioManager::Instance().UpdateBgMusic(user.bgmName);
  user.currentSkin = std::clamp(user.currentSkin, 0, std::max(0, GameConfig::Asset().totalTileset - 1));
  gameManager->UpdateSkin(user.currentSkin);
  doneUpdateSetting = true;
}

void MainManager::FinishStart() {
  UpdateSettings();
  if (isFirstOpen) {
    TrackingManager::TrackAttribution(TrackingKey::FirstOpen);
    Preferences::SetInt(FirstOpenKey, 1);
  }
  OpenFirstLevel();
}

void MainManager::OpenFirstLevel() {
  spdlog::info("start done loading");
  uData& user = userData.uData;
  if (options.playFile.empty()) Database::LoadMapDataOfPack(user.currentPackPlaying);
  HEventSystem::Instance().DoneUpdateSetting.Raise();
  PlayGame(user.currentPackPlaying, user.currentMapPlaying, options.playFile.empty() && user.isDaily,
           user.LastDailyPlay(), true);
  landing->Hide();
  spdlog::info("finish done loading");
  if (options.autoplay) StartAutoplay();
  if (!options.open.empty() && !Open(options.open))
    spdlog::error("--open: no screen or popup {}", options.open);
}

std::vector<std::string> MainManager::OpenableNames() {
  return {"CommonPopup",    "NewGamePopup",        "SettingPopup",    "WinningPopup", "CheatingPopup",
          "GamePlayScreen", "PackSelectionScreen", "HowToPlayScreen", "DailyScreen",  "NoMovesPopup"};
}

bool MainManager::Open(const std::string& name) {
  if (name == "GamePlayScreen") return true;
  if (name == "CommonPopup") return ShowQuitPopup(), true;
  if (name == "NewGamePopup") return ShowGameBtn(), true;
  if (name == "SettingPopup") return PauseGame(ResultInfo(0, 0, false, 0, false, 0, 0)), true;
  if (name == "CheatingPopup") return ShowCheat(), true;
  if (name == "NoMovesPopup") return ShowNoMoreMoves(), true;
  if (name == "PackSelectionScreen") return ToLevelList(), true;
  if (name == "HowToPlayScreen") return ShowHowToPlay(), true;
  if (name == "DailyScreen") return ShowDaily(), true;
  if (name == "WinningPopup") {
    uData& user = userData.uData;
    ShowWinningPopup(ResultInfo(user.currentPackPlaying, user.currentMapPlaying, user.isDaily, 3, true, 95.4f,
                                user.LastDailyPlay()));
    return true;
  }
  return false;
}

int MainManager::DailyMapId(std::int64_t ticks) {
  return DataUtils::DailyMapId(Calendar::DayOfYear(Calendar::DateOf(ticks)));
}

void MainManager::PlayGame(int packId, int mapId, bool isDaily, std::int64_t dayliDay, bool isFirstGame,
                           bool fresh) {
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
  param->freshStart = fresh;
  ui->Show<GamePlayScreen>(std::shared_ptr<const BaseScreenParam>(param));
  // Where the player is reaches the disk with the level, not only on leaving.
  if (saving && options.playFile.empty()) SaveSettings();
}

bool MainManager::RunningGameAtStake() const {
  return options.playFile.empty() && gameManager->Place() && gameManager->HasStarted() &&
         !gameManager->IsWon();
}

void MainManager::ConfirmDiscard(const std::string& title, const std::string& question,
                                 std::function<void()> then) {
  if (!RunningGameAtStake()) return then();
  gameManager->Pause();
  ui->Show<CommonPopup>(Message(
      title, question, "YES", std::move(then), "NO", [this] { ResumeGame(); }, [this] { ResumeGame(); }));
}

void MainManager::PickLevel(int packId, int mapId, std::int64_t day, std::function<void()> onClose) {
  const SavePlace picked = SavePlace::Pack(packId, mapId);
  // The pack level in progress: the one in play, or the one saved while a daily day is played.
  std::optional<SavePlace> inProgress;
  const auto& running = gameManager->Place();
  if (running && !running->isDaily) {
    if (RunningGameAtStake()) inProgress = running;
  } else if (options.playFile.empty()) {
    const auto saved = SavedGame::Read(SavePlace::Pack(packId, mapId));
    if (saved && saved->place && !saved->place->isDaily && !saved->Finished() && saved->started)
      inProgress = saved->place;
  }
  const auto play = [this, packId, mapId, day](bool fresh) {
    if (options.playFile.empty()) Database::LoadMapDataOfPack(packId);
    PlayGame(packId, mapId, false, day, false, fresh);
  };
  if (!inProgress) return play(false);
  const auto back = [this, packId, onClose] { ShowPackSelection(packId, onClose); };
  if (*inProgress == picked) {
    const bool inPlay = running && *running == picked;
    ui->Show<CommonPopup>(Message(
        "LEVEL " + picked.Name(), "This level is in progress. Continue it, or start it again?", "CONTINUE",
        [this, inPlay, play] { inPlay ? ResumeGame() : play(false); }, "RESTART", [play] { play(true); },
        back));
    return;
  }
  ui->Show<CommonPopup>(Message(
      "NEW LEVEL",
      "Start level " + picked.Name() + "? The game in progress on level " + inProgress->Name() +
          " will be lost.",
      "YES", [play] { play(false); }, "NO", back, back));
}

std::pair<int, int> MainManager::NextLevelOf(int p, int m, const GameConfig& config) {
  int pack = p, map = m + 1;
  if (config.GetTotalMapInPack(pack) < map) {
    ++pack;
    map = 1;
  }
  if (config.GetTotalPack() < pack) return {p, m};
  return {pack, map};
}

void MainManager::Interstitial(int pack, int map, std::function<void()> then) {
  if (AdsManager* ads = AdsManager::Instance())
    ads->ShowInterstitial(std::move(then), pack, map);
  else
    then();
}

void MainManager::NextGame() {
  uData& user = userData.uData;
  if (!options.playFile.empty()) return ReplayGame();
  if (user.isDaily) {
    spdlog::error("Play Next map daily here");
    return;
  }
  const std::pair<int, int> next =
      NextLevelOf(user.currentPackPlaying, user.currentMapPlaying, GameConfig::Asset());
  Interstitial(next.first, next.second, [this, next] {
    PlayGame(next.first, next.second, false, userData.uData.LastDailyPlay(), false);
  });
}

void MainManager::NewGame() {
  uData& user = userData.uData;
  if (!user.isDaily || !options.playFile.empty())
    return ConfirmDiscard("NEW GAME", "Start the next level? The game in progress will be lost.",
                          [this] { NextGame(); });
  // The day in play keeps its own save: going on to the next day loses nothing.
  const std::int64_t day = NextDailyTicks(user.LastDailyPlay(), uData::localNow());
  Interstitial(0, 0, [this, day] {
    PlayGame(userData.uData.currentPackPlaying, userData.uData.currentMapPlaying, true, day, false);
  });
}

void MainManager::ReplayGame() {
  ConfirmDiscard("REPLAY", "Start this level again? The game in progress will be lost.",
                 [this] { ReplayNow(); });
}

void MainManager::ReplayNow() {
  const uData& user = userData.uData;
  const bool daily = user.isDaily;
  Interstitial(daily ? 0 : user.currentPackPlaying, daily ? 0 : user.currentMapPlaying, [this] {
    uData& u = userData.uData;
    PlayGame(u.currentPackPlaying, u.currentMapPlaying, u.isDaily, u.LastDailyPlay(), false, true);
  });
}

void MainManager::ResumeGame() {
  ui->Show<GamePlayScreen>(std::make_shared<const GamePlayScreenParam>());
}

void MainManager::PauseGame(ResultInfo) {
  gameManager->Pause();
  SettingPopup& popup = ui->Load<SettingPopup>();
  popup.settingUI.userData = &userData;
  ui->Show<SettingPopup>(std::make_shared<const SettingPopupParam>(
      [this](int step) { return ChangeSkin(step); }, [this] { OnUnlockClick(); }, [this] { ResumeGame(); }));
}

void MainManager::ShowResult(ResultInfo result) {
  if (resultShown) return;  // one result per level
  resultShown = true;
  ++userData.uData.playCount;
  spdlog::info("level won: {}-{} with {}, {:.0f} s left", result.packId, result.mapId, Stars(result.star),
               result.timeplay);
  if (options.playFile.empty() && !result.isDaily) try {
      CalculateStar(result.star);
    } catch (const std::exception& e) {
      // Kept in memory and reported: the player is told before the result.
      spdlog::error("recording the win failed: {}", e.what());
    }
  if (options.playFile.empty() && result.isDaily) Daily().FinishDaily(userData.uData.LastDailyPlay());
  if (saving) SaveSettings();
  if (SaveHealth::Troubled() && SaveHealth::Spell() != toldSpell) ShowSaveTrouble();
  ShowWinningPopup(result);
}

void MainManager::CalculateStar(int star) {
  if (userData.uData.isDaily) return;
  Database::SaveMapData(userData.uData.currentPackPlaying, userData.uData.currentMapPlaying, star);
}

void MainManager::ShowWinningPopup(ResultInfo result) {
  gameManager->Pause();
  if (HEventSystem::Instance().ShowBanner) HEventSystem::Instance().ShowBanner();
  WinningPopup& popup = ui->Load<WinningPopup>();
  popup.userData = &userData;
  const bool daily = result.isDaily;
  // After a daily win there is no next level: leaving the level browser goes to the calendar.
  ui->Show<WinningPopup>(std::make_shared<const WinningPopupParam>(
      result, daily, [this] { ReplayGame(); }, [this, daily] { daily ? OnHomeDailyWin() : NextGame(); },
      [this](std::function<void()> onClose) { ToHome(std::move(onClose)); }, [this] { OnHomeDailyWin(); }));
}

void MainManager::ShowGameBtn() {
  gameManager->Pause();
  ui->Show<NewGamePopup>(std::make_shared<const NewgameScreenParam>(
      [this] { ToLevelList(); }, [this] { ReplayGame(); }, [this] { ShowHowToPlay(); },
      [this] { ResumeGame(); }, [this] { NewGame(); }));
}

void MainManager::ShowHowToPlay() {
  gameManager->Pause();
  ui->Show<HowToPlayScreen>(std::make_shared<const HowToPlayScreenParam>([this] { ResumeGame(); }));
}

void MainManager::ToLevelList() {
  ShowPackSelection(-1, [this] { ResumeGame(); });
}

void MainManager::ToHome(std::function<void()> onClose) {
  ShowPackSelection(userData.uData.currentPackPlaying, std::move(onClose));
}

void MainManager::ShowPackSelection(int packId, std::function<void()> onClose) {
  gameManager->Pause();
  PackSelectionScreen& screen = ui->Load<PackSelectionScreen>();
  screen.userData = &userData;
  ui->Show<PackSelectionScreen>(std::make_shared<const PackSelectionScreenParam>(
      packId,
      [this, onClose](int pack, int map, bool, std::int64_t day, bool) {
        PickLevel(pack, map, day, onClose);
      },
      std::move(onClose)));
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

void MainManager::PlayDaily(int dayOfYear, const CalendarDate& date) {
  const std::int64_t ticks = Calendar::TicksOf(date);
  // A day whose level is missing or damaged stays on the calendar, the game in progress untouched.
  const int level = DataUtils::DailyMapId(dayOfYear);
  try {
    const MapData map = DataUtils::LoadDaily(level);
    DataUtils::LoadStarDailyFromCSV(level, int(map.tiles.size()));
  } catch (const std::exception& e) {
    spdlog::error("daily level {}: {}", level, e.what());
    ui->Show<CommonPopup>(Message(
        "Daily challenge", "The level of this day cannot be opened. Choose another day.", "OK", [] {}));
    return;
  }
  Interstitial(0, 0, [this, ticks] {
    ui->Hide<DailyScreen>();
    app.Routines().Delay(DailyStartDelay, [this, ticks] { PlayGame(0, 0, true, ticks, false); });
  });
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
  if (gameManager->gameController) gameManager->gameController->UpdatePlayInfoPanelUITile();
  return pick.next;
}

void MainManager::ShowNoInternet() {
  // Kept for completeness: nothing in the desktop game needs the network, so nothing raises it.
  ui->Show<CommonPopup>(Message("Notice!", "There are no internet", "okay", [this] { OnQuitYes(); }));
}

void MainManager::ShowQuitPopup() {
  if (ui->HasPopupShowed()) return;
#ifdef __EMSCRIPTEN__
  // A page cannot quit: the back key opens the game menu (level browser, replay, how to play) instead.
  return ShowGameBtn();
#endif
  gameManager->Pause();
  ui->Show<CommonPopup>(Message(
      "EXIT", "Do you want to quit?", "YES", [this] { OnQuitYes(); }, "NO", [this] { ResumeGame(); },
      [this] { ResumeGame(); }));
}

void MainManager::ShowNoMoreMoves() {
  gameManager->Pause();
  std::function<void()> undo;
  if (gameManager->CanUndo())
    undo = [this] {
      ResumeGame();
      gameManager->ActivateUndoHelp();
    };
  // Retrying was the player's answer already: no second question.
  ui->Show<NoMovesPopup>(std::make_shared<const NoMovesPopupParam>(
      [this] { ReplayNow(); }, std::move(undo), [this] { ToHome([this] { ResumeGame(); }); }));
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
    gameManager->savesGame = false;
  };
  ui->Show<CheatingPopup>(std::shared_ptr<const BasePopupParam>(param));
}

void MainManager::OnQuitYes() {
  ResumeGame();
  HEventSystem::Instance().OnAppQuit.Raise();
#ifdef __EMSCRIPTEN__
  // A page cannot quit (the loop would stop on a half-faded popup): saved, it goes home instead.
  return ToHome([this] { ResumeGame(); });
#endif
  // The quit notification saves the settings and the game.
  app.Routines().Delay(0, [this] { app.Quit(); });
}

void MainManager::OnAppQuit() {
  if (!saving) return;
  SaveSettings();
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
      // --autoplay-levels: on to the next level through the result's NEXT, until that many are won.
      if (waitForResult && ++self.autoplayedLevels < self.options.autoplayLevels) {
        self.ui->Load<WinningPopup>().ToNext();
        co_await WaitUntil{[&self] { return !self.resultShown && !self.gameManager->IsWon(); }};
        self.StartAutoplay();
        co_return;
      }
      self.app.Quit();
    }(*this, won));
  };
}

}  // namespace Mahjong
