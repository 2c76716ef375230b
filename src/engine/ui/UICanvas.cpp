#include "engine/ui/UICanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "engine/Input.h"

namespace Mahjong {

namespace {
std::vector<UICanvas*>& Canvases() {
  static std::vector<UICanvas*> canvases;
  return canvases;
}

// A press that moves further than this (canvas units) becomes a drag.
constexpr float DragThreshold = 12;
}  // namespace

UICanvas::UICanvas() : root(std::make_unique<UIElement>("Canvas")) {
  root->anchorMin = root->anchorMax = root->pivot = {0, 0};
  root->canvasOfRoot = this;
  Canvases().push_back(this);
  SetScreenSize(screen.x, screen.y);
}

UICanvas::~UICanvas() {
  std::erase(Canvases(), this);
  root.reset();
}

void UICanvas::Forget(const UIElement* element) {
  for (UICanvas* canvas : Canvases()) {
    if (canvas->pressed == element) canvas->pressed = nullptr;
    if (canvas->dragTarget == element) canvas->dragTarget = nullptr;
    if (canvas->dragCandidate == element) canvas->dragCandidate = nullptr;
    if (canvas->focused == element) canvas->SetFocus(nullptr);
  }
}

void UICanvas::SetScreenSize(int width, int height) {
  screen = {std::max(1, width), std::max(1, height)};
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  scale = std::exp2(logW + (logH - logW) * std::clamp(matchWidthOrHeight, 0.f, 1.f));
  Layout();
}

void UICanvas::Layout() {
  root->anchoredPosition = {0, 0};
  root->sizeDelta = Size();
}

Vector2 UICanvas::Size() const {
  return {screen.x / scale, screen.y / scale};
}

UIRect UICanvas::SafeArea() const {
  if (hasSafeArea) return safeArea;
  return {0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)};
}

UIElement* UICanvas::HitTest(Vector2 point) const {
  const std::function<UIElement*(UIElement&)> visit = [&](UIElement& e) -> UIElement* {
    if (!e.active || !e.blocksRaycasts) return nullptr;
    if (e.ClipsChildren() && !e.WorldRect().Contains(point)) return nullptr;
    for (int i = e.ChildCount() - 1; i >= 0; --i)
      if (UIElement* hit = visit(*e.GetChild(i))) return hit;
    return e.raycastTarget && e.WorldRect().Contains(point) ? &e : nullptr;
  };
  return visit(*root);
}

bool UICanvas::IsPointerOverUI(Vector2 screenPixels) const {
  return HitTest(ScreenToCanvas(screenPixels)) != nullptr;
}

void UICanvas::SetFocus(UIElement* element) {
  if (focused == element) return;
  focused = element;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;  // no window: nothing to tell the platform
  if (focused)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

void UICanvas::ProcessInput() {
  if (Input::TouchCount() == 0) return;
  const Touch& touch = Input::GetTouch(0);
  const Vector2 at = ScreenToCanvas(touch.position);
  const PointerEvent event{at, {at.x - lastPointer.x, at.y - lastPointer.y}};
  switch (touch.phase) {
    case TouchPhase::Began: {
      pressed = HitTest(at);
      dragTarget = nullptr;
      dragCandidate = nullptr;
      dragging = false;
      pressStart = lastPointer = at;
      for (UIElement* e = pressed; e; e = e->Parent())
        if (e->WantsDrag()) {
          dragCandidate = e;
          break;
        }
      if (focused && focused != pressed) SetFocus(nullptr);
      if (pressed) pressed->OnPointerDown({at, {}});
      break;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (!dragging && dragCandidate &&
          std::hypot(at.x - pressStart.x, at.y - pressStart.y) > DragThreshold) {
        dragging = true;
        dragTarget = dragCandidate;
        if (pressed) pressed->OnPressCanceled();
        pressed = nullptr;
        dragTarget->OnBeginDrag({at, {at.x - pressStart.x, at.y - pressStart.y}});
      } else if (dragging && dragTarget && (event.delta.x != 0 || event.delta.y != 0)) {
        dragTarget->OnDrag(event);
      }
      lastPointer = at;
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      if (dragging && dragTarget) {
        if (event.delta.x != 0 || event.delta.y != 0) dragTarget->OnDrag(event);
        dragTarget->OnEndDrag(event);
      } else if (pressed) {
        UIElement* target = pressed;
        target->OnPointerUp(event);
        // The element may have been removed by its own callbacks (Forget clears `pressed`).
        if (pressed == target && touch.phase == TouchPhase::Ended && HitTest(at) == target)
          target->OnClick(event);
      }
      pressed = dragTarget = dragCandidate = nullptr;
      dragging = false;
      break;
  }
}

void UICanvas::Update(float deltaTime) {
  const std::function<void(UIElement&)> visit = [&](UIElement& e) {
    if (!e.active) return;
    e.Update(deltaTime);
    for (int i = 0; i < e.ChildCount(); ++i) visit(*e.GetChild(i));
  };
  visit(*root);
}

void UICanvas::Draw(Graphics& graphics) {
  SDL_Renderer* renderer = graphics.Renderer();
  const float screenHeight = static_cast<float>(screen.y);
  const std::function<void(UIElement&, float)> visit = [&](UIElement& e, float parentAlpha) {
    if (!e.active) return;
    const float alpha = parentAlpha * e.alpha;
    if (alpha <= 0) return;
    const UIDrawContext context{graphics, scale, screenHeight, alpha};
    e.Draw(context);
    if (e.ChildCount() == 0) return;
    SDL_Rect previous{};
    const bool clipped = e.ClipsChildren();
    const bool hadClip = SDL_RenderIsClipEnabled(renderer);
    if (clipped) {
      SDL_RenderGetClipRect(renderer, &previous);
      const SDL_FRect r = context.ToPixels(e.WorldRect());
      SDL_Rect clip{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                    static_cast<int>(std::ceil(r.w)), static_cast<int>(std::ceil(r.h))};
      if (hadClip) SDL_IntersectRect(&clip, &previous, &clip);
      SDL_RenderSetClipRect(renderer, &clip);
    }
    for (int i = 0; i < e.ChildCount(); ++i) visit(*e.GetChild(i), alpha);
    if (clipped) SDL_RenderSetClipRect(renderer, hadClip ? &previous : nullptr);
  };
  visit(*root, 1);
}

}  // namespace Mahjong
