#pragma once
// What the screens, popups and flows use of the running program: the engine's pieces (the frame loop
// with its routines, the resources, the interface canvas), the player's progress, and the application's
// own event hub, music and effects, and screen shape. The root builds it once and hands it down by reference;
// nothing reaches these any other way, so a test builds its own beside its own application.
#include "app/AspectHelpers.h"
#include "app/AudioManager.h"
#include "app/HEventSystem.h"
#include "engine/core/Routine.h"

namespace Mahjong {

class Application;
class Assets;
class Database;
class UICanvas;

struct AppContext {
  // Takes the engine's pieces from `app`; `app` and `progress` outlive the context.
  AppContext(Application& app, Database& progress);
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  Application& app;
  Assets& assets;
  UICanvas& canvas;
  Database& progress;
  HEventSystem events;
  AudioManager audio;
  GameObjectUtils aspect;

  Scheduler& Routines() const;
};

}  // namespace Mahjong
