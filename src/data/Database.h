#pragma once
// The progress store: per pack, which levels were won, with how many stars and how often. Every change
// is written to the data folder at once ("pList" and "p{packId}"); the pack totals are checked against
// the level lists at start.
#include <filesystem>

#include "data/ProgressRecords.h"

namespace Mahjong {

struct Database {
  // Once only: creates the data folder if missing and loads the pack list. Later calls do nothing.
  static void Init();
  // Reads "pList" into the packs (empty when the file does not exist).
  static void LoadPackList();
  // Makes packId the loaded pack and returns the highest level id it records, 0 when none.
  static int LoadMapDataOfPack(int packId);
  // The pack's record, or null.
  static const PackData* GetPackData(int packId);
  // The record of mapId in the loaded pack, or null (also before any pack is loaded).
  static const LevelData* GetMapData(int mapId);
  // How often level mapId of packId was won: from memory for the loaded pack and for a pack whose
  // list the disk refused; another pack's list is read from its file. 0 without a record (and for the
  // daily levels' pack 0, which keeps none).
  static int FinishedCount(int packId, int mapId);
  // Records a win of mapId in packId with currentStar stars and writes both files. Should the disk
  // refuse them, the error reaches the caller and the win stays recorded in memory (SavePending).
  static void SaveMapData(int packId, int mapId, int currentStar);
  // Whether a win is held in memory only, and writing it again (errors reach the caller).
  static bool HasPending();
  static void SavePending();
  // Sets each pack's totals from its level list where they differ (a stop between the two writes of a
  // win), with a log line, and writes the pack list.
  static void CheckPackTotals();
  static std::filesystem::path GetLevelPath(int packId);
  static std::filesystem::path GetPackListPath();

  // Forgets everything loaded and returns to the uninitialised state (after the data folder was wiped,
  // or between tests).
  static void Close();
};

}  // namespace Mahjong
