#pragma once
// The tuning values that can change without an update: advertising frequency, the rating prompt schedule,
// the automatic hint delay, the banner delay and a new player's first tile set and music.
//
// The remote service is one JSON object ({"auto_hint_time": 20, ...}) fetched over HTTP(S) without waiting
// (Http::Start: a worker on the desktop, the page's fetch in the browser); the frame loop calls Poll() to
// take the result on the main thread. The address comes from --remote-config URL (in the browser the
// page's ?remote-config=URL), else MAHJONG_REMOTE_CONFIG_URL, else the preference "remote_config_url",
// else there is none and the game runs offline on the defaults and the stored copies.
//
// The platform's services own the one the game uses and hand it to the application's start-up; the
// game itself holds the settled values (Values()). Every operation runs on the main thread.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "services/Http.h"
#include "services/RemoteValues.h"

namespace Mahjong {

class RemoteConfigManager {
 public:
  // ---- Keys (also the preference keys of the stored copies, "config_music" excepted)
  static constexpr std::string_view MusicKey = "config_music";
  static constexpr std::string_view TileSetKey = "config_tile_set";
  static constexpr std::string_view InterAdIntervalKey = "config_inter_ad_interval";
  static constexpr std::string_view ratingKey = "config_rating_interval";
  static constexpr std::string_view startRatingKey = "config_rating_start";
  static constexpr std::string_view config_inter_ad_startKey = "config_inter_ad_start";
  static constexpr std::string_view auto_hint_timeKey = "auto_hint_time";
  static constexpr std::string_view show_banner_durationKey = "show_banner_duration";
  // The preference that may name the configuration address.
  static constexpr std::string_view AddressPreferenceKey = "remote_config_url";
  static constexpr std::string_view AddressEnvironment = "MAHJONG_REMOTE_CONFIG_URL";
  // How long the start-up waits for the fetch before SafeLock settles the configuration.
  static constexpr float SafeLockSeconds = 3;

  // `commandLineAddress` is the command line's --remote-config value (empty: not given).
  explicit RemoteConfigManager(std::string commandLineAddress = {});
  ~RemoteConfigManager();
  RemoteConfigManager(const RemoteConfigManager&) = delete;
  RemoteConfigManager& operator=(const RemoteConfigManager&) = delete;

  // ---- Values (what the services read, at the time of use)
  int MusicRawValue = 0;
  int TileSetValue = 0;
  int InterAdInterval = 1;
  int config_inter_ad_start = 3;
  int ratingnumber = 5;
  int startRatingNumber = 2;
  int show_banner_duration = 10;
  int auto_hint_time = 15;
  bool isInit = false;
  bool DoneInit = false;  // settled: fetched, failed, reloaded or capped
  bool InitOk = false;    // values really fetched from the service were applied

  bool MusicValue() const { return MusicRawValue != 0; }
  // The values now, for the game to hold (the fields above stay the services' own).
  RemoteValues Values() const {
    return {.music = MusicRawValue,
            .tileSet = TileSetValue,
            .interAdInterval = InterAdInterval,
            .interAdStart = config_inter_ad_start,
            .ratingInterval = ratingnumber,
            .ratingStart = startRatingNumber,
            .showBannerDuration = show_banner_duration,
            .autoHintTime = auto_hint_time,
            .fetched = InitOk};
  }

  // ---- Start-up
  // First run: the registered defaults, then a fetch of the address in the background (none: settles at
  // once without InitOk). Runs once per manager.
  void Init();
  // Later runs: every value but the music from its stored copy (the present value when absent); DoneInit.
  void ReloadOldData();
  // The cap on the wait: applies what the service holds now (fetched values only; a value that was never
  // fetched keeps what it has) and settles. InitOk only when values were really fetched.
  void SafeLock();
  // Copies the service's fetched values into the fields and stores them in the preferences. Values that
  // were not fetched are neither changed nor stored.
  void RefrectProperties();
  // Called by the frame loop once per frame: takes a finished fetch and continues on the main thread.
  void Poll();

  // ---- The address
  // Replaces the command line's address (empty: none). Read by Init.
  void SetCommandLineAddress(std::string url);
  // The address Init would fetch now: command line, environment, preference, else empty.
  std::string Address() const;

  // ---- Bounds of one fetch (the defaults suit the game; tests shorten them)
  // (connect 2 s, read 2.5 s, the whole exchange 2.8 s so a trickling server cannot hold it longer, 64 KiB)
  using Limits = Http::Limits;
  void SetLimits(const Limits& limits);
  Limits GetLimits() const;

  // ---- Checking fetched content
  // One value checked against its key's kind and range: the value, or nothing with the reason in `why`.
  // Keys the game does not know are ignored (nothing, empty reason).
  static std::optional<int> CheckValue(std::string_view key, const nlohmann::json& value, std::string& why);
  // A fetched body: the accepted values by key; a refused value is logged (with the value kept) and left
  // out. Throws naming what is wrong when the body is not one JSON object.
  std::map<std::string, int> ParseBody(std::string_view body) const;

  // Is a fetch under way?
  bool Fetching() const;

  // Back to the state at program start (tests; a restart). A fetch still running is abandoned.
  void Reset();

 private:
  void Settle(bool ok);
  void Handle(const Http::Result& result);

  std::map<std::string, int> defaults;      // registered with the service
  std::map<std::string, int> activated;     // fetched, checked and activated
  std::shared_ptr<Http::Exchange> pending;  // the fetch under way
  std::string commandLine;
  Limits limits = DefaultLimits();
  static Limits DefaultLimits() { return {2, 2.5, 2.8, 64 * 1024}; }
};

}  // namespace Mahjong
