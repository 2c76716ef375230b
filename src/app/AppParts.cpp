#include "app/AppParts.h"

#include <spdlog/spdlog.h>

#include "app/BaseUIMain.h"
#include "app/GamePlayScreen.h"
#include "app/HEventSystem.h"
#include "engine/core/SaveHealth.h"
#include "game/GameManager.h"
#include "services/RemoteConfigManager.h"

namespace Mahjong {

AppParts::AppParts(Application& application, AppOptions opts)
    : app(application),
      options(std::move(opts)),
      events(HEventSystem::Instance()),
      userData(options.localNow ? options.localNow : LocalClock(LocalNowTicks)),
      ownRemoteConfig(options.remoteConfig ? nullptr : std::make_unique<RemoteConfigManager>()),
      remoteConfig(options.remoteConfig ? *options.remoteConfig : *ownRemoteConfig) {}

AppParts::~AppParts() {
  // The screens live on the window's canvas, longer than the game: the play screen lets go of it first.
  if (screen) screen->ReleaseGame();
}

void AppParts::SaveSettings() {
  try {
    userData.Save();
    SaveHealth::Succeeded("settings");
  } catch (const std::exception& e) {
    if (!SaveHealth::Troubled()) spdlog::error("saving the settings failed: {}", e.what());
    SaveHealth::Failed("settings", e);
  }
}

bool AppParts::SaveTroubleUntold() const {
  return SaveHealth::Troubled() && SaveHealth::Spell() != toldSpell;
}

}  // namespace Mahjong
