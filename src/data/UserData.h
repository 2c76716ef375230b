#pragma once
// The player's settings and counters: the uData record and the UserData object that loads and saves it
// as one line of JSON in the data folder's "data" file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace Mahjong {

// 100-nanosecond ticks since 0001-01-01 00:00 of the local time now.
std::int64_t LocalNowTicks();
// A clock in those ticks: LocalNowTicks, or a test's or the command line's (--today) in its place.
using LocalClock = std::function<std::int64_t()>;

struct uData {
  // A new record holds false, 0 and empty except where noted; Reset gives the first-start values.
  bool hasSound = false;
  int currentSkin = 0;
  int rateCount = 0;
  bool isShowingRate = false;
  bool isRated = false;
  int playCount = 0;
  int localRating = 0;
  bool isTutorial1 = false;
  int rateBtnPress = 0;
  std::string bgmName;  // a null in the file reads as empty
  int openGameCount = 0;
  bool doShowRate = false;
  int sessionCount = 0;
  int currentPackPlaying = 0;
  int currentMapPlaying = 0;
  bool isDaily = false;
  std::int64_t _LastDailyPlay = -1;  // -1: no daily challenge started yet
  bool isMoveCamera = false;
  bool isShowFreeTiles = true;

  // Reading while the field is -1 first stores `now` (the owner's clock; UserData::LastDailyPlay).
  std::int64_t LastDailyPlayAt(std::int64_t now);
  void LastDailyPlay(std::int64_t value) { _LastDailyPlay = value; }

  // Every field with a default gets it; doShowRate and sessionCount stay.
  void Reset();

  // The stored form: one compact JSON object, keys in field order, then "LastDailyPlay" (read through
  // the property, so a -1 becomes `now`, the time of saving).
  std::string ToJson(std::int64_t now);
  // Applies the keys of one line in file order over a new record. Anything but a JSON object, or a known
  // key with a value of the wrong kind, is an error naming source and key; unknown keys are ignored.
  static uData FromJson(std::string_view line, std::string_view source);

  friend bool operator==(const uData&, const uData&) = default;
};

class UserData {
 public:
  static constexpr std::string_view DefaultBgName = "BGM_01_Classic";

  explicit UserData(LocalClock clock = LocalNowTicks) : localNow(std::move(clock)) {}

  // Reads the first line of "data". A missing file gives Reset's values; a damaged one also logs an
  // error and is kept aside (renamed). An empty music name becomes DefaultBgName.
  void Load();
  // Replaces "data" atomically with the stored form and a line break; creates the data folder if needed.
  void Save();
  static std::filesystem::path Path();

  // The day of the daily level last started; while none was, reading it stores now.
  std::int64_t LastDailyPlay() { return uData.LastDailyPlayAt(localNow()); }

  ::Mahjong::uData uData;
  // The local time of the player's calendar.
  LocalClock localNow;
};

}  // namespace Mahjong
