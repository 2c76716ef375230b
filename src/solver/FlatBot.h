#pragma once
// The automatic player on a flat board: the same moves as BotController on the same board, with the same
// random draws, without touching a tile object. The smart way is the system's solvability test; the dump
// way plays like a random player.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "solver/BotController.h"
#include "solver/FlatBoard.h"
#include "solver/MoveChoice.h"

namespace Mahjong {

class FlatBot {
 public:
  bool PlaySmart(FlatBoard& board);
  // Only whether PlaySmart clears the board, which must be as it was reset: the board is left in no state
  // to go on from, nor to look at (Reset it again first). For the tests that want nothing but the answer.
  bool Clears(FlatBoard& board);
  // On a win move is the number of moves made plus one; when stuck -1.
  bool PlayDump(FlatBoard& board, int& move);
  bool PlayDump(FlatBoard& board);
  // The move PlaySmart would make now (a before b as they are removed), not played.
  bool FindSmartMove(const FlatBoard& board, int& a, int& b);

  // When set, every move made is reported here (traces, the comparison with the object board's bot).
  std::function<void(const BotMove&)> onMove;

 private:
  // Candidates in the dump way's order (the tile list's), shuffled, and its move among them.
  bool FindDumpMove(const FlatBoard& board, int& a, int& b);
  bool Choose(const FlatBoard& board, int n, int& a, int& b);
  void Make(FlatBoard& board, int a, int b);

  std::array<std::int16_t, FlatState::MaxSlots> candidates{};
  std::array<MovePairing, FlatState::MaxSlots> pairing{};
  std::array<std::int16_t, 64> firstOfFace{};
  std::vector<std::int16_t> trace;
};

}  // namespace Mahjong
