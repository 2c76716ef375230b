#pragma once
// The daily challenges: the month calendar, the day's state, the play control and the gift.
#include <cstdint>
#include <functional>
#include <memory>

#include "app/BaseScreen.h"
#include "app/Tarvesh_Data.h"

namespace Mahjong {

class UIButton;
class UserData;

struct DailyScreenParam : BaseScreenParam {
  DailyScreenParam(std::function<void(int, const CalendarDate&)> onPlayDaily, std::function<void()> onExit,
                   bool isFromWin, std::function<void()> onShowPopupGift = nullptr)
      : BaseScreenParam(std::move(onExit)),
        onPlayDaily(std::move(onPlayDaily)),
        onShowPopupGift(std::move(onShowPopupGift)),
        isFromWin(isFromWin) {}
  const std::function<void(int, const CalendarDate&)> onPlayDaily;
  const std::function<void()> onShowPopupGift;
  const bool isFromWin;
  std::function<int(int)> updateSkin;
};

class DailyScreen : public BaseScreen {
 public:
  static constexpr const char* ClassName = "DailyScreen";
  explicit DailyScreen(AppContext& context) : BaseScreen(ClassName, context) {}

  std::unique_ptr<Tarvesh_Data> data;
  UIButton* backBtn = nullptr;
  UIElement* bound = nullptr;
  UserData* userdata = nullptr;  // set by the controller before the first use
  std::function<int(int)> updateSkin;
  std::function<void(int, const CalendarDate&)> onPlayDaily;
  std::function<void()> onShowPopupGift;
  bool isFromWin = false;
  UIElement* rectDailyPanel = nullptr;
  bool isRefreshLayout = false;

  void Init() override;
  void Show(std::shared_ptr<const BaseScreenParam> param) override;
  using BaseScreen::Show;
  // The day of `tick` becomes the selected day and is recorded as won.
  void FinishDaily(std::int64_t tick);
  void Hide() override;
  void Back() override;
  void OnDailyClickPlay(int dayOfYear, const CalendarDate& date);
  void OnShowPopupGift();
};

}  // namespace Mahjong
