#include "app/DailyScreen.h"

#include <spdlog/spdlog.h>

#include "app/AppContext.h"
#include "data/UserData.h"
#include "engine/ui/Layout.h"

namespace Mahjong {

void DailyScreen::Init() {
  BaseScreen::Init();
  UIElement& root = *canvasGroup;
  backBtn = &UILayout::Require<UIButton>(root, "backBtn");
  bound = &UILayout::Require<UIElement>(root, "bound");
  rectDailyPanel = &UILayout::Require<UIElement>(root, "rectDailyPanel");
  data = std::make_unique<Tarvesh_Data>(root, context.audio,
                                        userdata ? userdata->localNow : LocalClock(LocalNowTicks));
  data->Init(userdata ? userdata->LastDailyPlay() : data->tarvesh->Now());
  backBtn->onClick.Add([this] { Back(); });
  data->OnDailyClickPlay = [this](int dayOfYear, const CalendarDate& date) {
    OnDailyClickPlay(dayOfYear, date);
  };
  data->onShowPopupGift = [this] { OnShowPopupGift(); };
}

void DailyScreen::Show(std::shared_ptr<const BaseScreenParam> param) {
  BaseScreen::Show(param);
  const auto* p = dynamic_cast<const DailyScreenParam*>(param.get());
  if (!p) return;
  onExit = p->onExit;
  updateSkin = p->updateSkin;
  onPlayDaily = p->onPlayDaily;
  onShowPopupGift = p->onShowPopupGift;
  isFromWin = p->isFromWin;
  data->OnCloseGift();
  // The day last played, or today when the clock now stands before it or the day lies beyond the months
  // the calendar reaches.
  const CalendarDate last = Calendar::DateOf(userdata ? userdata->LastDailyPlay() : data->tarvesh->Now());
  const CalendarDate today = data->tarvesh->Today();
  const bool reachable = last <= today && Calendar::MonthsBetween(last, today) <= Tarvesh::MonthsBack;
  data->tarvesh->setCurrentTime(reachable ? last : today);
  data->UpdateCalenda();
}

void DailyScreen::FinishDaily(std::int64_t tick) {
  data->SetTimeOIbject(tick);
  data->UpdateCurrentDayEvent();
  data->UpdateCalenda();
}

void DailyScreen::Hide() {
  if (isFromWin) {
    // Coming from a won daily: leaving starts the selected day instead of the finished level.
    isFromWin = false;
    data->OnPlayClick();
    return;
  }
  BaseScreen::Hide();
}

void DailyScreen::Back() {
  if (!ActiveSelf() || !canvasGroup->interactable) return;  // already leaving
  context.audio.PlaySound("clickBtn");
  if (data->IsGiftShown()) {
    data->OnCloseGift();
    return;
  }
  if (isFromWin) {
    Hide();  // plays the selected day; the finished level is not resumed
    return;
  }
  BaseScreen::Hide();
  if (onExit) onExit();
}

void DailyScreen::OnDailyClickPlay(int dayOfYear, const CalendarDate& date) {
  context.audio.PlaySound("clickBtn");
  isFromWin = false;
  if (onPlayDaily) onPlayDaily(dayOfYear, date);
}

void DailyScreen::OnShowPopupGift() {
  if (onShowPopupGift) onShowPopupGift();
}

}  // namespace Mahjong
