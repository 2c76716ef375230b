#pragma once
// The interface canvas: a reference resolution scaled to the window, the element tree, pointer
// handling (presses, clicks, drags, focus) and the pointer-over-interface test.
#include <memory>

#include "engine/ui/UIElement.h"

namespace Mahjong {

class UICanvas {
 public:
  UICanvas();
  ~UICanvas();
  UICanvas(const UICanvas&) = delete;
  UICanvas& operator=(const UICanvas&) = delete;

  // The layout space: the reference resolution is scaled to the screen, matching its width (0), its
  // height (1) or a blend of the two (in between, on a logarithmic scale).
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 1;

  void SetScreenSize(int width, int height);
  Vector2Int ScreenSize() const { return screen; }
  // Window pixels per canvas unit.
  float ScaleFactor() const { return scale; }
  // The canvas in its own units (the reference resolution stretched to the screen's aspect).
  Vector2 Size() const;

  // The part of the screen clear of notches and rounded corners, in pixels from the bottom-left.
  // The whole screen unless the platform (or a test) says otherwise.
  UIRect SafeArea() const;
  void SetSafeArea(const UIRect& pixels) {
    safeArea = pixels;
    hasSafeArea = true;
  }

  Vector2 ScreenToCanvas(Vector2 screenPixels) const {
    return {screenPixels.x / scale, screenPixels.y / scale};
  }
  Vector2 CanvasToScreen(Vector2 canvas) const { return {canvas.x * scale, canvas.y * scale}; }

  UIElement& Root() { return *root; }
  // The topmost raycast target under a canvas point, behind no group that lets the pointer through.
  UIElement* HitTest(Vector2 canvasPoint) const;
  bool IsPointerOverUI(Vector2 screenPixels) const;

  // The element that receives typed text (a text field), or null.
  UIElement* Focused() const { return focused; }
  void SetFocus(UIElement* element);

  // ---- Driven by the application once per frame
  void ProcessInput();
  void Update(float deltaTime);
  void Draw(Graphics& graphics);

  // An element is going away: forget every reference to it.
  static void Forget(const UIElement* element);

 private:
  void Layout();
  std::unique_ptr<UIElement> root;
  Vector2Int screen{1080, 1920};
  float scale = 1;
  UIRect safeArea;
  bool hasSafeArea = false;
  UIElement* pressed = nullptr;
  UIElement* dragTarget = nullptr;
  UIElement* dragCandidate = nullptr;
  UIElement* focused = nullptr;
  Vector2 pressStart, lastPointer;
  bool dragging = false;
};

}  // namespace Mahjong
