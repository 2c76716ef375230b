#include "app/LevelFlow.h"

#include <spdlog/spdlog.h>

#include <optional>

#include "app/AppParts.h"
#include "app/BaseUIMain.h"
#include "app/CommonPopup.h"
#include "app/DailyFlow.h"
#include "app/GamePlayScreen.h"
#include "app/HEventSystem.h"
#include "app/PackSelectionScreen.h"
#include "app/WinningPopup.h"
#include "data/Database.h"
#include "data/GameConfig.h"
#include "engine/Application.h"
#include "engine/ui/Layout.h"
#include "game/GameManager.h"
#include "game/SavedGame.h"
#include "services/AdsManager.h"
#include "services/ReviewService.h"

namespace Mahjong {

namespace {
std::string Stars(int count) {
  return std::to_string(count) + (count == 1 ? " star" : " stars");
}
}  // namespace

LevelFlow::LevelFlow(AppParts& appParts, Routes levelRoutes)
    : parts(appParts), routes(std::move(levelRoutes)) {}

void LevelFlow::OpenFirstLevel() {
  spdlog::info("start done loading");
  uData& user = parts.User();
  if (!parts.PlaysFile()) parts.progress.LoadMapDataOfPack(user.currentPackPlaying);
  parts.context.events.DoneUpdateSetting.Raise();
  Play({.packId = user.currentPackPlaying,
        .mapId = user.currentMapPlaying,
        .isDaily = !parts.PlaysFile() && user.isDaily,
        .dailyDay = parts.userData.LastDailyPlay(),
        .isFirstGame = true});
}

void LevelFlow::Play(const Start& start) {
  uData& user = parts.User();
  user.isDaily = start.isDaily;
  int dailyMapID = 1;
  if (start.isDaily) {
    user.LastDailyPlay(start.dailyDay);
    dailyMapID = DailyFlow::LevelOf(start.dailyDay);
  }
  resultShown = false;
  auto param = std::make_shared<const GamePlayScreenParam>(GamePlayLevel{
      .packId = start.packId,
      .mapId = start.mapId,
      .isDaily = start.isDaily,
      .dailyMapID = dailyMapID,
      .isFirstGame = start.isFirstGame,
      .freshStart = start.fresh,
      .levelFile = parts.options.playFile,
      .daily = start.daily,
      .onPause = [this](ResultInfo) { routes.pause(); },
      .onResult = [this](ResultInfo r) { ShowResult(r); },
      .onGammeButton = routes.gameMenu,
      .onDailyButton = routes.daily,
      .onCheat = routes.cheat,
      .OnBackKey = routes.backKey,
      .showBannerDuration = float(parts.remote.showBannerDuration),
  });
  parts.ui->Show<GamePlayScreen>(param);
  // The popups the level may bring up get their art decoded while it plays (where that is done ahead).
  for (const char* popup : {"WinningPopup", "NoMovesPopup", "SettingPopup", "CommonPopup"})
    UILayout::DecodeArt(std::string("UI/screen/") + popup, parts.context.assets);
  // Where the player is reaches the disk with the level, not only on leaving.
  if (parts.saving && !parts.PlaysFile()) parts.SaveSettings();
}

bool LevelFlow::RunningGameAtStake() const {
  const GameManager& game = *parts.gameManager;
  return !parts.PlaysFile() && game.Place() && game.HasStarted() && !game.IsWon();
}

void LevelFlow::ConfirmDiscard(const std::string& title, const std::string& question,
                               std::function<void()> then) {
  if (!RunningGameAtStake()) return then();
  parts.gameManager->Pause();
  parts.ui->Show<CommonPopup>(std::make_shared<ComonPopupParam>(CommonMessage{
      .title = title,
      .content = question,
      .yes = "YES",
      .onYes = std::move(then),
      .no = "NO",
      .onNo = [this] { ResumeGame(); },
      .onClose = [this] { ResumeGame(); },
  }));
}

void LevelFlow::PickLevel(int packId, int mapId, std::int64_t day, std::function<void()> onClose) {
  const SavePlace picked = SavePlace::Pack(packId, mapId);
  // The pack level in progress: the one in play, or the one saved while a daily day is played.
  std::optional<SavePlace> inProgress;
  const auto& running = parts.gameManager->Place();
  if (running && !running->isDaily) {
    if (RunningGameAtStake()) inProgress = running;
  } else if (!parts.PlaysFile()) {
    const auto saved = SavedGame::Read(SavePlace::Pack(packId, mapId));
    if (saved && saved->place && !saved->place->isDaily && !saved->Finished() && saved->started)
      inProgress = saved->place;
  }
  const auto play = [this, packId, mapId, day](bool fresh) {
    if (!parts.PlaysFile()) parts.progress.LoadMapDataOfPack(packId);
    Play({.packId = packId, .mapId = mapId, .dailyDay = day, .fresh = fresh});
  };
  if (!inProgress) return play(false);
  const auto back = [this, packId, onClose] { ShowPackSelection(packId, onClose); };
  if (*inProgress == picked) {
    const bool inPlay = running && *running == picked;
    parts.ui->Show<CommonPopup>(std::make_shared<ComonPopupParam>(CommonMessage{
        .title = "LEVEL " + picked.Name(),
        .content = "This level is in progress. Continue it, or start it again?",
        .yes = "CONTINUE",
        .onYes = [this, inPlay, play] { inPlay ? ResumeGame() : play(false); },
        .no = "RESTART",
        .onNo = [play] { play(true); },
        .onClose = back,
    }));
    return;
  }
  parts.ui->Show<CommonPopup>(std::make_shared<ComonPopupParam>(CommonMessage{
      .title = "NEW LEVEL",
      .content = "Start level " + picked.Name() + "? The game in progress on level " + inProgress->Name() +
                 " will be lost.",
      .yes = "YES",
      .onYes = [play] { play(false); },
      .no = "NO",
      .onNo = back,
      .onClose = back,
  }));
}

std::pair<int, int> LevelFlow::NextLevelOf(int p, int m, const GameConfig& config) {
  int pack = p, map = m + 1;
  if (config.GetTotalMapInPack(pack) < map) {
    ++pack;
    map = 1;
  }
  if (config.GetTotalPack() < pack) return {p, m};
  return {pack, map};
}

void LevelFlow::Interstitial(int pack, int map, std::function<void()> then) const {
  if (AdsManager* ads = parts.Ads())
    ads->ShowInterstitial(std::move(then), pack, map);
  else
    then();
}

void LevelFlow::NextGame() {
  uData& user = parts.User();
  if (parts.PlaysFile()) return ReplayGame();
  if (user.isDaily) {
    spdlog::error("Play Next map daily here");
    return;
  }
  const std::pair<int, int> next =
      NextLevelOf(user.currentPackPlaying, user.currentMapPlaying, parts.Config());
  Interstitial(next.first, next.second, [this, next] {
    Play({.packId = next.first, .mapId = next.second, .dailyDay = parts.userData.LastDailyPlay()});
  });
}

void LevelFlow::NewLevel() {
  ConfirmDiscard("NEW GAME", "Start the next level? The game in progress will be lost.",
                 [this] { NextGame(); });
}

void LevelFlow::ReplayGame() {
  ConfirmDiscard("REPLAY", "Start this level again? The game in progress will be lost.",
                 [this] { ReplayNow(); });
}

void LevelFlow::ReplayNow() {
  uData& user = parts.User();
  const bool daily = user.isDaily;
  Interstitial(daily ? 0 : user.currentPackPlaying, daily ? 0 : user.currentMapPlaying, [this] {
    uData& u = parts.User();
    Play({.packId = u.currentPackPlaying,
          .mapId = u.currentMapPlaying,
          .isDaily = u.isDaily,
          .dailyDay = parts.userData.LastDailyPlay(),
          .fresh = true});
  });
}

void LevelFlow::ResumeGame() {
  parts.ui->Show<GamePlayScreen>(std::make_shared<const GamePlayScreenParam>());
}

void LevelFlow::ShowResult(ResultInfo result) {
  if (resultShown) return;  // one result per level
  resultShown = true;
  ++parts.User().playCount;
  spdlog::info("level won: {}-{} with {}, {:.0f} s left", result.packId, result.mapId, Stars(result.star),
               result.timeplay);
  if (!parts.PlaysFile() && !result.isDaily) try {
      CalculateStar(result.star);
    } catch (const std::exception& e) {
      // Kept in memory and reported: the player is told before the result.
      spdlog::error("recording the win failed: {}", e.what());
    }
  if (!parts.PlaysFile() && result.isDaily) routes.dailyWon(parts.userData.LastDailyPlay());
  if (parts.saving) parts.SaveSettings();
  if (parts.SaveTroubleUntold()) routes.saveTrouble();
  ShowWinningPopup(result);
}

void LevelFlow::CalculateStar(int star) {
  const uData& user = parts.User();
  if (user.isDaily) return;
  parts.progress.SaveMapData(user.currentPackPlaying, user.currentMapPlaying, star);
}

void LevelFlow::ShowWinningPopup(ResultInfo result) {
  parts.gameManager->Pause();
  if (parts.context.events.ShowBanner) parts.context.events.ShowBanner();
  const bool daily = result.isDaily;
  // After a daily win there is no next level: leaving the level browser goes to the calendar.
  parts.ui->Show<WinningPopup>(std::make_shared<const WinningPopupParam>(WinningPopupFields{
      .resultInfo = result,
      .isDaily = daily,
      .onReplay = [this] { ReplayGame(); },
      .onNext = [this, daily] { daily ? routes.homeDaily() : NextGame(); },
      .onHome = [this](std::function<void()> onClose) { ToHome(std::move(onClose)); },
      .onHomeDaily = routes.homeDaily,
      .userData = &parts.userData,
      .ratingStart = parts.remote.ratingStart,
      .ratingInterval = parts.remote.ratingInterval,
      .requestReview = [this] { RequestReview(); },
  }));
}

void LevelFlow::RequestReview() {
  ReviewService* review = parts.options.review;
  if (!review) return;
  const int plays = parts.User().playCount;
  parts.app.Routines().Delay(0.1f, [review, plays] {
    review->RequestReviewFlow(plays, [review](bool ok, const ReviewService::ReviewInfo& info) {
      if (ok) review->LaunchReviewFlow(info, [](ReviewAnswer) {});
    });
  });
}

void LevelFlow::ToLevelList() {
  ShowPackSelection(-1, [this] { ResumeGame(); });
}

void LevelFlow::ToHome(std::function<void()> onClose) {
  ShowPackSelection(parts.User().currentPackPlaying, std::move(onClose));
}

void LevelFlow::ShowPackSelection(int packId, std::function<void()> onClose) {
  parts.gameManager->Pause();
  auto param = std::make_shared<PackSelectionScreenParam>(
      packId,
      [this, onClose](int pack, int map, bool, std::int64_t day, bool) {
        PickLevel(pack, map, day, onClose);
      },
      std::move(onClose));
  param->userData = &parts.userData;
  if (const AdsManager* ads = parts.Ads()) param->bannerHeight = ads->BannerHeight();
  param->interstitial = [this](int pack, int map, std::function<void()> then) {
    Interstitial(pack, map, std::move(then));
  };
  parts.ui->Show<PackSelectionScreen>(std::move(param));
}

}  // namespace Mahjong
