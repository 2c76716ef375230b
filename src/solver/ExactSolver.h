#pragma once
// The exact solver: whether a board can be cleared at all, seen as the designer sees it (every face known).
// A depth-first search over removals with a table of the positions already found lost, dominated moves
// left out (a face whose remaining tiles are all free is taken at once) and lost positions recognised
// early (a tile lying over every other tile of its face, pairs that must wait for each other), within a
// budget of positions. Its answer is solvable with the line of moves, unsolvable, or undecided when the
// budget ran out first.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/Direction.h"
#include "board/TileData.h"
#include "board/TileTypes.h"

namespace Mahjong {

class Random;

struct MapData;

enum class ProofVerdict { Solvable, Unsolvable, Undecided };

// "solvable", "unsolvable", "undecided"
const char* ProofVerdictName(ProofVerdict verdict);

// One move of a winning line, by the places of its tiles: a pair matched, a frozen pair thawed, or a
// lightning tile tapped (b unused). What a move sets off (self-destructions, the chameleon, the lightning's
// pairs) is not listed: replaying the moves on the rules sets it off again.
struct ProofMove {
  struct Place {
    int x = 0, y = 0, l = 0;
    friend bool operator==(const Place&, const Place&) = default;
  };
  enum class Kind : std::uint8_t { Pair, Thaw, Lightning };
  Place a, b;
  Kind kind = Kind::Pair;
  friend bool operator==(const ProofMove&, const ProofMove&) = default;
};

struct Proof {
  ProofVerdict verdict = ProofVerdict::Undecided;
  std::vector<ProofMove> line;  // solvable: the moves that win, in order
  std::int64_t positions = 0;   // positions searched
  // The board's chameleons move to a neighbour drawn at random: the answer holds for the draws of the seeded
  // generator, the line replays with Extensions::rng seeded so.
  bool randomDraws = false;
  std::uint64_t seed = 0;
  // Every line without a tap on a lightning tile loses; the tap and the pairs it takes are not searched.
  bool lightningUntried = false;
};

// The board a proof is asked of: the tiles as a level lists them, its fence side and mode.
struct ProofBoard {
  const TileData* tiles = nullptr;
  int count = 0;
  Direction fenceDir = Direction::Left;
  PlayMode playMode = PlayMode::Classic;
  std::uint64_t seed = 0;  // of the chameleon's draws
  // When given, the chameleon's draws start from a copy of this generator instead (seed unused): the state
  // of play's generator, so that the answer holds for the draws the game will make.
  const Random* draws = nullptr;
};

class ExactSolver {
 public:
  static constexpr std::int64_t DefaultBudget = 1'000'000;

  // Everything the search needs is made here, for boards of up to maxTiles tiles; the table of lost positions
  // holds 2^tableBits entries (8 bytes each).
  explicit ExactSolver(int maxTiles = 2640, int tableBits = 20);
  ~ExactSolver();
  ExactSolver(const ExactSolver&) = delete;
  ExactSolver& operator=(const ExactSolver&) = delete;

  Proof Solve(const ProofBoard& board, std::int64_t budget = DefaultBudget);
  // The level's tiles as stored (their faces and shown sides), its fence side and mode.
  Proof Solve(const MapData& map, std::int64_t budget = DefaultBudget, std::uint64_t seed = 0);

  // When set, every position searched is reported (its depth in moves, tiles left): the prove command's
  // trace.
  std::function<void(int depth, int tilesLeft)> onPosition;

 private:
  struct Plain;
  struct General;
  std::unique_ptr<Plain> plain;
  std::unique_ptr<General> general;
};

// One line per proof: "solvable in 72 moves, 1 204 positions" and the like.
std::string Describe(const Proof& proof);

}  // namespace Mahjong
