#include "services/ServiceOptions.h"

#include <CLI/CLI.hpp>

#include "services/AdsManager.h"
#include "services/RemoteConfigManager.h"
#include "services/TrackingManager.h"

namespace Mahjong {

void ServiceOptions::AddFlags(CLI::App& app, ServiceOptions& options) {
  app.add_option("--remote-config", options.remoteConfig,
                 "Address (http:// or https://) of the remote configuration");
  app.add_option("--analytics", options.analytics,
                 "Address (http:// or https://) of the analytics collector that takes the events");
  app.add_flag("--no-ads", options.noAds, "Show no advertisements");
}

void ServiceOptions::Apply() const {
  RemoteConfigManager::SetCommandLineAddress(remoteConfig);
  TrackingManager::SetCommandLineAddress(analytics);
  AdsManager::SetCommandLineDisabled(noAds);
}

}  // namespace Mahjong
