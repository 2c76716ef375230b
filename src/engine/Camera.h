#pragma once
// The orthographic camera that looks at the world's x/y plane. Screen positions are pixels with the
// origin at the bottom-left corner and y growing upwards; world y grows upwards too.
#include "engine/core/Color.h"
#include "engine/core/Vector.h"

namespace Mahjong {

class Camera {
 public:
  Vector3 position{0, 0, -10};
  float orthographicSize = 5;  // half the visible height in world units
  Color backgroundColor{0.1f, 0.1f, 0.12f, 1};

  // The screen the camera draws to, in pixels; the application keeps it equal to the window.
  void SetScreenSize(int width, int height);
  int ScreenWidth() const { return screenWidth; }
  int ScreenHeight() const { return screenHeight; }
  // Width divided by height.
  float Aspect() const;
  // Screen pixels per world unit.
  float PixelsPerUnit() const;

  // Screen pixel (origin bottom-left) to a world point at depth `z`, and back (depth dropped).
  Vector3 ScreenToWorldPoint(Vector2 screen, float z = 0) const;
  Vector2 WorldToScreenPoint(Vector3 world) const;

 private:
  int screenWidth = 1080, screenHeight = 1920;
};

}  // namespace Mahjong
