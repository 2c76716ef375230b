#pragma once
// Input for headless runs of the interface: taps at canvas points and key presses, through SDL's
// event queue and one frame each, as a player's would arrive.
#include <SDL.h>

#include "engine/Application.h"
#include "engine/Headless.h"
#include "engine/ui/UICanvas.h"

namespace Mahjong::Testing {

inline void PushMouse(Application& app, Uint32 type, Vector2 canvasPoint) {
  const UICanvas& canvas = app.Canvas();
  const Vector2 pixels = canvas.CanvasToScreen(canvasPoint);
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.windowID = SDL_GetWindowID(app.Window());
  e.button.x = static_cast<int>(pixels.x);
  e.button.y = static_cast<int>(canvas.ScreenSize().y - pixels.y);
  SDL_PushEvent(&e);
}

// Down in one frame, up in the next.
inline void Tap(Application& app, Vector2 canvasPoint) {
  PushMouse(app, SDL_MOUSEBUTTONDOWN, canvasPoint);
  app.Step();
  PushMouse(app, SDL_MOUSEBUTTONUP, canvasPoint);
  app.Step();
}

inline void PressKey(Application& app, SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.windowID = SDL_GetWindowID(app.Window());
  SDL_PushEvent(&e);
  app.Step();
  e.type = SDL_KEYUP;
  SDL_PushEvent(&e);
}

inline void Frames(Application& app, int count) {
  for (int i = 0; i < count; ++i) app.Step();
}

inline Vector2 CentreOf(const UIElement& element) {
  return element.WorldRect().Center();
}

}  // namespace Mahjong::Testing
