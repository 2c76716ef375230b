#include "data/UserData.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "data/DataUtils.h"
#include "engine/core/DataFolder.h"
#include "engine/core/JsonFields.h"

namespace Mahjong {

namespace {

using Json = nlohmann::ordered_json;

// Seconds from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t EpochSeconds = 62135596800LL;
constexpr std::int64_t TicksPerSecond = 10'000'000;

[[noreturn]] void Fail(std::string_view source, const std::string& what) {
  throw std::runtime_error(std::string(source) + ": " + what);
}

}  // namespace

std::int64_t LocalNowTicks() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const std::int64_t ticks =
      std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
  return ticks + (EpochSeconds + local.tm_gmtoff) * TicksPerSecond;
}

std::int64_t uData::LastDailyPlayAt(std::int64_t now) {
  if (_LastDailyPlay == -1) _LastDailyPlay = now;
  return _LastDailyPlay;
}

void uData::Reset() {
  hasSound = true;
  currentSkin = 0;
  rateCount = 0;
  isShowingRate = false;
  isRated = false;
  playCount = 0;
  localRating = 5;
  isTutorial1 = false;
  rateBtnPress = 0;
  bgmName.clear();
  openGameCount = 0;
  currentPackPlaying = 1;
  currentMapPlaying = 1;
  isDaily = false;
  _LastDailyPlay = -1;
  isMoveCamera = true;
  isShowFreeTiles = true;
}

namespace {

using JsonFields::Member;

// The stored keys in the order they are written; "LastDailyPlay" (the property) follows them.
const JsonFields::Table<uData>& Fields() {
  static const JsonFields::Table<uData> table{
      {"hasSound", Member<&uData::hasSound>},
      {"currentSkin", Member<&uData::currentSkin>},
      {"rateCount", Member<&uData::rateCount>},
      {"isShowingRate", Member<&uData::isShowingRate>},
      {"isRated", Member<&uData::isRated>},
      {"playCount", Member<&uData::playCount>},
      {"localRating", Member<&uData::localRating>},
      {"isTutorial1", Member<&uData::isTutorial1>},
      {"rateBtnPress", Member<&uData::rateBtnPress>},
      {"bgmName", Member<&uData::bgmName>, std::nullopt, JsonFields::NullIsEmpty},
      {"openGameCount", Member<&uData::openGameCount>},
      {"doShowRate", Member<&uData::doShowRate>},
      {"sessionCount", Member<&uData::sessionCount>},
      {"currentPackPlaying", Member<&uData::currentPackPlaying>},
      {"currentMapPlaying", Member<&uData::currentMapPlaying>},
      {"isDaily", Member<&uData::isDaily>},
      {"_LastDailyPlay", Member<&uData::_LastDailyPlay>},
      {"isMoveCamera", Member<&uData::isMoveCamera>},
      {"isShowFreeTiles", Member<&uData::isShowFreeTiles>},
      // The property's key sets the same field; read in file order, it wins over the field's key.
      {"LastDailyPlay", Member<&uData::_LastDailyPlay>, std::nullopt, JsonFields::ReadOnly},
  };
  return table;
}

}  // namespace

std::string uData::ToJson(std::int64_t now) {
  std::string out = "{";
  Fields().AppendMembers(*this, out);
  // Read after the field was written as it was, so a -1 field is stored beside the time of saving.
  out += ",\"LastDailyPlay\":" + std::to_string(LastDailyPlayAt(now)) + "}";
  return out;
}

uData uData::FromJson(std::string_view line, std::string_view source) {
  const Json j = Json::parse(line, nullptr, false);
  if (j.is_discarded()) Fail(source, "not valid JSON");
  if (!j.is_object()) Fail(source, "not a settings record");
  uData d;
  Fields().Read(j, d, std::string(source) + ": ");
  return d;
}

std::filesystem::path UserData::Path() {
  return DataFolder::File("data");
}

void UserData::Load() {
  const std::filesystem::path path = Path();
  std::error_code missing;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, missing))) {
    std::string line;
    try {
      // One line of a few hundred bytes; more is not a settings record.
      const std::vector<std::uint8_t> bytes = DataUtils::LoadFile(path, 64u << 10);
      line.assign(bytes.begin(), bytes.end());
      line.resize(std::min(line.find('\n'), line.size()));
      uData = uData::FromJson(line, path.string());
    } catch (const std::exception& e) {
      spdlog::error("user settings: {}; starting from the defaults", e.what());
      // Kept aside, whatever it is, so that the next save can take its place.
      try {
        spdlog::error("user settings: kept the damaged file as {}", DataUtils::KeepAside(path).string());
      } catch (const std::exception& aside) {
        spdlog::error("user settings: {}", aside.what());
      }
      uData.Reset();
    }
  } else {
    uData.Reset();
  }
  if (uData.bgmName.empty()) uData.bgmName = DefaultBgName;
}

void UserData::Save() {
  std::error_code error;
  std::filesystem::create_directories(DataFolder::Path(), error);
  DataUtils::SaveFile(Path(), uData.ToJson(localNow()) + "\n");
}

}  // namespace Mahjong
