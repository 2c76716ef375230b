#include "app/DailyFlow.h"

#include <spdlog/spdlog.h>

#include "app/AppParts.h"
#include "app/BaseUIMain.h"
#include "app/CalendarDate.h"
#include "app/CommonPopup.h"
#include "app/DailyScreen.h"
#include "app/GamePlayScreen.h"
#include "app/LevelFlow.h"
#include "data/DataUtils.h"
#include "engine/Application.h"
#include "engine/core/Routine.h"
#include "game/GameManager.h"

namespace Mahjong {

namespace {
// The daily screen fades away before the chosen day starts.
constexpr float DailyStartDelay = 0.38f;
}  // namespace

DailyFlow::DailyFlow(AppParts& appParts, LevelFlow& levelFlow) : parts(appParts), level(levelFlow) {}

int DailyFlow::LevelOf(std::int64_t ticks) {
  return DataUtils::DailyMapId(Calendar::DayOfYear(Calendar::DateOf(ticks)));
}

std::int64_t DailyFlow::NextDailyTicks(std::int64_t lastDailyPlay, std::int64_t now) {
  const std::int64_t next = lastDailyPlay + Calendar::TicksPerDay;
  return next > now ? now : next;
}

DailyScreen& DailyFlow::Screen() {
  DailyScreen& screen = parts.ui->Load<DailyScreen>();
  if (!screen.isInit) {
    screen.userdata = &parts.userData;
    screen.Init();
  }
  return screen;
}

void DailyFlow::ShowDaily() {
  GameManager& game = *parts.gameManager;
  game.Pause();
  DailyScreen& screen = Screen();
  parts.ui->Show<DailyScreen>(std::make_shared<const DailyScreenParam>(
      [this](int day, const CalendarDate& date) { PlayDaily(day, date); }, [this] { level.ResumeGame(); },
      false));
  // A level still being set up starts play when it is ready: under the calendar it waits instead.
  if (game.IsSettingUp())
    parts.app.Routines().Start([](GameManager& g, DailyScreen& daily) -> Routine {
      co_await WaitUntil{[&g] { return !g.IsSettingUp(); }};
      if (daily.ActiveSelf() && daily.canvasGroup->interactable) g.Pause();
    }(game, screen));
}

void DailyFlow::OnHomeDailyWin() {
  Screen();
  parts.ui->Show<DailyScreen>(std::make_shared<const DailyScreenParam>(
      [this](int day, const CalendarDate& date) { PlayDaily(day, date); }, [this] { level.ResumeGame(); },
      true));
}

void DailyFlow::PlayDaily(int dayOfYear, const CalendarDate& date) {
  const std::int64_t ticks = Calendar::TicksOf(date);
  // A day whose level is missing or damaged stays on the calendar, the game in progress untouched.
  const int levelId = DataUtils::DailyMapId(dayOfYear);
  std::shared_ptr<const ShippedLevel> daily;
  try {
    MapData map = DataUtils::LoadDaily(levelId);
    const StarInfo stars = DataUtils::LoadStarDailyFromCSV(levelId, int(map.tiles.size()));
    daily = std::make_shared<const ShippedLevel>(ShippedLevel{levelId, std::move(map), stars});
  } catch (const std::exception& e) {
    spdlog::error("daily level {}: {}", levelId, e.what());
    parts.ui->Show<CommonPopup>(std::make_shared<ComonPopupParam>(CommonMessage{
        .title = "Daily challenge",
        .content = "The level of this day cannot be opened. Choose another day.",
        .yes = "OK",
        .onYes = [] {},
    }));
    return;
  }
  level.Interstitial(0, 0, [this, ticks, daily] {
    parts.ui->Hide<DailyScreen>();
    parts.app.Routines().Delay(DailyStartDelay, [this, ticks, daily] {
      level.Play({.isDaily = true, .dailyDay = ticks, .daily = daily});
    });
  });
}

void DailyFlow::NextDay() {
  // The day in play keeps its own save: going on to the next day loses nothing.
  const std::int64_t day = NextDailyTicks(parts.userData.LastDailyPlay(), parts.userData.localNow());
  level.Interstitial(0, 0, [this, day] {
    uData& user = parts.User();
    level.Play({.packId = user.currentPackPlaying,
                .mapId = user.currentMapPlaying,
                .isDaily = true,
                .dailyDay = day});
  });
}

void DailyFlow::MarkWon(std::int64_t day) {
  Screen().FinishDaily(day);
}

}  // namespace Mahjong
