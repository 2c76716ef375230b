#pragma once
// How hard levels are: what the random and the smart player make of them, the steady player behind the star
// tables, and the difficulty report (a CSV table and a PNG picture) of folders of levels.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board/TileTypes.h"
#include "data/GameConfig.h"
#include "data/MapData.h"

namespace Mahjong {

class GameTeam;

// The steady player: plays the smart player's moves without hurry. Each move costs a reaction (seeing the
// pair and tapping both tiles) and a search that grows with the free tiles to look over per free pair.
// A steady player is caught without a free pair half as often as the random player and pays the
// automatic shuffle then.
struct StarModel {
  static constexpr float ReactionSeconds = 2.0f;
  static constexpr float ScanSeconds = 0.4f;  // per free tile looked over, divided by the free pairs
  static constexpr float MaxScanTiles = 15;   // a player looks over at most this many per pair found
  static constexpr float StuckShare = 0.5f;   // of the random player's losses
  // Budgets of the clock as multiples of the steady player's net drain (time minus the clock's gains plus
  // the expected costs): the whole clock, the part above two stars, and the part above three stars. The
  // three-star budget shrinks with the level's difficulty, so that the steady player earns three stars on
  // light levels and two on the hardest.
  static constexpr float ClockBudget = 2.6f;
  static constexpr float TwoStarBudget = 1.6f;
  static constexpr float ThreeStarBudgetLight = 1.25f;
  static constexpr float ThreeStarBudgetHard = 0.8f;
  // Difficulty 0 at this random win rate and above, 1 at HardWinRate and below.
  static constexpr float LightWinRate = 0.85f;
  static constexpr float HardWinRate = 0.3f;
};

// What one level does with its players.
struct LevelMeasure {
  std::string name;  // the file name without its extension
  int tiles = 0;     // tiles of the level (the fence counts, as for the star thresholds)
  PlayMode mode = PlayMode::Classic;
  std::string kinds;           // its special kinds, e.g. "panda:4 hidden:4 lightning:2"
  float randomWinRate = 0;     // of the random player, each game on a deal that the smart player clears
  float smartSuccess = 0;      // share of fresh deals that the smart player clears
  bool storedCleared = false;  // the smart player clears the board as stored
  // The exact solver's verdict on the board as stored ("solvable", "unsolvable", "undecided") and the
  // positions it searched.
  std::string proven;
  std::int64_t provenPositions = 0;
  int moves = 0;            // of the smart player on the stored board, thaws included
  int matches = 0;          // pairs matched (thaws and tiles that leave by themselves not)
  float steadySeconds = 0;  // the steady player's playing time on the stored board
  // How many times slower than the steady player the player the star line is made for plays: 1 for the
  // steady player, more for a newcomer on the first levels (a parameter table's "pace X" note).
  float pace = 1;
  int builds = 0;    // board builds for play tried
  int buildsOk = 0;  // of them, those that made a board the smart player clears within the bound
};

using StarLine = std::array<float, 3>;  // c1, c2, c3 of a star table line

struct LevelReport {
  // Plays the level of the file: `games` games of the random player, as many deals for the smart player
  // (at most 200), the steady player on the stored board, and `builds` board builds. The generators are
  // seeded from seed, so the figures depend on nothing else.
  // With a team, the random player's games are shared over it (the figures stay the same).
  static LevelMeasure Measure(const std::filesystem::path& file, int games, int builds, std::uint64_t seed,
                              GameTeam* team = nullptr);
  // The levels N.bytes of a folder, by number, on `jobs` threads; level N is seeded from seed and N. The
  // largest levels start first and a thread without a level left plays games of those still measured, so
  // that no thread waits for the last large level alone.
  static std::vector<LevelMeasure> MeasureFolder(const std::filesystem::path& folder, int games, int builds,
                                                 int jobs, std::uint64_t seed);

  // Seconds the clock of the player the line is made for loses over the level: the steady player's
  // playing time times the pace, minus the gains of its matches, plus the expected shuffles.
  static float NetSeconds(const LevelMeasure& m, const GameConfig& config);
  // 0 for a light level, 1 for the hardest, from the random player's win rate.
  static float Difficulty(const LevelMeasure& m);
  static StarLine ChooseStarLine(const LevelMeasure& m, const GameConfig& config);
  // The steady player's stars with the line's thresholds.
  static int ExpectedStars(const LevelMeasure& m, const StarLine& line, const GameConfig& config);
  // The pace of each level of a parameter table, by level id: its Note2 cell "pace X" (X > 0), else 1.
  // A cell that starts with "pace" and holds no such number is an error naming the table and line.
  static std::map<int, float> PacesOf(const std::filesystem::path& table);
  // A star table: a header line, then line k for level k ("k,c1,c2,c3").
  static std::string StarTableText(const std::vector<StarLine>& lines);

  // One group of the report: a pack, or the dailies.
  struct Group {
    std::string name;
    std::vector<LevelMeasure> levels;
    std::vector<StarLine> stars;  // per level: of the folder's star table when it has one, else chosen
  };
  // Groups of folder: when it holds Packs/ (the resources), every pack by number and then DailyData;
  // otherwise the folder itself.
  static std::vector<Group> MeasureGroups(const std::filesystem::path& folder, const GameConfig& config,
                                          int games, int builds, int jobs, std::uint64_t seed);
  static std::string CsvText(const std::vector<Group>& groups, const GameConfig& config);
  // The difficulty curve as a PNG: win rates per level with each group's mean, tile counts, expected stars
  // and where each special kind first comes in.
  static std::vector<std::uint8_t> Picture(const std::vector<Group>& groups, const GameConfig& config);
};

}  // namespace Mahjong
