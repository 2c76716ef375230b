#include "engine/ui/PageView.h"

#include <algorithm>

namespace Mahjong {

UIPageView::UIPageView(std::string elementName) : UIElement(std::move(elementName)) {
  raycastTarget = true;
}

UIElement& UIPageView::AddPage(std::unique_ptr<UIElement> page) {
  UIElement& added = AddChild(std::move(page));
  Layout();
  return added;
}

void UIPageView::GoToPage(int index, bool animated) {
  if (PageCount() == 0) return;
  index = std::clamp(index, 0, PageCount() - 1);
  if (snap) snap->Kill();
  const float target = index * Size().x;
  if (animated && snapTime > 0) {
    snap = Tweens::To([this] { return offset; }, [this](float v) { offset = v; }, target, snapTime);
    snap->SetEase(Ease::OutCubic).SetTarget(this);
  } else {
    offset = target;
  }
  if (index != current) {
    current = index;
    onPageChanged.Raise(current);
  }
  Layout();
}

void UIPageView::Layout() {
  const float width = Size().x;
  for (int i = 0; i < ChildCount(); ++i) {
    UIElement& page = *GetChild(i);
    page.Stretch();
    page.anchoredPosition = {i * width - offset, 0};
  }
}

void UIPageView::Update(float) {
  Layout();
}

void UIPageView::OnBeginDrag(const PointerEvent& event) {
  if (snap) snap->Kill();
  dragStart = offset;
  offset -= event.delta.x;
}

void UIPageView::OnDrag(const PointerEvent& event) {
  const float max = std::max(0, PageCount() - 1) * Size().x;
  const bool outside = offset < 0 || offset > max;
  offset -= outside ? event.delta.x * 0.4f : event.delta.x;
}

void UIPageView::OnEndDrag(const PointerEvent&) {
  const float width = Size().x;
  if (width <= 0) return;
  const float moved = (offset - dragStart) / width;
  int target = current;
  if (moved > turnThreshold) target = current + 1;
  if (moved < -turnThreshold) target = current - 1;
  GoToPage(target, true);
}

}  // namespace Mahjong
