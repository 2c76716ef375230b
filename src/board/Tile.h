#pragma once
// One playing piece: its place and size on the grid, its face, its objective, blocker and power-up kinds,
// and the rules of when it is free and what it pairs with.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "board/Node.h"
#include "board/PairKey.h"
#include "board/SmallList.h"
#include "board/TileTypes.h"
#include "board/TileView.h"

namespace Mahjong {

// Nodes around or under one tile: at most 16 for a 4 × 4 tile.
using NodeList = SmallList<Node*, 16>;

class Tile {
 public:
  // Without a view (nullptr) the tile skips every view hook.
  explicit Tile(std::unique_ptr<TileView> view = nullptr);
  ~Tile();
  Tile(const Tile&) = delete;
  Tile& operator=(const Tile&) = delete;

  // Construction and reuse
  // Makes the tile new. Note the order: layer before size (x, y, l, w, h).
  void Refresh(int x, int y, int l, int w, int h, int tileType, ObjectiveType sType, BlockerType bType,
               PowerupType pType, bool canUseView, bool isUp, int flagForUnlock);
  // Sets the kinds only (turning a tile into the chameleon).
  void Refresh(int tileType, ObjectiveType sType, BlockerType bType, PowerupType pType);
  // Empties the node slots in use.
  void Refresh();
  void RefreshView();
  void UpdateGrid(int x, int y, int l);

  // Grid
  bool IsBigTile() const { return width == 4 && height == 4; }
  void AddNode(Node* node, int i) { nodes[size_t(i)] = node; }
  void RemoveNode(int i) { nodes[size_t(i)] = nullptr; }
  // Appends the covered nodes in slot order.
  void GetNodes(NodeList& result) const;
  // Appends the existing neighbour nodes in the fixed order of the removal rules; blockOnly: left and right.
  void GetRelatedNodes(NodeList& result, bool blockOnly) const;

  // Blocking rules
  bool IsBlockAbove() const;
  bool IsBlockLeft() const;
  bool IsBlockRight() const;
  bool IsBlockTop() const;
  bool IsBlockBottom() const;
  // A tile beside it on that side (the fence's door is shut while its side is).
  bool IsBlockOn(Direction side) const { return SideBlocked(side); }
  // Recomputes and stores IsBlock by the rule of the tile's blocker kind.
  bool CheckBlock();
  // The block check of a wrapped tile that also takes off the pieces of clear sides; once free the wrap
  // is gone for good. Only for NormalWrap and UpgradedWrap tiles.
  bool CheckBlockAndUnwrap();
  // The pair rule, for two distinct tiles the caller found choosable.
  bool CanMatchWith(const Tile& other) const { return isUp && Pairing().Pairs(other.Pairing()); }
  // How the tile pairs; fenced: on a board with a fence.
  PairKey Pairing(bool fenced = false) const {
    return PairKey::Of(type, objectiveType, blockerType, powerupType, fenced);
  }

  // State changes
  void Flip(bool hasAnim);
  void FlipDown(bool hasAnim);
  void ShowContent();
  void RemoveFrozen();
  void SetupForMatching(int extraLayer);

  // View hooks (nothing happens without a view)
  void RefreshTransform();
  void Show();
  void Hide();
  void Select();
  void Deselect();
  void ToggleBlockView();
  void HideBlockView();
  void PosShake(float time);
  void RotShake();
  void ToggleAnim();
  void StopShake();
  void Fadeout(float time);
  void TogglePause(bool active);
  void Destroy();
  // Hit test against the drawn art, bounds included; false for a tile without a view.
  bool Contains(Vector3 point) const;
  Vector3 Pos() const;
  void Pos(Vector3 position);

  // Properties
  bool IsBlock() const { return isBlock; }
  void IsBlock(bool value) { isBlock = value; }
  bool IsUp() const { return isUp; }
  void IsUp(bool value) { isUp = value; }
  bool CanChoose() const { return !isBlock && isUp && !isMarkedForDestroy; }
  bool HasView() const { return useView && view != nullptr; }
  TileView* View() const { return view.get(); }

  // "id|x-y-l|w-h|True|objective-blocker-powerup"
  std::string Log() const;
  std::string DebugLog() const;

  static inline std::atomic<int> cId{0};
  int id;
  int width = 0, height = 0;
  int layer = 1;  // layers covered: 2 for the fence, else 1
  int gridX = 0, gridY = 0, gridL = 0;
  int type = 0;
  ObjectiveType objectiveType = ObjectiveType::None;
  BlockerType blockerType = BlockerType::None;
  PowerupType powerupType = PowerupType::None;
  int unblockFlag = 0;  // BlockDirection bits of wrap pieces already taken off
  bool isMarkedForDestroy = false;
  bool useView = true;
  std::array<Node*, 16> nodes{};  // slot = row × width + column, from the origin
  int nodeLength = 0;
  // The solver's during one play: the tile's place in the list when the play began, and whether it is
  // among the solver's candidates.
  int solverOrder = 0;
  bool solverCandidate = false;

 private:
  friend class PoolController;
  friend class TileController;
  bool SideBlocked(Direction side) const;

  bool isBlock = false;
  bool isUp = true;
  bool pooled = false;  // waiting in a pool (the pool's guard against doubles)
  // The removal that last collected this tile (the controller's guard against doubles); 0 for none.
  std::uint64_t affectedMark = 0;
  std::unique_ptr<TileView> view;
};

}  // namespace Mahjong
