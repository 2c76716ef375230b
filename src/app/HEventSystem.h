#pragma once
// The application-wide event hub: notifications that cross screens without either knowing the other.
// One per program, in the context the root hands down (AppContext).
#include <functional>

#include "engine/core/Event.h"

namespace Mahjong {

struct HEventSystem {
  // Raised when the screen's shape changes; the aspect helpers re-apply their scaling.
  Event<> OnResolutionChange;
  // The settings are applied and the first level opens: the splash fades.
  Event<> DoneUpdateSetting;
  // The player confirmed quitting: everything is saved before the program ends.
  Event<> OnAppQuit;
  // Assigned by the gameplay screen: the help panel and the banner trade places.
  std::function<void()> HideBanner;
  std::function<void()> ShowBanner;
};

}  // namespace Mahjong
