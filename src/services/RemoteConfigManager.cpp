/*
 * Fills a handful of integer game settings from registered defaults, stored copies and a JSON
 * object fetched over HTTP. Init sets the defaults and starts the fetch, Poll picks up the
 * finished exchange, and Handle checks the values, collects them in activated and lets
 * RefrectProperties copy them to the fields and the preferences. ReloadOldData takes the stored
 * copies instead. Init writes over the fields, so it must not follow ReloadOldData if the stored
 * values are to last. DoneInit says that the settings may be used, InitOk that fetched values are
 * among them.
 */
#include "services/RemoteConfigManager.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "engine/Preferences.h"
#include "engine/core/JsonFields.h"
#include "services/Http.h"
#include "services/StoredValue.h"

namespace Mahjong {

namespace {

using RC = RemoteConfigManager;
using nlohmann::json;

// Every key with its field, the default registered with the service, the stored-copy rule and the range
// a value must lie in before the game uses it.
struct KeyInfo {
  std::string_view key;
  // A pointer to member, so that one loop over the table can set, check and store each setting.
  int RC::*field;
  int startValue;  // at program start
  int registered;  // the default registered by Init
  bool stored;     // kept in the preferences
  int min, max;
};

// The one list of settings: a key missing here is ignored in an answer, and a new setting needs
// its row.
const std::vector<KeyInfo>& Keys() {
  static const std::vector<KeyInfo> keys = {
      {RC::MusicKey, &RC::MusicRawValue, 0, 1, false, 0, 64},
      {RC::TileSetKey, &RC::TileSetValue, 0, 0, true, 0, 64},
      {RC::InterAdIntervalKey, &RC::InterAdInterval, 1, 2, true, 0, 1000},
      {RC::ratingKey, &RC::ratingnumber, 5, 5, true, 0, 1000},
      {RC::startRatingKey, &RC::startRatingNumber, 2, 2, true, 0, 1000},
      {RC::config_inter_ad_startKey, &RC::config_inter_ad_start, 3, 3, true, 0, 1000},
      {RC::auto_hint_timeKey, &RC::auto_hint_time, 15, 15, true, 1, 600},
      {RC::show_banner_durationKey, &RC::show_banner_duration, 10, 10, true, 1, 600},
  };
  return keys;
}

// The pointer leads into the static table and stays valid; null means a key the game does not
// know.
const KeyInfo* Find(std::string_view key) {
  for (const KeyInfo& k : Keys())
    if (k.key == key) return &k;
  return nullptr;
}

}  // namespace

RemoteConfigManager::RemoteConfigManager(std::string commandLineAddress)
    : commandLine(std::move(commandLineAddress)) {}

// A fetch still running is abandoned: its worker finishes on its own and nobody takes the answer.
RemoteConfigManager::~RemoteConfigManager() = default;

// InitOk is only ever raised here, so a later failure does not take back an earlier success.
void RemoteConfigManager::Settle(bool ok) {
  DoneInit = true;
  if (ok) InitOk = true;
}

void RemoteConfigManager::Handle(const Http::Result& result) {
  spdlog::info("remote --  FeetchComplete");
  if (!result.ok) {
    spdlog::warn("remote -- fetch failed: {}", result.error);
    Settle(false);
    return;
  }
  std::map<std::string, int> values;
  try {
    // The body is parsed completely before anything is changed: if it throws, activated and the
    // fields keep what they had.
    values = ParseBody(result.body);
  } catch (const std::exception& e) {
    spdlog::warn("remote -- fetch failed: {}", e.what());
    Settle(false);
    return;
  }
  std::string fetched;
  for (const auto& [key, value] : values)
    fetched += (fetched.empty() ? "" : ", ") + key + " = " + std::to_string(value);
  spdlog::info("remote -- fetched {}", fetched.empty() ? "no value the game knows" : fetched);
  spdlog::info("remote -- task2  is success");
  // Merged, not replaced: a key absent from this answer keeps the value activated before.
  for (auto& [key, value] : values) activated[key] = value;
  spdlog::info("remote -- no co vo day ko?");
  // Comes before Settle, so that the fields already hold the new values when DoneInit and InitOk
  // turn true.
  RefrectProperties();
  Settle(true);
}

// Three outcomes: a value; nothing with an empty why, for an unknown key to pass over in silence;
// nothing with a filled why, for a refused value worth a warning. Server answers and stored copies
// both go through here.
std::optional<int> RemoteConfigManager::CheckValue(std::string_view key, const json& value,
                                                   std::string& why) {
  why.clear();
  const KeyInfo* info = Find(key);
  if (!info) return std::nullopt;
  // Whole numbers only: a fraction, a string or a boolean is a mistake on the server, not a value.
  std::int64_t number = 0;
  if (value.is_number_integer()) {
    // An unsigned number too large for 64 signed bits wraps to a negative one,
    // 18446744073709551615 to -1, and the range check below refuses it, as no minimum is under 0.
    number = value.get<std::int64_t>();
  } else if (value.is_number_float() && std::isfinite(value.get<double>()) &&
             value.get<double>() == std::floor(value.get<double>()) &&
             std::fabs(value.get<double>()) < 1e15) {
    // 15.0 is accepted as 15, while 15.5 has failed the floor test. The 1e15 bound keeps this
    // conversion within 64 bits.
    number = static_cast<std::int64_t>(value.get<double>());
  } else {
    // Cut short (as every refused JSON value is): the log is no place for whatever a server sends.
    why = "\"" + std::string(key) + "\" is not a whole number: " + JsonFields::Shown(JsonFields::Json(value));
    return std::nullopt;
  }
  if (number < info->min || number > info->max) {
    why = "\"" + std::string(key) + "\" is out of range (" + std::to_string(info->min) + " to " +
          std::to_string(info->max) + "): " + JsonFields::Shown(JsonFields::Json(value));
    return std::nullopt;
  }
  // The cast loses nothing: the range just checked lies within int.
  return static_cast<int>(number);
}

// Text that is not a JSON object throws and fails the whole fetch; a single bad value costs only
// its own key.
std::map<std::string, int> RemoteConfigManager::ParseBody(std::string_view body) const {
  json parsed;
  try {
    parsed = json::parse(body.begin(), body.end());
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("the configuration is not JSON: ") + e.what());
  }
  if (!parsed.is_object()) throw std::runtime_error("the configuration is not one JSON object");
  std::map<std::string, int> values;
  for (auto& [key, value] : parsed.items()) {
    std::string why;
    if (auto checked = CheckValue(key, value, why)) {
      values[key] = *checked;
    } else if (!why.empty()) {
      // Find cannot return null here: CheckValue fills why only for a key it has found.
      spdlog::warn("remote -- refused {}; keeping {}", why, this->*Find(key)->field);
    }
  }
  return values;
}

void RemoteConfigManager::Init() {
  if (isInit) return;
  isInit = true;
  // Done before the address is looked at, so the defaults hold even if no fetch can start.
  for (const KeyInfo& k : Keys()) {
    this->*k.field = k.registered;
    defaults[std::string(k.key)] = k.registered;
  }
  spdlog::info("remote -- FetchDataAsync");
  const std::string url = Address();
  if (url.empty()) {
    spdlog::info("remote -- no configuration address; running on the defaults");
    Settle(false);
    return;
  }
  std::string origin, path, why;
  // Only the verdict and the reason matter here; the request is given the full address.
  if (!Http::SplitUrl(url, origin, path, why)) {
    spdlog::error("remote -- configuration address {} refused: {}", url, why);
    Settle(false);
    return;
  }
  Http::Request request;
  request.url = url;
  pending = Http::Start(std::move(request), limits);
  Poll();  // an exchange that could not even start settles at once
}

void RemoteConfigManager::Poll() {
  if (!pending || !pending->Done()) return;
  const Http::Result result = pending->Take();
  // Released before the result is handled, so Fetching is false from here on even if Handle
  // throws.
  pending.reset();
  try {
    Handle(result);
  } catch (const std::exception& e) {
    spdlog::error("remote -- Exception: {}", e.what());
  }
}

bool RemoteConfigManager::Fetching() const {
  return pending != nullptr;
}

void RemoteConfigManager::ReloadOldData() {
  for (const KeyInfo& k : Keys()) {
    if (!k.stored) continue;
    int& field = this->*k.field;
    // The field's present value is the fallback, so a setting that was never stored stays as it
    // is.
    const int stored = Preferences::GetInt(k.key, field);
    std::string why;
    // A stored copy gets the same check as a fetched one: an auto_hint_time of 0 lies under its
    // minimum of 1 and is refused.
    if (auto checked = CheckValue(k.key, json(stored), why)) {
      field = *checked;
    } else {
      spdlog::warn("remote -- stored {}; keeping {}", why, field);
    }
  }
  // Settings are ready, but InitOk stays as it was, since nothing was fetched.
  DoneInit = true;
}

void RemoteConfigManager::SafeLock() {
  spdlog::info("remote -- SafeLock");
  RefrectProperties();
  // Ends the wait with whatever has arrived. A fetch still pending is not dropped, and Poll can
  // apply its answer later.
  Settle(!activated.empty());
}

void RemoteConfigManager::RefrectProperties() {
  spdlog::info("remote -- refreshproperties");
  for (const KeyInfo& k : Keys()) {
    auto it = activated.find(std::string(k.key));
    // Settings without a fetched value keep their default or stored one.
    if (it == activated.end()) continue;
    this->*k.field = it->second;
    if (k.stored) StoreInt(k.key, it->second);
  }
}

void RemoteConfigManager::SetCommandLineAddress(std::string url) {
  commandLine = std::move(url);
}

// The command line wins over the environment, and that over the preferences. An environment
// variable set to nothing counts as unset; an empty result makes Init run on the defaults.
std::string RemoteConfigManager::Address() const {
  if (!commandLine.empty()) return commandLine;
  if (const char* env = std::getenv(std::string(AddressEnvironment).c_str()); env && *env) return env;
  return Preferences::GetString(AddressPreferenceKey);
}

// Read when Init starts the fetch, so a change made after that does not touch the running
// exchange.
void RemoteConfigManager::SetLimits(const Limits& limits) {
  this->limits = limits;
}

RemoteConfigManager::Limits RemoteConfigManager::GetLimits() const {
  return limits;
}

// Back to the state at program start, so that Init can run again. A running fetch loses its taker,
// and the copies in the preferences stay.
void RemoteConfigManager::Reset() {
  defaults.clear();
  activated.clear();
  pending.reset();
  commandLine.clear();
  limits = DefaultLimits();
  for (const KeyInfo& k : Keys()) this->*k.field = k.startValue;
  isInit = DoneInit = InitOk = false;
}

}  // namespace Mahjong
