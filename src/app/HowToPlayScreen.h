#pragma once
// How to play: the pages of "UI/HowToPlay" (Page_1, Page_2, ...) in a snapping page view, with a dot
// per page that jumps to it and buttons to turn the pages.
#include <vector>

#include "app/BasePopup.h"

namespace Mahjong {

class UIPageView;
class UIImage;

struct HowToPlayScreenParam : BasePopupParam {
  using BasePopupParam::BasePopupParam;
};

class HowToPlayScreen : public BasePopup {
 public:
  static constexpr const char* ClassName = "HowToPlayScreen";
  explicit HowToPlayScreen(AppContext& context) : BasePopup(ClassName, context) {}

  UIPageView* scrollsnap = nullptr;
  std::vector<UIButton*> dots;

  void Init() override;
  void Show(std::shared_ptr<const BasePopupParam> param) override;
  using BasePopup::Show;
  void OnPageClick(int pageID);

 private:
  void MarkPage(int page);
};

}  // namespace Mahjong
