/*
 * Binds each flag to a field of the given options. Parsing writes through these references later,
 * so the options must live until it is done.
 */
#include "services/ServiceOptions.h"

#include <CLI/CLI.hpp>

namespace Mahjong {

void ServiceOptions::AddFlags(CLI::App& app, ServiceOptions& options) {
  app.add_option("--remote-config", options.remoteConfig,
                 "Address (http:// or https://) of the remote configuration");
  app.add_option("--analytics", options.analytics,
                 "Address (http:// or https://) of the analytics collector that takes the events");
  app.add_flag("--no-ads", options.noAds, "Show no advertisements");
}

}  // namespace Mahjong
