#pragma once
// What the rules ask of a tile's picture. The game implements it; a tile without a view skips every
// hook, so the rules, the solver and the tools run with no window.
#include "board/TileTypes.h"
#include "engine/core/Vector.h"

namespace Mahjong {

class Tile;

class TileView {
 public:
  virtual ~TileView() = default;

  // Place and scale the view from the tile's grid position, size and layer.
  virtual void RefreshTransform(const Tile&) {}
  // Show the tile's face, objective and blocker as they are now.
  virtual void RefreshView(const Tile&) {}
  virtual void Show() {}
  virtual void Hide() {}
  virtual void Select(ObjectiveType) {}
  virtual void Deselect(ObjectiveType) {}
  // Tint for a blocked tile; the view applies the player's free-tile highlighting setting.
  virtual void ToggleBlockView(bool /*isBlock*/) {}
  virtual void HideBlockView() {}
  virtual void Flip(bool /*isUp*/, bool /*hasAnim*/) {}
  virtual void ShowHiddenTile() {}
  virtual void BrokeFrozen() {}
  virtual void SetupForMatching(int /*extraLayer*/) {}
  // Take the wrap piece of one side off.
  virtual void Unwrap(BlockerType, BlockDirection, bool /*hasAnim*/) {}
  virtual void PosShake(float /*time*/) {}
  virtual void RotShake() {}
  virtual void ToggleAnim() {}
  virtual void StopShake() {}
  virtual void Fadeout(float /*time*/) {}
  virtual void TogglePause(bool /*active*/, const Tile&) {}
  // Called once when the pool destroys the tile.
  virtual void Destroy() {}

  // World position of the tile object, and of its drawn art (hit tests use the art).
  virtual Vector3 Position() const { return {}; }
  virtual void SetPosition(Vector3) {}
  virtual Vector3 ArtPosition() const { return Position(); }
};

}  // namespace Mahjong
