#pragma once
// The level tool without a screen: it lays out candidate levels from one parameter set, measures their win
// rate with the bot and writes the playable ones; it opens, tests, re-tests and saves level files on an edit
// board. One instance belongs to one thread at a time; a batch gives each worker thread its own.
#include <array>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardController.h"
#include "board/Config.h"
#include "board/Direction.h"
#include "board/FixedList.h"
#include "board/PoolController.h"
#include "board/TileController.h"
#include "data/MapData.h"
#include "generator/ConcurrentQueue.h"
#include "generator/GameTeam.h"
#include "generator/GeneratorTypes.h"
#include "generator/SpecialTileService.h"
#include "generator/TestInfo.h"
#include "solver/BotController.h"

namespace Mahjong {

class LevelCreator {
 public:
  LevelCreator();
  LevelCreator(const LevelCreator&) = delete;
  LevelCreator& operator=(const LevelCreator&) = delete;

  // Layout generation
  // Makes buildCount attempts with the settings below and writes every level whose win rate is above 0
  // into exportFolderPath/lvId/. Settings that no attempt can meet throw std::invalid_argument before any
  // attempt (see CheckSettings).
  void GenerateCurrentMap(int buildCount);
  // Copies the first length tiles into cachedData: faces 0, face up, no unwrap flags, with the attempt's
  // fence side and the tool's play mode.
  void CreateData(const FixedList<Tile*>& tiles, int length);
  // Whether a normal tile at (x, y) on layer rests on the number of distinct tiles oddPriority asks for:
  // 1 four, 2 two or three, 3 one.
  static bool PassesOddPriority(const BoardController& board, int x, int y, int layer, int oddPriority);
  // Throws std::invalid_argument naming the first setting that cannot make a level: one outside the board
  // of play, a fill outside 0 to 1, a negative list amount, more tiles than the board holds, more objective
  // tiles, blockers, or objective tiles and power-ups than tiles, or an odd number of tiles to pair.
  void CheckSettings() const;

  // Win-rate test
  // Plays playCount games of the random player on the first length tiles of mapData, each on a deal that
  // the smart player clears; the games are shared out over the team when there is one. Each game deals
  // from its own seed, made of one draw of this thread's generator and the game's index, so the result is
  // the same whatever threads play. A level without a solvable deal in MaxDealGroups groups of DealGroup
  // deals gives no win and clears lastTestSolvable.
  TestInfo TestWinRate(const MapData& mapData, int length, int playCount);
  // The same test in two steps, so that a batch lays out its next attempts while the games of this one
  // play: BeginTest checks, draws the test's seed from this thread's generator and publishes the games on
  // the team (with no team they wait for FinishTest); FinishTest plays the rest on this thread, gathers
  // them and sets lastTestSolvable. Dropping a begun test unfinished cancels its games.
  struct PendingTest;
  std::shared_ptr<PendingTest> BeginTest(const MapData& mapData, int length, int playCount);
  TestInfo FinishTest(PendingTest& test);
  // Whether FinishTest would return without waiting: with a team, plays the test's games that no thread
  // has started yet here, and is true once no other thread plays any of them either (a game that threw
  // is thrown here). Without a team the games are played by FinishTest: false.
  bool TestEnded(PendingTest& test);
  static constexpr int DealGroup = 300;
  static constexpr int MaxDealGroups = 10;
  bool lastTestSolvable = true;

  // The edit board
  // Opens a level file on the edit board (dealing faces with hasShuffle) and reads its description and
  // list texts from its tiles. An empty path does nothing. Errors name the file.
  void LoadDataFromFile(const std::filesystem::path& path, bool updateText, bool hasShuffle);
  // The game's own levels on the edit board, without the free-tile display: a pack level (the tool's
  // lvId is kept) and a daily level.
  void LoadDataFromFileScreenshot(int packId, int mapId, bool hasShuffle);
  void LoadDataFromFileScreenshotDaily(int day, bool hasShuffle);
  // Opens a level on the edit board as LoadDataFromFile does.
  void LoadLevel(MapData map, bool updateText, bool hasShuffle, bool showFree);
  // The detail panel's text of the level on the edit board, into levelDetailText.
  void UpdateLevelDetail();
  // Writes the edit board as a level file; false with the error log "Số Tile Lẻ" when the tiles to pair
  // (the fence aside) are odd in number.
  bool SaveDataToFile(const std::filesystem::path& path);
  // Whether the tiles to pair on the edit board (the fence aside) are odd in number: no save then.
  bool HasOddTilesToPair() const;
  // Tests the edit board's level with testWinRateTime games and returns the win rate (NaN for 0 games);
  // with updateText aiResultText gets the result text.
  float StartAITest(bool updateText);
  // The three list texts of the edit board's tiles.
  void GetInfoFromTileCollection();
  // The text of the counts: "[" "{type}_{count}_{w}x{h};" ... "]" in first-met order, "" for none.
  struct RawCount {
    int type, widthInTiles, heightInTiles, count;
  };
  static std::string CreateSpecialTileRawInfo(const std::vector<RawCount>& counts);

  // Hand editing (LevelCreatorEdit.cpp)
  // Rebuilds layerTiles from the edit board and forgets the selection and the hand-added history.
  void RebuildLayerLists();
  // Whether a square tile of size nodes fits at (x, y) on layer: inside the board and on no node that
  // another tile of that layer covers.
  bool CanPlaceTile(int x, int y, int layer, int size) const;
  // Adds a plain tile by hand (face 0, face up, no specials) and records it in its layer list and the
  // history; null when it does not fit.
  Tile* AddTileByHand(int x, int y, int layer, int size);
  // Takes a tile off the edit board and out of the layer lists, the history and the selection.
  void RemoveTileByHand(Tile* tile);
  // Z: removes the newest tile of the history; false when it is empty.
  bool RemoveLastAdded();
  // The topmost tile covering node (x, y), from layer fromLayer down (-1: from the top).
  Tile* TileAtNode(int x, int y, int fromLayer) const;
  // Shifts the whole level one node; false (nothing moves) when a tile would leave columns 0 to 20 or
  // rows 0 to 22.
  bool MoveLevel(Direction direction);
  // The displayed layer becomes layerNb clamped to -1 (all) .. 5; returns it.
  int ShowTestLayer(int layerNb);
  enum class LayerLook { Shown, Reference, Hidden };
  // How a tile shows for the displayed layer: its own layer (or all), the one just below (dimmed), none.
  LayerLook LookOf(const Tile& tile) const;
  // Steps the face type by step, wrapping within faceCount faces.
  static void StepFace(Tile& tile, int step, int faceCount);
  // Turns every Flip tile face down.
  void FlipDown();
  // The tool buttons of the selected tile; a Flip blocker turns it face down at once.
  void SetObjective(Tile& tile, ObjectiveType type);
  void SetBlocker(Tile& tile, BlockerType type);
  void SetPowerup(Tile& tile, PowerupType type);
  // The level as edited: every tile of the edit board with the description.
  MapData EditedLevel() const;
  // Rebuilds the edit board from the edits (objective counts, fence, blocked states current), keeping the
  // layer lists, the history and the selection by position.
  void RebuildFromEdits();

  std::array<std::vector<Tile*>, Config::MaxLayer> layerTiles;
  // Tiles added by hand, oldest first; at most MaxHistory + 1.
  std::deque<Tile*> HistoryAddedTilesList;
  static constexpr std::size_t MaxHistory = 100;
  Tile* currentTile = nullptr;
  int currentDisplayedLayerNb = -1;
  bool isBuildingMode = false;
  bool isCreateTile = true;
  bool isManualTest = false;

  // Folder tools (files directly in the folder, by name)
  // Writes "data.csv" in folder: one line per level file with its lists and measured win rate.
  std::filesystem::path ExportTable(const std::filesystem::path& folder);
  // Re-tests every level file of folder in Collect mode and renames it (and its thumbnail) after the new
  // rate in whole percent, truncated. Stops with an error on the first file it cannot handle.
  // Returns each file's old and new path.
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> RetestCollect(
      const std::filesystem::path& folder);
  // Deals faces into a level file as the board build does and saves it with them; throws when no deal
  // within the build's budget is cleared by the smart player.
  void Pregen(const std::filesystem::path& in, const std::filesystem::path& out);
  // Writes a level with its description and tiles as they are (faces and all).
  static void SaveLevel(const MapData& map, const std::filesystem::path& out);

  // Settings of generation
  int lvId = 0;
  int width = 0;   // in tiles
  int height = 0;  // in tiles
  int totalLayer = 0;
  int amount = 0;
  float baseFill = 0;
  float winRate = 0;
  Symmetry symmetry = Symmetry::None;
  int oddPriority = 0;
  PlayMode playMode = PlayMode::Classic;
  int coinReward = 0;
  int moveLimit = 0;
  int timeLimit = 0;
  int star1 = 0, star2 = 0, star3 = 0;
  int testWinRateTime = 1000;
  // The faces its deals draw from: the tool's skin's plain faces, the dealer's full range without a skin.
  int faces = Config::MaxTileType;
  std::filesystem::path exportFolderPath;
  SpecialTileService specialTileService;
  Direction fenceDoorDir = Direction::Bottom;
  // The settings above that a level file carries, under the file's names (mapId is lvId, reward is
  // coinReward, fenceDir is fenceDoorDir): the one mapping between the two.
  LevelHeader Header() const;
  void Header(const LevelHeader& header);

  // Written level files, for the thumbnails; a batch shares one queue between its workers.
  std::shared_ptr<ConcurrentQueue<std::filesystem::path>> drawList;
  // A batch's cooperative stop, looked at between attempts and between deals.
  const std::atomic<bool>* stopFlag = nullptr;
  // Threads that share the games of each win-rate test (a batch lends its own); none: this thread alone.
  GameTeam* team = nullptr;
  // With a team: the attempts laid out at most while the oldest one's games play (1: one at a time).
  int lookahead = 1;
  // A team of its own with jobs threads in all (this one included); 1 or less: no team.
  void Jobs(int jobs);
  // The board this thread plays its games on (a batch worker lends it to the team once its rows are done).
  GameBoard& Games() { return games; }
  // After every attempt, and for every level that is not written because no deal solves it.
  std::function<void()> onAttemptDone;
  std::function<void(const std::string&)> onReport;
  std::function<void(const std::filesystem::path&)> onWritten;

  // State of generation and tests
  std::array<int, Config::MaxLayer> layerInfo{};
  MapData cachedData;
  std::string aiResultText;
  std::string levelDetailText;
  TestInfo lastTestInfo;

  // The edit board and the description of its level
  BoardController editBoard{Config::MaxWidth, Config::MaxHeight, Config::MaxLayer};
  PoolController editPool{false, false};
  TileController editTiles{editBoard, editPool};
  MapData editMap;
  std::string objectiveRaw, blockerRaw, powerupRaw;

 private:
  struct Generation;
  class Attempt;  // one generation attempt, stage by stage
  struct Laid;
  // A level file handed to the team for writing, and the attempt that made it.
  struct Write {
    GameTeam::Ticket ticket;
    int attempt;
  };
  // Gathers the test of attempt number `attempt` and writes its level when it has a win (with a team, by a
  // free thread: the write joins writes); true when the level's rate is the one asked for (the saved base
  // is then forgotten). idx counts the files written.
  bool Conclude(Laid& laid, int attempt, int& idx, std::vector<Write>& writes);
  // Waits for the writes handed to the team; throws the first that failed once all have ended.
  void FinishWrites(std::vector<Write>& writes);
  void RebuildShifted(int dx, int dy);
  bool StopRequested() const { return stopFlag && stopFlag->load(std::memory_order_relaxed); }

  PoolController generatorPool{false, false};
  // This thread's board for the games of win-rate tests, and its share of a batch's games.
  GameBoard games;
  std::unique_ptr<GameTeam> ownTeam;
  BotController bot;
};

}  // namespace Mahjong
