#include "app/WinningPopup.h"

#include <cmath>

#include <spdlog/spdlog.h>

#include "app/AppContext.h"
#include "app/AudioManager.h"
#include "app/BestTimes.h"
#include "app/PlayInfoPanelUI.h"
#include "data/UserData.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIElement.h"
#include "services/TrackingManager.h"

namespace Mahjong {

namespace {
// When each star sounds after the popup shows, and how long a star takes to land.
constexpr float StarStep = 0.5f, StarLandSeconds = 0.25f;
constexpr float HomeNextDelay = 0.38f;

}  // namespace

std::string WinElementUI::UpdateTime(float time) {
  const int seconds = std::max(0, int(std::floor(time + 0.5f)));
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

std::string WinElementUI::BestTimeKey(const ResultInfo& r) {
  return BestTimes::Key(r);
}

std::string WinElementUI::SaveBestTime(const ResultInfo& r) {
  const BestTimes::Outcome best = BestTimes::Save(r);
  if (best.isNew) {
    if (newBesttime) newBesttime->SetActive(true);
    if (newDaily) newDaily->SetActive(true);
  }
  return UpdateTime(best.best);
}

void WinElementUI::InitElement(const ResultInfo& r) {
  newBesttime->SetActive(false);
  newDaily->SetActive(false);
  nomalTimeRecord->text = dailyTimeRecord->text = UpdateTime(r.timeplay);
  nomalBestTime->text = dailyBestTime->text = SaveBestTime(r);
}

std::string WinningPopup::Praise(int stars) {
  switch (stars) {
    case 3:
      return "Fantastic";
    case 2:
      return "Game is Easy";
    case 1:
      return "Relaxing";
    default:
      return "";
  }
}

std::string WinningPopup::DailyCaption() {
  return "Daily solved";
}

bool WinningPopup::IsReviewDue(int playCount, int start, int interval) {
  return interval > 0 && (playCount - start) % interval == 0;
}

void WinningPopup::Init() {
  BasePopup::Init();
  nomalRoot = &UILayout::Require<UIElement>(*panel, "nomalRoot");
  dailyRoot = &UILayout::Require<UIElement>(*panel, "dailyRoot");
  nextBtn = &UILayout::Require<UIButton>(*panel, "nextBtn");
  replayBtn = &UILayout::Require<UIButton>(*panel, "replayBtn");
  replayDailyBtn = &UILayout::Require<UIButton>(*panel, "replayDailyBtn");
  homeDailyBtn = &UILayout::Require<UIButton>(*panel, "homeDailyBtn");
  txtLable = &UILayout::Require<UIText>(*panel, "txtLable");
  title = &UILayout::Require<UIText>(*panel, "title");
  starts.clear();
  for (int i = 1; i <= 3; ++i)
    starts.push_back(&UILayout::Require<UIImage>(*panel, "star" + std::to_string(i)));
  winElementUI.nomalTimeRecord = &UILayout::Require<UIText>(*panel, "nomalTimeRecord");
  winElementUI.nomalBestTime = &UILayout::Require<UIText>(*panel, "nomalBestTime");
  winElementUI.dailyTimeRecord = &UILayout::Require<UIText>(*panel, "dailyTimeRecord");
  winElementUI.dailyBestTime = &UILayout::Require<UIText>(*panel, "dailyBestTime");
  winElementUI.newBesttime = &UILayout::Require<UIElement>(*panel, "newBesttime");
  winElementUI.newDaily = &UILayout::Require<UIElement>(*panel, "newDaily");
  nextBtn->onClick.Add([this] { ToNext(); });
  replayBtn->onClick.Add([this] { ToReplay(); });
  replayDailyBtn->onClick.Add([this] { ToReplay(); });
  homeDailyBtn->onClick.Add([this] { ToDaily(); });
}

void WinningPopup::Show(std::shared_ptr<const BasePopupParam> param) {
  BasePopup::Show();
  context.audio.PlaySound("win");
  const auto* p = dynamic_cast<const WinningPopupParam*>(param.get());
  if (!p) return;
  onReplay = p->onReplay;
  onNext = p->onNext;
  onHome = p->onHome;
  onHomeDaily = p->onHomeDaily;
  isDaily = p->isDaily;
  userData = p->userData;
  ratingStart = p->ratingStart;
  ratingInterval = p->ratingInterval;
  requestReview = p->requestReview;
  resultInfo = std::make_unique<ResultInfo>(p->resultInfo);
  winElementUI.InitElement(*resultInfo);
  // The daily texts share the normal ones' places: only one set shows.
  for (UIText* t : {winElementUI.nomalTimeRecord, winElementUI.nomalBestTime})
    t->Parent()->SetActive(!isDaily);
  for (UIText* t : {winElementUI.dailyTimeRecord, winElementUI.dailyBestTime})
    t->Parent()->SetActive(isDaily);
  context.tracking.EndLevel(*resultInfo);
  PlayStars(resultInfo->star);
  // A daily result has its own caption: the day solved, with its stars like any level's.
  if (isDaily) txtLable->text = DailyCaption();
  if (title) title->text = isDaily ? PlayInfoPanelUI::FormatDay(resultInfo->dailyDay) : "Level complete";
  nomalRoot->SetActive(!isDaily);
  dailyRoot->SetActive(isDaily);
  RequestReview();
  if (userData && userData->uData.playCount == 3)
    context.tracking.TrackAttribution(TrackingKey::Complete3Games);
}

void WinningPopup::PlayStars(int stars) {
  txtLable->text = Praise(stars);
  for (UIImage* star : starts) star->SetActive(false);
  if (starAnimation) starAnimation->Kill();
  starAnimation = Tweens::Sequence();
  for (int k = 1; k <= std::min(stars, int(starts.size())); ++k) {
    UIImage& star = *starts[size_t(k - 1)];
    starAnimation->InsertCallback(StarStep * float(k), [&star, k, &audio = context.audio] {
      star.SetActive(true);
      star.localScale = {1.6f, 1.6f};
      UITweens::Scale(star, 1, StarLandSeconds);
      audio.PlaySound("Star_" + std::to_string(k));
    });
  }
}

void WinningPopup::RequestReview() {
  if (!userData) return;
  if (IsReviewDue(userData->uData.playCount, ratingStart, ratingInterval) && requestReview) requestReview();
}

void WinningPopup::ToNext() {
  if (!IsActive) return;  // one way on per result
  context.audio.PlaySound("clickBtn");
  if (userData) ++userData->uData.sessionCount;
  if (resultInfo) context.tracking.NextLevel(*resultInfo);
  Hide(nullptr);
  if (onNext) onNext();
}

void WinningPopup::ToReplay() {
  if (!IsActive) return;
  context.audio.PlaySound("clickBtn");
  if (userData) ++userData->uData.sessionCount;
  if (resultInfo) context.tracking.ReplayLevel(*resultInfo);
  Hide(onReplay);
}

void WinningPopup::ToHome() {
  if (!IsActive) return;
  context.audio.PlaySound("clickBtn");
  if (userData) {
    if (resultInfo) context.tracking.HomeLevel(*resultInfo, userData->uData.sessionCount);
    userData->uData.sessionCount = 0;
  }
  Hide(nullptr);
  // Leaving the level browser goes on to the next level once the browser has faded.
  auto next = onNext;
  if (onHome) onHome([next, &routines = context.Routines()] { routines.Delay(HomeNextDelay, next); });
}

void WinningPopup::ToDaily() {
  if (!IsActive) return;
  context.audio.PlaySound("clickBtn");
  Hide(onHomeDaily);
}

}  // namespace Mahjong
