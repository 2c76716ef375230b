#pragma once
// The game in progress on disk: the board ("currentgame"), the undo stack ("currentgameundodata"),
// each one line of JSON written whole, and the clock in the preference "CurrentGameTime".
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "board/UndoData.h"
#include "data/MapData.h"

namespace Mahjong {

struct SavedGame {
  static constexpr std::string_view CurrentGameTimeKey = "CurrentGameTime";
  static std::filesystem::path LocalDataPathCurrentGame();          // "{data}/dat/currentgame"
  static std::filesystem::path LocalDataPathCurrentGameUndoData();  // "{data}/dat/currentgameundodata"

  // The undo file's form: {"data": [entries, most recent first]}, each {"data": [tiles], "replace":
  // [before, after] or null}.
  static std::string UndoToJson(const UndoDataStack& stack);
  // Throws naming source and the bad entry; the most recent entry ends on top.
  static UndoDataStack UndoFromJson(std::string_view text, std::string_view source);

  // Writes the board, then the clock, then the undo stack. Throws when the board cannot be written;
  // then nothing else is written.
  static void Write(const MapData& board, const UndoDataStack& undo, float currentScore);
  // The saved board, or none without one. An unreadable file is kept aside with a log line and reads
  // as none, so the level starts fresh.
  static std::optional<MapData> ReadBoard();
  // The saved undo stack; empty without a file, and kept aside (logged) when unreadable.
  static std::shared_ptr<UndoDataStack> ReadUndo();
  // The saved clock, or fallback without one.
  static float ReadTime(float fallback);
  static bool Exists();
};

// The clock as the panel shows it: total minutes and seconds, "62:05"; part seconds round up.
std::string ClockText(float seconds);

}  // namespace Mahjong
