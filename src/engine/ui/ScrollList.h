#pragma once
// A vertical scrolling list or grid that makes only the cells in view (plus one row) and reuses
// them as the list scrolls: each visible cell is handed the index of its item.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/ui/UIElement.h"

namespace Mahjong {

class UIScrollList : public UIElement {
 public:
  explicit UIScrollList(std::string elementName = {});

  Vector2 cellSize{300, 300};
  Vector2 spacing{0, 0};
  int columns = 1;  // 1: a list; more: a grid filled row by row
  float padding = 0;

  // Makes a new cell; the list calls it only while it has no spare cell.
  void SetCellFactory(std::function<std::unique_ptr<UIElement>()> factory) { makeCell = std::move(factory); }
  // Fills a cell with item `index`.
  void SetBinder(std::function<void(UIElement& cell, int index)> binder) { bind = std::move(binder); }
  // Gives the list its items; cells in view are bound again.
  void SetItemCount(int count);
  template <typename T>
  void SetData(std::vector<T> records, std::function<void(UIElement&, const T&)> binder) {
    auto shared = std::make_shared<std::vector<T>>(std::move(records));
    SetBinder([shared, binder](UIElement& cell, int index) { binder(cell, (*shared)[index]); });
    SetItemCount(static_cast<int>(shared->size()));
  }
  int ItemCount() const { return itemCount; }
  // Binds every cell in view again.
  void Refresh();

  // Scroll position: 0 shows the first row at the top; MaxOffset shows the end.
  float Offset() const { return offset; }
  void SetOffset(float value);
  float MaxOffset() const;
  // Scrolls until the row of item `index` is at the top (or the end is reached), at `speed` canvas
  // units per second; at once when `speed` <= 0.
  void ScrollToIndex(int index, float speed);
  bool IsScrolling() const { return scrollTarget >= 0 || velocity != 0; }

  // The cell showing item `index`, or null when it is not in view.
  UIElement* CellOf(int index) const;
  int CellCount() const { return static_cast<int>(cells.size()); }

  void Update(float deltaTime) override;
  bool ClipsChildren() const override { return true; }
  bool WantsDrag() const override { return true; }
  void OnBeginDrag(const PointerEvent&) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent&) override;

 private:
  float RowOffset(int index) const;
  void LayoutCells(bool rebindAll);

  std::function<std::unique_ptr<UIElement>()> makeCell;
  std::function<void(UIElement&, int)> bind;
  int itemCount = 0;
  float offset = 0, velocity = 0, scrollTarget = -1, scrollSpeed = 0;
  bool dragging = false;
  std::map<int, UIElement*> bound;  // item index -> cell in view
  std::vector<UIElement*> cells;    // every cell made, in view or spare
};

}  // namespace Mahjong
