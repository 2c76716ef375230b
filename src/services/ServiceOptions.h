#pragma once
// The services' command-line flags: --remote-config URL, --analytics URL and --no-ads.
#include <string>

namespace CLI {
class App;
}

namespace Mahjong {

struct ServiceOptions {
  std::string remoteConfig;  // --remote-config URL
  std::string analytics;     // --analytics URL
  bool noAds = false;        // --no-ads

  // The values go to the services the platform makes (PlatformServices).
  static void AddFlags(CLI::App& app, ServiceOptions& options);
};

}  // namespace Mahjong
