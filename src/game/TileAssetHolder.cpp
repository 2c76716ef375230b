#include "game/TileAssetHolder.h"

#include <algorithm>

#include "board/Utils.h"
#include "engine/SceneTweens.h"
#include "game/PlayEvents.h"
#include "game/TileSkin.h"

namespace Mahjong {

namespace {

// Depths inside the art: the shadow behind the face, the overlays in front of it.
constexpr float ShadowZ = 0.002f, OverlayZ = -0.001f, MarkZ = -0.002f;
// The chameleon's badge in its overlay (a whole tile's picture), in world units at scale 1 from the
// picture's centre: its width and the point it grows from, its lower right. Grown, it spreads over the
// face's top and over the tile behind (above it on screen), never under the nearer tile to its right.
constexpr Vector2 BadgeAnchor{0.505f, 0.53f};
constexpr float BadgeWidth = 0.44f;

SpriteRenderer& Renderer(GameObject& parent, const char* name, float z) {
  GameObject& o = parent.OwnerScene().Create(name, &parent);
  o.localPosition = {0, 0, z};
  SpriteRenderer& r = o.AddSpriteRenderer();
  r.enabled = false;
  return r;
}

SpriteRenderer* RendererOf(const GameObject& parent, std::string_view path) {
  GameObject* o = parent.Find(path);
  return o ? o->GetSpriteRenderer() : nullptr;
}

void Enable(SpriteRenderer* r, std::shared_ptr<Sprite> sprite) {
  r->sprite = std::move(sprite);
  r->enabled = r->sprite != nullptr;
}

}  // namespace

void TileAssetHolder::BuildTemplate(GameObject& tile) {
  Scene& scene = tile.OwnerScene();
  tile.name = "Tile";
  GameObject& art = scene.Create("Art", &tile);
  Renderer(art, "Shadow", ShadowZ);
  Renderer(art, "Face", 0).enabled = true;
  GameObject& blockers = scene.Create("Blockers", &art);
  for (const char* name : {"Left", "Right", "Top", "Bottom"}) Renderer(blockers, name, OverlayZ);
  Renderer(art, "Hidden", OverlayZ);
  Renderer(art, "Frozen", OverlayZ);
  Renderer(art, "Powerup", OverlayZ);
  Renderer(art, "Chameleon", MarkZ);
}

TileAssetHolder::TileAssetHolder(GameObject& tileObject, TileLook& look)
    : look(look), tileTransform(&tileObject) {
  artTransform = tileObject.Find("Art");
  viewRenderer = RendererOf(*artTransform, "Face");
  shadow = RendererOf(*artTransform, "Shadow");
  blockers = artTransform->Find("Blockers");
  blockerRenderer = {RendererOf(*blockers, "Left"), RendererOf(*blockers, "Right"),
                     RendererOf(*blockers, "Top"), RendererOf(*blockers, "Bottom")};
  hiddenRenderer = RendererOf(*artTransform, "Hidden");
  frozenRenderer = RendererOf(*artTransform, "Frozen");
  powerupRenderer = RendererOf(*artTransform, "Powerup");
  chameleonRenderer = RendererOf(*artTransform, "Chameleon");
  chameleonMark = artTransform->Find("Chameleon");
}

// The scene owns the objects; a view going away with its tile leaves them to it.
TileAssetHolder::~TileAssetHolder() = default;

std::array<SpriteRenderer*, 9> TileAssetHolder::Renderers() const {
  return {shadow,
          viewRenderer,
          blockerRenderer[0],
          blockerRenderer[1],
          blockerRenderer[2],
          blockerRenderer[3],
          hiddenRenderer,
          frozenRenderer,
          powerupRenderer};
}

void TileAssetHolder::SortingOrder(int order) {
  for (SpriteRenderer* r : Renderers()) r->sortingOrder = order;
  chameleonRenderer->sortingOrder = order;
}

void TileAssetHolder::Setup(Vector3 pos) {
  SortingOrder(0);
  artRest = pos;
  artTransform->localPosition = pos;
}

void TileAssetHolder::RefreshTransform(const Tile& tile) {
  StopShake();
  tileTransform->SetActive(true);
  tileTransform->localScale = {float(tile.width), float(tile.height), 1};
  tileTransform->localPosition = {Utils::GetTilePosX(tile.gridX, float(tile.width)),
                                  Utils::GetTilePosY(tile.gridY, float(tile.height)),
                                  -float(tile.gridL) - tile.gridX * 0.01f + tile.gridY * 0.01f};
  Setup(Utils::GetLayerOffset(tile.gridL));
  FitBadge(look.badgePixelsPerUnit);
}

void TileAssetHolder::Refresh(const Tile& tile) {
  StopShake();
  isSelected = false;
  artTransform->localRotation = 0;
  artTransform->localScale = {1, 1, 1};
  artTransform->localPosition = artRest;
  faceTint = look.skin.NormalColor;
  for (SpriteRenderer* r : Renderers()) {
    Tweens::Kill(r);
    r->color = Color::White();
  }
  viewRenderer->color = faceTint;
  shadow->sprite = look.skin.Shadow;
  shadow->enabled = shadow->sprite != nullptr;

  // The face: animals and the fence show their objective face, everything else its type.
  viewRenderer->sprite = look.skin.GetSprite(tile.type, tile.objectiveType, look.fenceDir);
  viewRenderer->enabled = viewRenderer->sprite && tile.blockerType != BlockerType::Hidden && tile.IsUp();

  // Overlays from the tile's flags and sides, so a reused tile never keeps a stale one.
  for (int i = 0; i < blockers->ChildCount(); ++i) {
    // A wrap piece cut short while sliding off goes back to its side.
    GameObject& piece = *blockers->GetChild(i);
    Tweens::Kill(&piece);
    piece.localPosition = {0, 0, OverlayZ};
  }
  for (SpriteRenderer* r : blockerRenderer) r->enabled = false;
  hiddenRenderer->enabled = frozenRenderer->enabled = powerupRenderer->enabled = false;
  chameleonRenderer->enabled = false;
  const auto open = [&tile](BlockDirection d) { return (tile.unblockFlag & int(d)) != 0; };
  switch (tile.blockerType) {
    case BlockerType::Hidden:
      Enable(hiddenRenderer, look.skin.Overlay("hidden"));
      break;
    case BlockerType::Frozen:
      Enable(frozenRenderer, look.skin.Overlay("frozen"));
      break;
    case BlockerType::NormalWrap:
      if (!open(BlockDirection::Left)) Enable(blockerRenderer[0], look.skin.Overlay("wrap_left"));
      if (!open(BlockDirection::Right)) Enable(blockerRenderer[1], look.skin.Overlay("wrap_right"));
      break;
    case BlockerType::UpgradedWrap:
      if (!open(BlockDirection::Left)) Enable(blockerRenderer[0], look.skin.Overlay("wrap4_left"));
      if (!open(BlockDirection::Right)) Enable(blockerRenderer[1], look.skin.Overlay("wrap4_right"));
      if (!open(BlockDirection::Top)) Enable(blockerRenderer[2], look.skin.Overlay("wrap4_top"));
      if (!open(BlockDirection::Bottom)) Enable(blockerRenderer[3], look.skin.Overlay("wrap4_bottom"));
      break;
    case BlockerType::Flip:
      blockerRenderer[0]->sprite = look.skin.Overlay("back");
      blockerRenderer[0]->enabled = !tile.IsUp();
      break;
    default:
      break;
  }
  if (tile.powerupType == PowerupType::Lightning) {
    Enable(powerupRenderer, look.skin.Overlay("lightning"));
    viewRenderer->enabled = false;  // the power-up is a whole tile of its own
  }
  if (tile.objectiveType == ObjectiveType::CharmeleonTile) {
    Enable(chameleonRenderer, look.skin.Overlay("chameleon"));
    FitBadge(look.badgePixelsPerUnit);
  }
}

float TileAssetHolder::BadgePixels(float pixelsPerUnit) const {
  return chameleonMark
             ? BadgeWidth * tileTransform->localScale.x * chameleonMark->localScale.x * pixelsPerUnit
             : 0;
}

void TileAssetHolder::FitBadge(float pixelsPerUnit) {
  if (!chameleonMark) return;
  const float drawn = BadgeWidth * tileTransform->localScale.x * pixelsPerUnit;
  const float k = drawn > 0 ? std::max(1.f, LeastBadgePixels / drawn) : 1.f;
  chameleonMark->localScale = {k, k, 1};
  chameleonMark->localPosition = {BadgeAnchor.x * (1 - k), BadgeAnchor.y * (1 - k), MarkZ};
}

void TileAssetHolder::Show() {
  tileTransform->SetActive(true);
}

void TileAssetHolder::Hide() {
  StopShake();
  tileTransform->SetActive(false);
}

void TileAssetHolder::Select(ObjectiveType) {
  if (isSelected) return;
  Tweens::Kill(viewRenderer);
  viewRenderer->color = look.skin.SelectedColor;
  isSelected = true;
  look.events.SelectTile.Raise(artTransform);
}

void TileAssetHolder::Deselect(ObjectiveType) {
  if (!isSelected) return;
  Tweens::Kill(viewRenderer);
  viewRenderer->color = look.skin.NormalColor;
  isSelected = false;
  look.events.DeSelectTile.Raise();
}

void TileAssetHolder::TooggleBlockView(bool isblock) {
  const Color target = isblock ? look.skin.BlockedColor : look.skin.NormalColor;
  if (viewRenderer->color == target) return;
  Tweens::Kill(viewRenderer);
  SceneTweens::Color(*viewRenderer, target, 0.3f);
}

void TileAssetHolder::ToggleBlockView(bool isBlock) {
  TooggleBlockView(look.showFreeTiles && isBlock);
}

void TileAssetHolder::ToggleView(bool show) {
  viewRenderer->enabled = show && viewRenderer->sprite;
}

void TileAssetHolder::Flip(bool isUp, bool) {
  if (!blockerRenderer[0]->sprite) blockerRenderer[0]->sprite = look.skin.Overlay("back");
  blockerRenderer[0]->enabled = !isUp;
  ToggleView(isUp);
}

void TileAssetHolder::PlayEffect(GameObject& effect) {
  effect.SetActive(true);
  GameObject* target = &effect;
  Tweens::Delay(1)->SetTarget(target).OnComplete([target] { target->SetActive(false); });
}

void TileAssetHolder::ShowHiddenTile() {
  hiddenRenderer->enabled = false;
  ToggleView(true);
  // The cover fades off the revealed face.
  hiddenRenderer->enabled = true;
  hiddenRenderer->color = Color::White();
  SceneTweens::Fade(*hiddenRenderer, 0, 0.3f)->OnComplete([r = hiddenRenderer] {
    r->enabled = false;
    r->color = Color::White();
  });
}

void TileAssetHolder::BrokeFrozen() {
  if (!frozenRenderer->enabled) return;
  SceneTweens::Fade(*frozenRenderer, 0, 0.35f)->OnComplete([r = frozenRenderer] {
    r->enabled = false;
    r->color = Color::White();
  });
}

void TileAssetHolder::SetupForMatching(int extraLayer) {
  SortingOrder(16 + extraLayer);
  const Vector3 offset = artTransform->localPosition * tileTransform->localScale.x;
  tileTransform->localPosition = tileTransform->localPosition + Vector3{offset.x, offset.y, 0};
  artTransform->localPosition = {};
  artRest = {};
}

void TileAssetHolder::Unwrap(BlockerType blocker, BlockDirection direction, bool hasAnim) {
  const int index = direction == BlockDirection::Right    ? 1
                    : direction == BlockDirection::Top    ? 2
                    : direction == BlockDirection::Bottom ? 3
                                                          : 0;
  SpriteRenderer* r = blockerRenderer[size_t(index)];
  if (!r->enabled) return;
  if (!hasAnim || (blocker != BlockerType::NormalWrap && blocker != BlockerType::UpgradedWrap)) {
    r->enabled = false;
    return;
  }
  // The piece slides off its side and fades.
  GameObject& piece = *blockers->GetChild(index);
  const Vector3 rest = piece.localPosition;
  const float dx = index == 0   ? -0.4f
                   : index == 1 ? 0.4f
                                : 0,
              dy = index == 2   ? 0.4f
                   : index == 3 ? -0.4f
                                : 0;
  SceneTweens::LocalMove(piece, rest + Vector3{dx, dy, 0}, 0.3f);
  SceneTweens::Fade(*r, 0, 0.3f)->OnComplete([r, &piece, rest] {
    r->enabled = false;
    r->color = Color::White();
    piece.localPosition = rest;
  });
}

void TileAssetHolder::StopShake() {
  Tweens::Kill(tileTransform);
  Tweens::Kill(artTransform);
  artTransform->localRotation = 0;
  artTransform->localScale = {1, 1, 1};
  artTransform->localPosition = artRest;
}

void TileAssetHolder::PosShake(float time) {
  // Shakes the art, so the tile's place is never lost when a shake is cut short.
  StopShake();
  GameObject& art = *artTransform;
  const float x = artRest.x, step = time / 3, k = 1 / std::max(0.01f, tileTransform->localScale.x);
  auto seq = Tweens::Sequence();
  seq->SetTarget(artTransform);
  const auto moveX = [&art](float to, float duration) {
    return Tweens::Between<float>([&art] { return art.localPosition.x; },
                                  [&art](float v) { art.localPosition.x = v; }, to, duration, &art);
  };
  seq->Append(moveX(x - 0.09f * k, step)).Append(moveX(x + 0.09f * k, step)).Append(moveX(x, step));
}

void TileAssetHolder::RotShake() {
  StopShake();
  auto seq = Tweens::Sequence();
  seq->SetTarget(artTransform);
  for (int round = 0; round < 3; ++round) {
    for (float angle : {20.f, -18.f, 16.f, -14.f})
      seq->Append(SceneTweens::Rotate(*artTransform, angle, 0.1f));
    seq->Append(SceneTweens::Rotate(*artTransform, 0, 0.1f)).AppendInterval(0.2f);
  }
}

void TileAssetHolder::ToggleAnim() {
  StopShake();
  auto seq = Tweens::Sequence();
  seq->SetTarget(artTransform);
  seq->Append(SceneTweens::Scale(*artTransform, Vector3{1.1f, 1.1f, 1}, 0.1f))
      .Append(SceneTweens::Scale(*artTransform, Vector3{1, 1, 1}, 0.1f))
      .AppendCallback([this] { artTransform->localPosition = artRest; });
}

TweenPtr TileAssetHolder::GetFadeOutSequece(float time) {
  auto seq = Tween::MakeSequence();
  seq->Append(SceneTweens::Color(*viewRenderer, Color::Clear(), time));
  seq->Join(SceneTweens::Color(*shadow, Color::Clear(), time));
  for (SpriteRenderer* r : {powerupRenderer, chameleonRenderer, blockerRenderer[0], blockerRenderer[1],
                            blockerRenderer[2], blockerRenderer[3], frozenRenderer})
    if (r->enabled) seq->Join(SceneTweens::Fade(*r, 0, time));
  return seq;
}

void TileAssetHolder::Fadeout(float time) {
  Tweens::Play(GetFadeOutSequece(time));
}

void TileAssetHolder::TogglePause(bool active, const Tile& tile) {
  viewRenderer->enabled =
      active && viewRenderer->sprite && !(tile.blockerType == BlockerType::Flip && !tile.IsUp());
}

void TileAssetHolder::Destroy() {
  StopShake();
  for (SpriteRenderer* r : Renderers()) Tweens::Kill(r);
  Tweens::Kill(chameleonRenderer);
  destroyed = true;
  tileTransform->OwnerScene().Destroy(*tileTransform);
}

Vector3 TileAssetHolder::Position() const {
  return tileTransform->Position();
}

void TileAssetHolder::SetPosition(Vector3 position) {
  tileTransform->Position(position);
}

Vector3 TileAssetHolder::ArtPosition() const {
  // The art's place at rest, so a shaking tile is still hit where it stands.
  return tileTransform->TransformPoint(artRest);
}

}  // namespace Mahjong
