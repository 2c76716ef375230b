#pragma once
// A horizontal page view: one page fills the view; a swipe turns to the next or previous page and
// the view snaps to a page when released.
#include <memory>

#include "engine/ui/UIElement.h"

namespace Mahjong {

class UIPageView : public UIElement {
 public:
  explicit UIPageView(std::string elementName = {});

  float snapTime = 0.25f;
  // The share of the view's width a swipe must cover to turn the page.
  float turnThreshold = 0.2f;
  Event<int> onPageChanged;

  UIElement& AddPage(std::unique_ptr<UIElement> page);
  int PageCount() const { return ChildCount(); }
  int CurrentPage() const { return current; }
  // Moves to page `index` (clamped); animated or at once. Reports a change of page.
  void GoToPage(int index, bool animated = true);
  float Offset() const { return offset; }

  void Update(float deltaTime) override;
  bool ClipsChildren() const override { return true; }
  bool WantsDrag() const override { return true; }
  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;

 private:
  void Layout();
  float offset = 0;  // 0 shows page 0; the view's width per page
  float dragStart = 0;
  int current = 0;
  TweenPtr snap;
};

}  // namespace Mahjong
