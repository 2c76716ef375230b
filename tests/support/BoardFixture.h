#pragma once
// Small boards for the rules tests: tile descriptions by place and kind, a controller on the 20 × 22 × 6
// board of play, and a view that records what the rules asked of it.
#include <memory>
#include <string>
#include <vector>

#include "board/BoardController.h"
#include "board/PoolController.h"
#include "board/TileController.h"

namespace Mahjong::testing {

using O = ObjectiveType;
using B = BlockerType;
using P = PowerupType;

// A face-up normal tile at (x, y) on layer l.
TileData T(int x, int y, int l, int type = 0, O o = O::None, B b = B::None, P p = P::None, bool up = true);
// A 4 × 4 fence at (x, y) on layer l.
TileData Fence(int x, int y, int l);
// The benchmarks' 144-tile layout: 80 + 40 + 18 + 6 tiles on four layers, every face 0.
std::vector<TileData> Board144();

// Records the view calls as text ("Unwrap Left", "Flip down"), and places the art as the game does.
class RecordingView : public TileView {
 public:
  explicit RecordingView(std::vector<std::string>* log) : log(log) {}
  void RefreshTransform(const Tile& tile) override;
  void Flip(bool isUp, bool) override { log->push_back(isUp ? "Flip up" : "Flip down"); }
  void Unwrap(BlockerType, BlockDirection side, bool) override;
  void ShowHiddenTile() override { log->push_back("ShowHiddenTile"); }
  void Hide() override { log->push_back("Hide"); }
  Vector3 Position() const override { return position; }
  void SetPosition(Vector3 p) override { position = p; }
  Vector3 ArtPosition() const override { return position + artOffset; }

 private:
  std::vector<std::string>* log;
  Vector3 position, artOffset;
};

struct TestBoard {
  explicit TestBoard(const std::vector<TileData>& tiles, PlayMode mode = PlayMode::Classic,
                     Direction fenceDir = Direction::Left, bool undo = false, bool views = false);

  // The tile with this origin; fails the test when there is none.
  Tile* At(int x, int y, int l) const;

  std::vector<std::string> viewLog;
  BoardController board{20, 22, 6};
  PoolController pool;
  TileController controller{board, pool};
};

}  // namespace Mahjong::testing
