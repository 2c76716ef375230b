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
  // The most slots a board of lines may have here, and the most rows of one whose rows follow the slot
  // order (every row's slots rising or falling along it, one row's slots all before the next row's).
  static constexpr int MaxSlots = 255;
  static constexpr int MaxOrderedRows = 32;
  static constexpr int MaxUnorderedSlots = 64;

  // Takes the rows of a layout that is a board of lines with every tile face up, and true; otherwise
  // false, and Clears declines every board.
  bool Build(const FlatLayout& layout);
  bool Accepts() const { return accepts; }
  // Whether its rows follow the slot order (the cheaper play).
  bool Ordered() const { return ordered; }
  // Whether FlatBot::Clears would clear the layout with faces[s] on slot s: 1 or 0; -1 when this play does
  // not answer (not a board of lines, or a face outside [0, 64)). Allocates nothing.
  int Clears(const int* faces);

 private:
  // Straight: every slot is its own place (the rows in slot order, each rising).
  template <bool Straight>
  bool PlayEnds(const int* faces);
  bool PlaySlots(const int* faces);

  bool accepts = false, ordered = false, straight = false;
  int count = 0;
  int rows = 0;
  // The slots row after row, each row from its lowest slot's end when ordered: a row's places are
  // [rowFirst, rowLast]; per slot its place, per place its row.
  std::array<std::uint8_t, MaxSlots> line{};
  std::array<std::uint8_t, MaxSlots> placeOf{};
  std::array<std::uint8_t, MaxSlots> rowAt{};
  std::array<std::uint8_t, MaxSlots> rowFirst{}, rowLast{};
  // During a play: what is left of each row, places [low, high] (low > high: nothing).
  std::array<std::uint8_t, MaxSlots> low{}, high{};
  // Per face its free tiles, empty between plays: by slot, or, when ordered, by end (bit 2r the low end
  // of row r, 2r + 1 its high end: in slot order, as the rows follow it), with the face at each end.
  std::array<std::uint64_t, 64> masks{};
  std::array<std::uint8_t, 2 * MaxOrderedRows> endFace{};
  // When ordered, during a play: per end the place of its tile (the high end's negated); at the start,
  // those places, and the ends that hold a tile with its place.
  std::array<std::int16_t, 2 * MaxOrderedRows> ends{}, startEnds{};
  std::array<std::uint8_t, 2 * MaxOrderedRows> startEnd{}, startPlace{};
  int startCount = 0;
};

}  // namespace Mahjong
