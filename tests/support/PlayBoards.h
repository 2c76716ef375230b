#pragma once
// Levels and boards for the tests of building and re-dealing (solver and play).
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "data/MapData.h"
#include "solver/ExactSolver.h"

namespace Mahjong::testing {

// A small pyramid: 12 tiles on layer 0, 4 on layer 1, with faces dealt so the bot clears it.
MapData Pyramid();
// Two tiles, one on the other: no deal makes it solvable.
MapData Tower();
// Tiles far enough apart that each is free: column i at x = 3i on row y.
MapData Row(std::initializer_list<int> types, int y = 0);
// Matching the plain pair (the origins (0, 0) and (3, 0)) turns the free Flip pair face down: no free pair
// is left, yet a deal wins.
MapData StuckAfterTheFlip();
// Two Flip tiles that never show their faces together and a plain pair: after the pair no deal wins.
MapData LostAfterTheFlip();
// The level files under a folder and, with MAHJONG_AUTOPLAY_DIR set, under that folder too, sorted.
std::vector<std::filesystem::path> AutoplayLevels(const std::filesystem::path& folder);
// Whether the smart bot clears the level with the faces it holds.
bool SolvableAsDealt(const MapData& map);

// Plays a proof's line on the rules' own board built from tiles, as the automatic player plays a move: the
// pair (or the thaw, or the lightning tile) and everything it sets off, with the chameleon's draws starting
// from draws (the proof's seed when none). The caller's generator is kept. Fails the test on a move the board
// refuses; true when the line wins.
bool Replay(const std::vector<TileData>& tiles, const Proof& proof, PlayMode mode = PlayMode::Classic,
            Direction fence = Direction::Left, const Random* draws = nullptr);

// A board of play whose tiles get recording views.
struct PlayBoard {
  std::vector<std::string> log;
  BoardController board{20, 22, 6};
  PoolController pool{true, false};
  TileController controller{board, pool};
  PlayBoard();
};

}  // namespace Mahjong::testing
