#include "engine/Camera.h"

namespace Mahjong {

void Camera::SetScreenSize(int width, int height) {
  screenWidth = width > 0 ? width : 1;
  screenHeight = height > 0 ? height : 1;
}

float Camera::Aspect() const {
  return static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
}

float Camera::PixelsPerUnit() const {
  return screenHeight / (2 * orthographicSize);
}

Vector3 Camera::ScreenToWorldPoint(Vector2 screen, float z) const {
  const float ppu = PixelsPerUnit();
  return {position.x + (screen.x - screenWidth * 0.5f) / ppu,
          position.y + (screen.y - screenHeight * 0.5f) / ppu, z};
}

Vector2 Camera::WorldToScreenPoint(Vector3 world) const {
  const float ppu = PixelsPerUnit();
  return {(world.x - position.x) * ppu + screenWidth * 0.5f,
          (world.y - position.y) * ppu + screenHeight * 0.5f};
}

}  // namespace Mahjong
