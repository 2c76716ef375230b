#pragma once
// The progress store: per pack, which levels were won, with how many stars and how often. Every change
// is written to the data folder at once ("pList" and "p{packId}"); the pack totals are checked against
// the level lists at start. The program's root owns one and hands it by reference to what reads it;
// two stores over one data folder would each hold their own copy, so a process keeps one.
#include <filesystem>
#include <map>

#include "data/ProgressRecords.h"

namespace Mahjong {

class Database {
 public:
  // Once only: creates the data folder if missing and loads the pack list. Later calls do nothing.
  void Init();
  // Reads "pList" into the packs (empty when the file does not exist).
  void LoadPackList();
  // Makes packId the loaded pack and returns the highest level id it records, 0 when none.
  int LoadMapDataOfPack(int packId);
  // The pack's record, or null.
  const PackData* GetPackData(int packId) const;
  // The record of mapId in the loaded pack, or null (also before any pack is loaded).
  const LevelData* GetMapData(int mapId) const;
  // How often level mapId of packId was won: from memory for the loaded pack and for a pack whose
  // list the disk refused; another pack's list is read from its file. 0 without a record (and for the
  // daily levels' pack 0, which keeps none).
  int FinishedCount(int packId, int mapId) const;
  // Records a win of mapId in packId with currentStar stars and writes both files. Should the disk
  // refuse them, the error reaches the caller and the win stays recorded in memory (SavePending).
  void SaveMapData(int packId, int mapId, int currentStar);
  // Whether a win is held in memory only, and writing it again (errors reach the caller).
  bool HasPending() const;
  void SavePending();
  // Sets each pack's totals from its level list where they differ (a stop between the two writes of a
  // win), with a log line, and writes the pack list.
  void CheckPackTotals();
  static std::filesystem::path GetLevelPath(int packId);
  static std::filesystem::path GetPackListPath();

  // Forgets everything loaded and returns to the uninitialised state (after the data folder was wiped).
  void Close();

 private:
  // Writes what the disk has not got yet; a failure is reported, thrown, and stays pending.
  void WritePending();

  bool initialised = false;
  IdMap<PackData> packs;
  IdMap<LevelData> levels;
  int loadedPack = 0;
  bool packLoaded = false;
  // Level lists the disk refused, kept here until a save gets through (a full or read-only disk).
  std::map<int, IdMap<LevelData>> unsaved;
  bool packListUnsaved = false;
};

}  // namespace Mahjong
