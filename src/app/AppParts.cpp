#include "app/AppParts.h"

#include <spdlog/spdlog.h>

#include "app/BaseUIMain.h"
#include "engine/core/SaveHealth.h"
#include "game/GameManager.h"
#include "services/RemoteConfigManager.h"

namespace Mahjong {

AppParts::AppParts(Application& application, AppOptions opts)
    : app(application),
      context(application, progress),
      options(std::move(opts)),
      userData(options.localNow ? options.localNow : LocalClock(LocalNowTicks)),
      ownRemoteConfig(options.remoteConfig ? nullptr : std::make_unique<RemoteConfigManager>()),
      remoteConfig(options.remoteConfig ? *options.remoteConfig : *ownRemoteConfig) {}

AppParts::~AppParts() = default;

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
