#include "app/MainManager.h"

#include <spdlog/spdlog.h>

#include "app/AudioManager.h"
#include "app/BaseUIMain.h"
#include "app/CheatingPopup.h"
#include "app/CommonPopup.h"
#include "app/DailyScreen.h"
#include "app/GamePlayScreen.h"
#include "app/HEventSystem.h"
#include "app/HowToPlayScreen.h"
#include "app/NewGamePopup.h"
#include "app/NoMovesPopup.h"
#include "app/SettingPopup.h"
#include "app/Tarvesh.h"
#include "app/WinningPopup.h"
#include "data/Database.h"
#include "data/GameConfig.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/core/SaveHealth.h"
#include "engine/ui/UICanvas.h"
#include "game/AutoPlayer.h"
#include "game/GameManager.h"
#include "services/AdsManager.h"

namespace Mahjong {

namespace {
// How long the end of an autoplayed level stays on screen before the program quits.
constexpr float AutoplayEndSeconds = 1.5f;
}  // namespace

MainManager::MainManager(Application& application, Options opts)
    : parts(application, std::move(opts)),
      level(parts, {.pause = [this] { ShowSettings(); },
                    .gameMenu = [this] { ShowGameBtn(); },
                    .daily = [this] { ShowDaily(); },
                    .cheat = [this] { ShowCheat(); },
                    .backKey = [this] { ShowQuitPopup(); },
                    .homeDaily = [this] { OnHomeDailyWin(); },
                    .dailyWon = [this](std::int64_t day) { daily.MarkWon(day); },
                    .saveTrouble = [this] { ShowSaveTrouble(); }}),
      daily(parts, level),
      startup(parts, {.onReady = [this] { OnReady(); },
                      .onSaveTrouble = [this] { ShowSaveTrouble(); },
                      .onAppQuit = [this] { OnAppQuit(); }}) {}

MainManager::~MainManager() {
  autoPlayer.reset();
}

void MainManager::Start() {
  startup.LoadStores();
  Build();
  startup.Run();
}

void MainManager::Build() {
  Application& app = parts.app;
  parts.ui = std::make_unique<BaseUIMain>(parts.context);
  parts.ui->Init();
  startup.ShowSplash();
  parts.gameManager = std::make_unique<GameManager>(app, &parts.userData);
  GameManager& game = *parts.gameManager;
  game.savesGame = !parts.PlaysFile();
  game.Init();
  GamePlayScreen& screen = parts.ui->Load<GamePlayScreen>();
  parts.screen = &screen;
  GamePlayScreen::BannerAd banner;
  if (parts.Ads())
    banner = {.show =
                  [this] {
                    if (AdsManager* ads = parts.Ads()) ads->ShowBanner();
                  },
              .hide =
                  [this] {
                    if (AdsManager* ads = parts.Ads()) ads->HideBanner();
                  },
              .height =
                  [this] {
                    const AdsManager* ads = parts.Ads();
                    return ads ? ads->BannerHeight() : 0.f;
                  }};
  screen.SetGame(game, parts.userData, std::move(banner));
  // The remote configuration's delay, as start-up found it settled.
  game.autoHintDelay = [this] { return float(parts.remote.autoHintTime); };
  screen.Init();
  screen.cheat->SetActive(parts.options.developer);
  game.OnNoMoreMoves.Add([this] { ShowNoMoreMoves(); });
}

void MainManager::OnReady() {
  level.OpenFirstLevel();
  startup.HideSplash();
  spdlog::info("finish done loading");
  if (parts.options.autoplay) StartAutoplay();
  if (!parts.options.open.empty() && !Open(parts.options.open))
    spdlog::error("--open: no screen or popup {}", parts.options.open);
}

void MainManager::ShowSaveTrouble() {
  parts.toldSpell = SaveHealth::Spell();
  spdlog::warn("the disk refuses the saves ({}); told the player", SaveHealth::Detail());
  // Play waits under the message; a result or a menu that was showing comes back by itself.
  const bool wasPlaying = parts.gameManager && parts.gameManager->IsPlaying();
  if (wasPlaying) parts.gameManager->Pause();
  const auto goOn = [this, wasPlaying] {
    if (wasPlaying) ResumeGame();
  };
  parts.ui->Show<CommonPopup>(std::make_shared<ComonPopupParam>(CommonMessage{
      .title = "NOT SAVED",
      .content = "Your progress could not be saved: " + SaveHealth::Reason() +
                 ". The game goes on and keeps it until it closes.",
      .yes = "RETRY",
      .onYes =
          [this, goOn] {
            if (RetrySaves()) {
              spdlog::info("saving works again");
              goOn();
            } else {
              ShowSaveTrouble();
            }
          },
      .no = "OK",
      .onNo = goOn,
      .onClose = goOn,
  }));
}

bool MainManager::RetrySaves() {
  if (!parts.saving) return true;
  parts.SaveSettings();
  if (parts.progress.HasPending()) try {
      parts.progress.SavePending();
    } catch (const std::exception&) {
      // Reported; the popup comes again.
    }
  Preferences::Flush();
  if (!parts.PlaysFile() && parts.gameManager) parts.gameManager->OnAppQuit();
  return !SaveHealth::Troubled();
}

std::vector<std::string> MainManager::OpenableNames() {
  return {"CommonPopup",    "NewGamePopup",        "SettingPopup",    "WinningPopup", "CheatingPopup",
          "GamePlayScreen", "PackSelectionScreen", "HowToPlayScreen", "DailyScreen",  "NoMovesPopup"};
}

bool MainManager::Open(const std::string& name) {
  if (name == "GamePlayScreen") return true;
  if (name == "CommonPopup") return ShowQuitPopup(), true;
  if (name == "NewGamePopup") return ShowGameBtn(), true;
  if (name == "SettingPopup") return ShowSettings(), true;
  if (name == "CheatingPopup") return ShowCheat(), true;
  if (name == "NoMovesPopup") return ShowNoMoreMoves(), true;
  if (name == "PackSelectionScreen") return ToLevelList(), true;
  if (name == "HowToPlayScreen") return ShowHowToPlay(), true;
  if (name == "DailyScreen") return ShowDaily(), true;
  if (name == "WinningPopup") {
    uData& user = parts.User();
    ShowWinningPopup(ResultInfo(parts.progress, user.currentPackPlaying, user.currentMapPlaying, user.isDaily,
                                3, true, 95.4f, parts.userData.LastDailyPlay()));
    return true;
  }
  return false;
}

void MainManager::NewGame() {
  if (!parts.User().isDaily || parts.PlaysFile()) return level.NewLevel();
  daily.NextDay();
}

void MainManager::ShowSettings() {
  parts.gameManager->Pause();
  auto param = std::make_shared<SettingPopupParam>([this](int step) { return ChangeSkin(step); },
                                                   [this] { OnUnlockClick(); }, [this] { ResumeGame(); });
  param->userData = &parts.userData;
  param->onFreeTilesChanged = [this] { parts.gameManager->UpdateFreeTiles(); };
  param->onSoundChanged = [this] { parts.gameManager->SetSound(parts.User().hasSound); };
  parts.ui->Show<SettingPopup>(std::move(param));
}

void MainManager::ShowGameBtn() {
  parts.gameManager->Pause();
  parts.ui->Show<NewGamePopup>(std::make_shared<const NewgameScreenParam>(NewGameChoices{
      .onLevel = [this] { ToLevelList(); },
      .onReplay = [this] { ReplayGame(); },
      .onHowtoplay = [this] { ShowHowToPlay(); },
      .onClose = [this] { ResumeGame(); },
      .onNewGame = [this] { NewGame(); },
  }));
}

void MainManager::ShowHowToPlay() {
  parts.gameManager->Pause();
  parts.ui->Show<HowToPlayScreen>(std::make_shared<const HowToPlayScreenParam>([this] { ResumeGame(); }));
}

MainManager::SkinStep MainManager::NextSkin(int step, int current, int total, int reward, bool gotGift) {
  if (total <= 0) return {current, false};
  const int next = ((step + current) % total + total) % total;
  return {next, gotGift || next != reward};
}

int MainManager::ChangeSkin(int step) {
  const GameConfig& config = parts.Config();
  uData& user = parts.User();
  const SkinStep pick = NextSkin(step, user.currentSkin, config.totalTileset, config.themereward,
                                 Preferences::GetInt(Tarvesh::GiftKey) != 0);
  if (!pick.applied) return pick.next;  // shown locked; the applied set stays
  user.currentSkin = pick.next;
  GameManager& game = *parts.gameManager;
  game.UpdateSkin(pick.next);
  if (game.gameController) game.gameController->UpdatePlayInfoPanelUITile();
  return pick.next;
}

void MainManager::ShowNoInternet() {
  // Kept for completeness: nothing in the desktop game needs the network, so nothing raises it.
  parts.ui->Show<CommonPopup>(std::make_shared<ComonPopupParam>(
      CommonMessage{.title = "Notice!", .content = "There are no internet", .yes = "okay", .onYes = [this] {
                      OnQuitYes();
                    }}));
}

void MainManager::ShowQuitPopup() {
  if (parts.ui->HasPopupShowed()) return;
#ifdef __EMSCRIPTEN__
  // A page cannot quit: the back key opens the game menu (level browser, replay, how to play) instead.
  return ShowGameBtn();
#endif
  parts.gameManager->Pause();
  parts.ui->Show<CommonPopup>(std::make_shared<ComonPopupParam>(CommonMessage{
      .title = "EXIT",
      .content = "Do you want to quit?",
      .yes = "YES",
      .onYes = [this] { OnQuitYes(); },
      .no = "NO",
      .onNo = [this] { ResumeGame(); },
      .onClose = [this] { ResumeGame(); },
  }));
}

void MainManager::ShowNoMoreMoves() {
  GameManager& game = *parts.gameManager;
  game.Pause();
  std::function<void()> undo;
  if (game.CanUndo())
    undo = [this] {
      ResumeGame();
      parts.gameManager->ActivateUndoHelp();
    };
  // Retrying was the player's answer already: no second question.
  parts.ui->Show<NoMovesPopup>(std::make_shared<const NoMovesPopupParam>(
      [this] { ReplayNow(); }, std::move(undo), [this] { ToHome([this] { ResumeGame(); }); }));
}

void MainManager::ShowCheat() {
  parts.gameManager->Pause();
  auto param = std::make_shared<CheatPopupParam>([this](int stars) {
    const GamePlayScreen& screen = *parts.screen;
    const PlayInfo& info = parts.gameManager->GetPlayInfo();
    ShowResult(ResultInfo(parts.progress, screen.packId, screen.mapId, screen.isDaily, stars, true,
                          info.currentScore, parts.userData.LastDailyPlay()));
  });
  param->onWiped = [this] {
    parts.User().Reset();
    parts.saving = false;
    parts.gameManager->savesGame = false;
  };
  parts.ui->Show<CheatingPopup>(std::move(param));
}

void MainManager::OnQuitYes() {
  ResumeGame();
  parts.context.events.OnAppQuit.Raise();
#ifdef __EMSCRIPTEN__
  // A page cannot quit (the loop would stop on a half-faded popup): saved, it goes home instead.
  return ToHome([this] { ResumeGame(); });
#endif
  // The quit notification saves the settings and the game.
  parts.app.Routines().Delay(0, [this] { parts.app.Quit(); });
}

void MainManager::OnAppQuit() {
  if (!parts.saving) return;
  parts.SaveSettings();
  // A designer's level file is never saved over the player's game in progress.
  if (!parts.PlaysFile() && parts.gameManager) parts.gameManager->OnAppQuit();
}

void MainManager::StartAutoplay() {
  autoPlayer = std::make_unique<AutoPlayer>(*parts.gameManager);
  autoPlayer->onFinished = [this](const std::string& line) {
    if (parts.options.onReport) parts.options.onReport(line);
    const bool won = line.rfind("level: won", 0) == 0;
    // The end stays on screen a moment: the result for a win, the stuck board otherwise.
    parts.app.Routines().Start([](MainManager& self, bool waitForResult) -> Routine {
      if (waitForResult) co_await WaitUntil{[&self] { return self.level.ResultShown(); }};
      co_await WaitSeconds{AutoplayEndSeconds};
      // --autoplay-levels: on to the next level through the result's NEXT, until that many are won.
      if (waitForResult && ++self.autoplayedLevels < self.parts.options.autoplayLevels) {
        self.parts.ui->Load<WinningPopup>().ToNext();
        co_await WaitUntil{[&self] { return !self.level.ResultShown() && !self.parts.gameManager->IsWon(); }};
        self.StartAutoplay();
        co_return;
      }
      self.parts.app.Quit();
    }(*this, won));
  };
}

}  // namespace Mahjong
