#include "app/HowToPlayScreen.h"

#include <filesystem>

#include "app/AppContext.h"
#include "engine/Assets.h"
#include "engine/core/Resources.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"

namespace Mahjong {

namespace {
constexpr float DotSize = 36, DotGap = 24;
}

void HowToPlayScreen::Init() {
  BasePopup::Init();
  scrollsnap = &UILayout::Require<UIPageView>(*panel, "scrollsnap");
  UIElement& dotsRoot = UILayout::Require<UIElement>(*panel, "dots");
  for (int i = 1;; ++i) {
    const std::string name = "UI/HowToPlay/Page_" + std::to_string(i);
    std::error_code error;
    if (!std::filesystem::exists(Resources::PathOf(name, ".png"), error)) break;
    auto page = std::make_unique<UIImage>("page" + std::to_string(i));
    page->sprite = context.assets.LoadSprite(name);
    page->preserveAspect = true;
    scrollsnap->AddPage(std::move(page));
  }
  const int count = scrollsnap->PageCount();
  for (int i = 0; i < count; ++i) {
    UIButton& dot = dotsRoot.Add<UIButton>("dot" + std::to_string(i + 1));
    dot.sprite = context.assets.LoadSprite("UI/Common/RoundButton_Grey");
    dot.SetSize({DotSize, DotSize});
    dot.anchoredPosition = {(float(i) - float(count - 1) / 2) * (DotSize + DotGap), 0};
    dot.onClick.Add([this, i] { OnPageClick(i); });
    dots.push_back(&dot);
  }
  UILayout::Require<UIButton>(*panel, "nextPageBtn").onClick.Add([this] {
    OnPageClick(scrollsnap->CurrentPage() + 1);
  });
  UILayout::Require<UIButton>(*panel, "prevPageBtn").onClick.Add([this] {
    OnPageClick(scrollsnap->CurrentPage() - 1);
  });
  scrollsnap->onPageChanged.Add([this](int page) { MarkPage(page); });
}

void HowToPlayScreen::Show(std::shared_ptr<const BasePopupParam> param) {
  BasePopup::Show();
  if (param) onExit = param->onExit;
  scrollsnap->GoToPage(0, false);
  MarkPage(0);
}

void HowToPlayScreen::OnPageClick(int pageID) {
  context.audio.PlaySound("clickBtn");
  scrollsnap->GoToPage(pageID);
}

void HowToPlayScreen::MarkPage(int page) {
  for (int i = 0; i < int(dots.size()); ++i)
    dots[size_t(i)]->sprite =
        context.assets.LoadSprite(i == page ? "UI/Common/RoundButton_Orange" : "UI/Common/RoundButton_Grey");
}

}  // namespace Mahjong
