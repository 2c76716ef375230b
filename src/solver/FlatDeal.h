#pragma once
// The dealer on flat boards: the deals of ShuffleUtils, with the same random draws and the same faces
// written, for one layout whose groups are worked out once. Each group's test plays a flat board of that
// group alone, built once, instead of a tile controller built for every test.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "board/TileData.h"
#include "engine/core/Random.h"
#include "solver/FlatBoard.h"
#include "solver/FlatBot.h"
#include "solver/FlatLines.h"

namespace Mahjong {

class FlatDealer {
 public:
  static constexpr int GroupCount = 6;
  using GetType = std::function<int()>;
  // Called after group g failed its test and is about to be dealt again.
  using ResetGetType = std::function<void(int g)>;

  FlatDealer();

  // Groups the dealt tiles (objective None or chameleon) of tiles[0, total) as ShuffleUtils does, and
  // builds the test board of each group. The deals below take descriptions of this same layout (places
  // and kinds; only the faces change) and write their faces.
  void Build(const TileData* tiles, int total);
  int Total() const { return total; }

  // ShuffleUtils::ShuffleTileType(tiles, total, faces): each pair's type uniform over faces 0 ... faces - 1.
  void QuickDeal(TileData* tiles, int faces);
  void QuickDeal(TileData* tiles, const GetType& getType);
  // The same deal of the tiles given to Build, kept here (Faces) instead of written into descriptions: a
  // game that plays its deals on flat boards only needs no descriptions.
  void QuickDeal(int faces);
  // The faces of tiles[0, Total()) after the last QuickDeal(faces): the dealt tiles' faces and the
  // others' as given to Build.
  const int* Faces() const { return tileFaces.data(); }
  // ShuffleUtils::ShuffleTileType(bot, controller, tiles, total, faces): tested, with a random palette.
  void TestedDeal(FlatBot& bot, TileData* tiles, int faces);
  // ShuffleUtils::ShuffleTileType(bot, controller, tiles, total, getType, resetGetType).
  void TestedDeal(FlatBot& bot, TileData* tiles, const GetType& getType, const ResetGetType& resetGetType);

  // Whether the deals may count and deposit bits with the processor's own instructions, where it has
  // fast ones (the default); off, they count portably, as in the browser. The same deals either way.
  void AllowFastBits(bool allowed);

  // The group of each dealt tile in level order; for tests.
  std::vector<std::int16_t> GroupOf(int g) const;

 private:
  // Next(Random&) gives the next pair's face. Own: Next draws from nothing but the generator it is given,
  // so the deal may draw from a copy of this thread's generator held in registers, put back after.
  template <bool Own, typename Next>
  void Quick(TileData* tiles, Next next);
  template <bool Own, typename Next, typename Reset>
  void Tested(FlatBot& bot, TileData* tiles, Next next, Reset reset);
  // Deals pairs of the group being dealt (its places left, placesLeft of them) until it is dealt or
  // remaining is spent (two a pair, as ShuffleUtils counts), into placeFaces.
  template <bool Own, typename Next>
  void DealPairs(Next& next, int& remaining);
  void Refill(int g);
  // Group g, being dealt, written into tiles (without: into tileFaces).
  void Write(TileData* tiles, int g);
  // The smart play of group g, just dealt, clears its test board.
  bool Passes(FlatBot& bot, int g);

  int total = 0;
  int grouped = 0;
  std::vector<std::int16_t> members;  // tile indexes, group by group, level order within each
  std::vector<int> tileFaces;         // by tile index: the deals kept by the dealer
  std::array<int, GroupCount + 1> groupAt{};
  std::array<FlatLayout, GroupCount> layouts;
  std::array<FlatBoard, GroupCount> boards;
  // The groups that are boards of lines (one layer, nothing covering anything) are tested on these.
  std::array<FlatLines, GroupCount> lines;
  // The places of the group being dealt (slots of its test board) not dealt yet, a bit each: the first
  // of them and the one of a drawn rank are found by counting bits, and nothing moves as they go. The
  // faces dealt to them, by place.
  std::array<std::uint64_t, FlatState::Words> left{};
  int placesLeft = 0;
  std::vector<int> placeFaces;
  const std::int16_t* dealing = nullptr;  // the group's tiles by place
  int dealingSize = 0;
  // The processor counts and deposits bits in one instruction each (checked once, when made).
  bool fastBits = false;
  std::vector<int> palette;  // of a deal from more faces than a palette takes
  Random* rand = nullptr;    // this thread's Utils::Rand, during a deal
};

// What the solvability checks of one layout need, made once: its flat board, the dealer's groups and the
// smart player. Large (a board per group): hold it on the heap.
struct FlatSolver {
  // The layout of tiles[0, length) (places and kinds; the faces change with every deal).
  void Build(const TileData* tiles, int length, Direction fenceDir, PlayMode mode) {
    layout.Build(tiles, length, fenceDir, mode);
    board.Bind(layout);
    dealer.Build(tiles, length);
  }
  // Whether the smart player clears the layout with the faces of tiles.
  bool Solvable(const TileData* tiles) {
    board.Reset(tiles);
    return bot.Clears(board);
  }
  FlatLayout layout;
  FlatBoard board;
  FlatDealer dealer;
  FlatBot bot;
};

}  // namespace Mahjong
