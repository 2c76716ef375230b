#pragma once
// Dear ImGui over the application's window and renderer: events in through the application's event
// hook, a new frame at the start of every frame, drawing once the world and the interface are drawn.
// The mouse is fed from the events themselves, so scripted input (which SDL's mouse state never sees)
// reaches the panels as a real mouse does.
#include <SDL.h>

#include <vector>

#include "engine/core/Event.h"

namespace Mahjong {

class Application;

class ImGuiLayer {
 public:
  explicit ImGuiLayer(Application& app);
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Starts the panels' frame; call once per frame before any ImGui call.
  void NewFrame();
  // Whether the panels take the mouse or the keyboard this frame.
  bool WantsMouse() const;
  bool WantsKeyboard() const;
  // Fills rect (window pixels) opaquely under this frame's panels. The software renderer blends every
  // pixel of the panels' triangles; the large fixed panels draw no background of their own and get
  // this plain fill instead, which costs a fraction.
  void AddBackdrop(const SDL_FRect& rect);

 private:
  void OnEvent(const SDL_Event& e);
  void Render();

  Application& app;
  Event<const SDL_Event&>::Handle eventHandle = 0;
  Event<>::Handle drawnHandle = 0;
  float mouseX = -1, mouseY = -1;
  bool held[3] = {false, false, false};
  bool pressed[3] = {false, false, false};  // went down since the last frame, even if up again already
  bool frameStarted = false;
  std::vector<SDL_FRect> backdrops, drawnBackdrops;
};

}  // namespace Mahjong
