#pragma once
// The start-up splash over everything: the background, the title art and, should start-up take more
// than a second, the "Loading" text with its dots. It fades away once the game is ready.
#include "engine/ui/UIElement.h"

namespace Mahjong {

class Assets;

class LandingScreen : public UIElement {
 public:
  static constexpr float FadeOutTime = 0.5f;
  // The art comes from `assets`.
  explicit LandingScreen(Assets& assets);
  // Fades to transparent, then deactivates itself; once.
  void Hide();
  bool IsHiding() const { return hiding; }
  void Update(float deltaTime) override;

 private:
  UIText* loading = nullptr;
  float clock = 0;
  int dots = 0;
  bool fadedIn = false, hiding = false;
};

}  // namespace Mahjong
