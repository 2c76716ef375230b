#pragma once
// The picture of one tile in the scene: the tile object (placed and scaled from the grid), the art
// inside it (shifted by the layer offset; it shakes, pops and rotates), and on the art the shadow, the
// face and the blocker overlays.
#include <array>

#include "board/Tile.h"
#include "board/TileView.h"
#include "engine/Scene.h"
#include "engine/core/Tween.h"
#include "game/TileLook.h"

namespace Mahjong {

class TileAssetHolder : public TileView {
 public:
  // tileObject is an instance of the tile template; its child "Art" carries the renderers.
  // `look` gives the skin and the board's settings and hears of the selection (it outlives the view).
  TileAssetHolder(GameObject& tileObject, TileLook& look);
  ~TileAssetHolder() override;

  // Fills an object with the children a tile view expects (the tile template's builder).
  static void BuildTemplate(GameObject& tileObject);

  void Setup(Vector3 pos);
  // Face, overlays and tint from the tile's kinds and state.
  void Refresh(const Tile& tile);
  void Select(ObjectiveType) override;
  void Deselect(ObjectiveType) override;
  void TooggleBlockView(bool isblock);
  void ToggleView(bool show);
  void PlayEffect(GameObject& effect);

  // ---- TileView
  void RefreshTransform(const Tile&) override;
  void RefreshView(const Tile& tile) override { Refresh(tile); }
  void Show() override;
  void Hide() override;
  void ToggleBlockView(bool isBlock) override;
  void HideBlockView() override { TooggleBlockView(false); }
  void Flip(bool isUp, bool hasAnim) override;
  void ShowHiddenTile() override;
  void BrokeFrozen() override;
  void SetupForMatching(int extraLayer) override;
  void Unwrap(BlockerType blocker, BlockDirection direction, bool hasAnim) override;
  void PosShake(float time) override;
  void RotShake() override;
  void ToggleAnim() override;
  void StopShake() override;
  void Fadeout(float time) override;
  TweenPtr GetFadeOutSequece(float time);
  void TogglePause(bool active, const Tile& tile) override;
  void Destroy() override;
  Vector3 Position() const override;
  void SetPosition(Vector3 position) override;
  Vector3 ArtPosition() const override;

  // The chameleon's badge is drawn at least LeastBadgePixels across whatever the board's zoom: it grows
  // from its lower right corner when the tile is drawn small. `pixelsPerUnit` is the
  // camera's; the game calls it when the zoom changes and the view on every refresh.
  static constexpr float LeastBadgePixels = 32;
  void FitBadge(float pixelsPerUnit);
  // The badge's width on screen in pixels at that zoom, as fitted.
  float BadgePixels(float pixelsPerUnit) const;

  // Drawing order of every renderer of the tile (the face's order; the rest follow it).
  void SortingOrder(int order);
  int SortingOrder() const { return viewRenderer->sortingOrder; }

  SpriteRenderer* viewRenderer = nullptr;
  SpriteRenderer* shadow = nullptr;
  GameObject* blockers = nullptr;
  std::array<SpriteRenderer*, 4> blockerRenderer{};  // left, right, top, bottom; 0 is also the back
  SpriteRenderer* hiddenRenderer = nullptr;
  SpriteRenderer* frozenRenderer = nullptr;
  SpriteRenderer* powerupRenderer = nullptr;
  SpriteRenderer* chameleonRenderer = nullptr;
  GameObject* chameleonMark = nullptr;  // the object of chameleonRenderer
  GameObject* artTransform = nullptr;
  GameObject* flipEffect = nullptr;
  GameObject* hiddenEffect = nullptr;
  GameObject* frozenEffect = nullptr;
  std::array<GameObject*, 4> normalWrapEffect{};
  GameObject* upgradeWrapEffect = nullptr;
  TileLook& look;
  GameObject* tileTransform = nullptr;
  bool isSelected = false;

 private:
  std::array<SpriteRenderer*, 9> Renderers() const;
  Vector3 artRest;  // the art's remembered local position
  Color faceTint{1, 1, 1, 1};
  bool destroyed = false;
};

}  // namespace Mahjong
