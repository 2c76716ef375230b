#include "engine/ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/ui/UICanvas.h"

namespace Mahjong {

namespace {
constexpr float WheelStep = 120;        // canvas units per wheel step
constexpr float Deceleration = 0.135f;  // velocity kept after one second of coasting
}  // namespace

UIScrollList::UIScrollList(std::string elementName) : UIElement(std::move(elementName)) {
  raycastTarget = true;
}

void UIScrollList::SetItemCount(int count) {
  itemCount = std::max(0, count);
  offset = std::clamp(offset, 0.f, MaxOffset());
  LayoutCells(true);
}

void UIScrollList::Refresh() {
  LayoutCells(true);
}

float UIScrollList::MaxOffset() const {
  const int rows = (itemCount + std::max(1, columns) - 1) / std::max(1, columns);
  const float content = 2 * padding + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  return std::max(0.f, content - Size().y);
}

void UIScrollList::SetOffset(float value) {
  offset = std::clamp(value, 0.f, MaxOffset());
  velocity = 0;
  scrollTarget = -1;
  LayoutCells(false);
}

float UIScrollList::RowOffset(int index) const {
  const int row = std::max(0, index) / std::max(1, columns);
  return row * (cellSize.y + spacing.y);
}

void UIScrollList::ScrollToIndex(int index, float speed) {
  const float target = std::clamp(RowOffset(index), 0.f, MaxOffset());
  velocity = 0;
  if (speed <= 0) {
    SetOffset(target);
    return;
  }
  scrollTarget = target;
  scrollSpeed = speed;
}

UIElement* UIScrollList::CellOf(int index) const {
  auto it = bound.find(index);
  return it == bound.end() ? nullptr : it->second;
}

void UIScrollList::LayoutCells(bool rebindAll) {
  const int cols = std::max(1, columns);
  const float rowHeight = cellSize.y + spacing.y;
  const float viewHeight = Size().y;
  int first = 0, last = -1;
  if (itemCount > 0 && rowHeight > 0) {
    const int firstRow = std::max(0, static_cast<int>(std::floor((offset - padding) / rowHeight)));
    const int lastRow = static_cast<int>(std::floor((offset + viewHeight - padding) / rowHeight));
    first = firstRow * cols;
    last = std::min(itemCount - 1, (lastRow + 1) * cols - 1);
  }
  // Cells that left the view become spare.
  std::vector<UIElement*> spare;
  for (auto it = bound.begin(); it != bound.end();) {
    if (it->first < first || it->first > last || rebindAll) {
      spare.push_back(it->second);
      it = bound.erase(it);
    } else {
      ++it;
    }
  }
  for (UIElement* cell : cells)
    if (std::find(spare.begin(), spare.end(), cell) == spare.end() &&
        std::none_of(bound.begin(), bound.end(), [&](const auto& b) { return b.second == cell; }))
      spare.push_back(cell);
  // The rows sit in the middle of a list wider than they are (a wide screen); padding is the least margin.
  const float rowWidth = cols * cellSize.x + (cols - 1) * spacing.x;
  const float left = std::max(padding, (Size().x - rowWidth) / 2);
  for (int index = first; index <= last; ++index) {
    UIElement* cell = CellOf(index);
    if (!cell) {
      if (!spare.empty()) {
        cell = spare.back();
        spare.pop_back();
      } else if (makeCell) {
        cell = &AddChild(makeCell());
        cells.push_back(cell);
      } else {
        break;
      }
      bound[index] = cell;
      cell->SetActive(true);
      if (bind) bind(*cell, index);
    }
    const int row = index / cols, col = index % cols;
    cell->anchorMin = cell->anchorMax = {0, 1};
    cell->pivot = {0, 1};
    cell->sizeDelta = cellSize;
    cell->anchoredPosition = {left + col * (cellSize.x + spacing.x), -(padding + row * rowHeight) + offset};
  }
  for (UIElement* cell : spare) cell->SetActive(false);
}

void UIScrollList::Update(float deltaTime) {
  const float max = MaxOffset();
  if (!dragging) {
    const Vector2 wheel = Input::MouseScrollDelta();
    const UICanvas* canvas = Canvas();
    if (wheel.y != 0 && canvas && WorldRect().Contains(canvas->ScreenToCanvas(Input::MousePosition()))) {
      offset = std::clamp(offset - wheel.y * WheelStep, 0.f, max);
      velocity = 0;
      scrollTarget = -1;
    }
    if (scrollTarget >= 0) {
      const float step = scrollSpeed * deltaTime;
      offset = std::abs(scrollTarget - offset) <= step ? scrollTarget
                                                       : offset + std::copysign(step, scrollTarget - offset);
      if (offset == scrollTarget) scrollTarget = -1;
    } else if (velocity != 0) {
      offset += velocity * deltaTime;
      velocity *= std::pow(Deceleration, deltaTime);
      if (std::abs(velocity) < 1 || offset < 0 || offset > max) velocity = 0;
    }
    // Springs back after a drag past either end.
    if (offset < 0) offset = std::min(0.f, offset * std::pow(0.001f, deltaTime) + 0.5f);
    if (offset > max) offset = std::max(max, max + (offset - max) * std::pow(0.001f, deltaTime) - 0.5f);
  }
  LayoutCells(false);
}

void UIScrollList::OnBeginDrag(const PointerEvent& event) {
  dragging = true;
  velocity = 0;
  scrollTarget = -1;
  offset += event.delta.y;
}

void UIScrollList::OnDrag(const PointerEvent& event) {
  const float max = MaxOffset();
  // Past either end the list follows the finger at half speed.
  const bool outside = offset < 0 || offset > max;
  offset += outside ? event.delta.y * 0.5f : event.delta.y;
  const float dt = 1.f / 60;
  velocity = velocity * 0.5f + event.delta.y / dt * 0.5f;
}

void UIScrollList::OnEndDrag(const PointerEvent&) {
  dragging = false;
}

}  // namespace Mahjong
