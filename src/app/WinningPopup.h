#pragma once
// The result of a won level: stars with their sounds, the time left and the best time, and the ways
// on (next, replay, home; for a daily level replay and the calendar).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BasePopup.h"
#include "data/PlayInfo.h"
#include "engine/core/Tween.h"

namespace Mahjong {

class UIImage;
class UIText;
class UserData;

// What the result is shown with, by name: WinningPopupParam({.resultInfo = r, .onNext = ...}).
struct WinningPopupFields {
  ResultInfo resultInfo;
  bool isDaily = false;
  std::function<void()> onReplay{};
  std::function<void()> onNext{};
  std::function<void(std::function<void()>)> onHome{};  // the level browser; its argument runs on leaving it
  std::function<void()> onHomeDaily{};                  // the calendar
  // The settings the result counts in (null: nothing counted, no rating prompt).
  UserData* userData = nullptr;
  // The rating prompt after the ratingStart-th result, then every ratingInterval-th one; requestReview
  // asks for the rating (empty: no prompt).
  int ratingStart = 2, ratingInterval = 5;
  std::function<void()> requestReview{};
};

struct WinningPopupParam : BasePopupParam, WinningPopupFields {
  explicit WinningPopupParam(WinningPopupFields fields) : WinningPopupFields(std::move(fields)) {}
};

// The time texts and the best time of the level, kept in the preferences.
struct WinElementUI {
  UIText* nomalTimeRecord = nullptr;
  UIText* nomalBestTime = nullptr;
  UIText* dailyTimeRecord = nullptr;
  UIText* dailyBestTime = nullptr;
  UIElement* newBesttime = nullptr;
  UIElement* newDaily = nullptr;

  void InitElement(const ResultInfo& resultInfo);
  // Seconds as m:ss, rounded to the nearest second (61.7 -> "1:02").
  static std::string UpdateTime(float time);
  // "3_12" for pack 3 level 12; "DailyMarch_07_2026" for the daily level of 7 March 2026.
  static std::string BestTimeKey(const ResultInfo& resultInfo);
  // More seconds left is better: a better time is stored and marked as new; the best is returned.
  std::string SaveBestTime(const ResultInfo& resultInfo);
};

class WinningPopup : public BasePopup {
 public:
  static constexpr const char* ClassName = "WinningPopup";
  explicit WinningPopup(AppContext& context) : BasePopup(ClassName, context) {}

  WinElementUI winElementUI;
  UIElement* nomalRoot = nullptr;
  UIButton* nextBtn = nullptr;
  UIButton* replayBtn = nullptr;
  UIElement* dailyRoot = nullptr;
  UIButton* replayDailyBtn = nullptr;
  UIButton* homeDailyBtn = nullptr;
  std::vector<UIImage*> starts;
  UIText* txtLable = nullptr;
  UIText* title = nullptr;  // under the ribbon: "Level complete", or the daily's date
  UserData* userData = nullptr;
  std::function<void()> onNext, onReplay, onHomeDaily;
  std::function<void(std::function<void()>)> onHome;
  std::unique_ptr<ResultInfo> resultInfo;
  bool isDaily = false;

  void Init() override;
  void Show(std::shared_ptr<const BasePopupParam> param) override;
  using BasePopup::Show;
  // The home button, and the back key through the base popup's step: a desktop player expects Escape
  // to leave a popup, and home is the way on that keeps the result.
  void ToExit() override { ToHome(); }

  void ToNext();
  void ToReplay();
  void ToHome();
  void ToDaily();
  void RequestReview();

  // The praise of a star count ("" for none).
  static std::string Praise(int stars);
  // The ribbon's caption of a daily result, whatever its stars.
  static std::string DailyCaption();
  // The rating prompt comes after the start-th result and then every interval-th one (truncating
  // remainder, as the schedule always had it).
  static bool IsReviewDue(int playCount, int start, int interval);
  // From the result's fields.
  int ratingStart = 2, ratingInterval = 5;
  std::function<void()> requestReview;

 private:
  void PlayStars(int stars);
  TweenPtr starAnimation;
};

}  // namespace Mahjong
