#pragma once
// The smart play's answer on a board of lines: a plain layout where nothing covers anything and every
// tile has at most one tile beside it on each side. Such a board is a set of rows; tiles leave a row only
// at its ends, so what is left of a row is one run, and its ends are its free tiles. The dealer's group
// tests play such boards by the thousand (a group of one layer alone), so the play keeps nothing but two
// places a row and a mask of free slots a face, and makes each move from them without a scan.
#include <array>
#include <cstdint>

#include "solver/FlatBoard.h"

namespace Mahjong {

class FlatLines {
 public:
  // The most slots a board of lines may have here (the free slots of a face are one 128-bit mask).
  static constexpr int MaxSlots = 128;

  // Takes the rows of a layout that is a board of lines with every tile face up, and true; otherwise
  // false, and Clears declines every board.
  bool Build(const FlatLayout& layout);
  bool Accepts() const { return accepts; }
  // Whether FlatBot::Clears would clear the layout with faces[s] on slot s: 1 or 0; -1 when this play does
  // not answer (not a board of lines, or a face outside [0, 64)). Allocates nothing.
  int Clears(const int* faces);

 private:
  template <typename Mask>
  bool Play(const int* faces, Mask* masks);

  bool accepts = false;
  int count = 0;
  int rows = 0;
  // The slots row after row, each row from its left end: a row's places are [rowFirst, rowLast]; per
  // slot its place, per place its row.
  std::array<std::uint8_t, MaxSlots> line{};
  std::array<std::uint8_t, MaxSlots> placeOf{};
  std::array<std::uint8_t, MaxSlots> rowAt{};
  std::array<std::uint8_t, MaxSlots> rowFirst{}, rowLast{};
  // During a play: what is left of each row, places [low, high] (low > high: nothing).
  std::array<std::uint8_t, MaxSlots> low{}, high{};
  // Per face its free slots, empty between plays. A board of up to 64 slots uses the narrow masks.
  std::array<std::uint64_t, 64> narrow{};
  using Wide = unsigned __int128;
  std::array<Wide, 64> wide{};
};

}  // namespace Mahjong
