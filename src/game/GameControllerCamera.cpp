// The camera's framing of the board and the motion paths of a match.
#include <algorithm>
#include <cmath>
#include <memory>

#include "board/Config.h"
#include "data/UserData.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/SceneTweens.h"
#include "game/EffectPool.h"
#include "game/GameController.h"
#include "game/TileAssetHolder.h"

namespace Mahjong {

namespace {

// Stands for "no tiles measured". As a power of two it is exact in a float, so MoveCamera can test
// for it with ==.
constexpr float NoBounds = 2147483648.0f;

Vector3 Lerp(Vector3 a, Vector3 b, float t) {
  return a + (b - a) * t;
}

}  // namespace

void GameController::InitCamera() {
  cam = &scene.MainCamera();
}

void GameController::CheckingOffset() {
  if (isCheckingOffset) return;
  isCheckingOffset = true;
  const float inset = bars.safeInset, H = bars.canvasHeight;
  const float hh = bars.headerHeight, fh = bars.footerHeight;
  const float T = H + 2 * inset;
  const float c = (inset + hh) * bars.headerScale, e = (inset + fh) * bars.footerScale;
  screenOffsetY = 1 - (std::abs(hh - fh) + c + e) / T;
  centerOffsetY = (c - e) / T * cam->orthographicSize;
  const float W = bars.canvasWidth > 0 ? bars.canvasWidth : 1;
  // The floor keeps the divisor in MoveCamera positive however wide the columns are.
  screenOffsetX = std::max(0.1f, 1 - (bars.leftWidth + bars.rightWidth) / W);
  sideShiftX = (bars.leftWidth - bars.rightWidth) / (2 * W);
}

void GameController::MoveCamera(bool hasAnim) {
  float left = NoBounds, right = -NoBounds, top = -NoBounds, bottom = NoBounds;
  if (tileController) tileController->GetLimit(left, right, top, bottom);
  MoveCamera(hasAnim, left, right, top, bottom, true);
}

void GameController::MoveCamera(bool hasAnim, float leftX, float rightX, float topY, float bottomY,
                                bool isCanMove) {
  if (!cam) InitCamera();
  CheckingOffset();
  if (hasAnim && (!tileController || leftX == NoBounds || tileController->GetTiles().Count() == 0)) return;
  const float aspect = cam->Aspect();
  // Both needs are full view heights: d from the board's height, e from its width, converted by
  // the aspect with a tenth of the width left free. A board 18 wide and 20 high at aspect 0.5625,
  // with offsets 0.8 and 1, gives d = 25 and e = 35.6, so the half height S is 17.8.
  const float d = (topY - bottomY) / screenOffsetY;
  const float e = (rightX - leftX) / aspect / 0.9f / screenOffsetX;
  const float S = std::max(minOrthoSize, std::max(d, e) / 2);
  // Side columns move the board's middle off the screen's: by their shift of the visible width.
  const auto shift = [&](float size) { return sideShiftX * 2 * size * aspect; };
  const Vector3 target{(leftX + rightX) / 2 - shift(S), (topY + bottomY) / 2 + centerOffsetY,
                       cam->position.z};
  const float s = cam->orthographicSize;
  // Without auto fit the camera zooms out when it must but never in.
  const bool autoFit = userData && userData->uData.isMoveCamera;
  if (isCanMove && S < s && !autoFit) return;

  const float w = aspect * s * 0.9f * screenOffsetX, h = screenOffsetY * s, margin = 0.75f;
  // Adding the shift back gives the world x where the board's middle belongs at the current zoom,
  // the reverse of the subtraction in target.
  const float cx = cam->position.x + shift(s), cy = cam->position.y;
  const bool inView = rightX <= cx + w + margin && topY <= cy + h + margin && bottomY >= cy - h - margin &&
                      leftX >= cx - w - margin;
  if (inView && hasAnim) {
    if (std::abs(s - S) < minOrthChange) return;
    // Compared with the last framing applied, not the last call, so small changes add up until one
    // of them passes its threshold.
    if (std::abs(d - preHeight) < minMovement * Config::NodeHeight &&
        std::abs(e - preWidth) < minMovement * Config::NodeWidth)
      return;
  }
  preHeight = d;
  preWidth = e;
  if (!hasAnim) {
    // A tween still running would overwrite the values set here.
    StopCamMovement();
    cam->position = target;
    cam->orthographicSize = S;
    return;
  }
  const Vector3 delta = target - cam->position;
  const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  // With camSpeed 0.05, changes summing to 20 take 1 second; below 10 the lower limit holds, above
  // 32 the upper.
  const float duration = std::clamp((std::abs(s - S) + distance) * camSpeed, 0.5f, 1.6f);
  StopCamMovement();
  auto move = SceneTweens::Move(*cam, target, duration);
  move->SetEase(camMoveCurve);
  auto zoom = SceneTweens::OrthoSize(*cam, S, duration);
  zoom->SetEase(camMoveCurve);
  camTweens = {move, zoom};
}

void GameController::StopCamMovement() {
  for (const TweenPtr& t : camTweens) t->Kill();
  camTweens.clear();
}

// The ends meet one node width either side of the midpoint, and the control points swing 7 units
// outwards, so A should be the left tile. For A (0, 0) and B (4, 10) the controls are (-7, 1.5)
// and (11, 8.5).
std::vector<GameController::TweenData> GameController::getTweenData(Vector3 A, Vector3 B) {
  const Vector3 M = (A + B) * 0.5f;
  const Vector3 L{M.x - Config::NodeWidth, M.y, 0}, R{M.x + Config::NodeWidth, M.y, 0};
  TweenData left{{A, Vector3{A.x - 7, A.y + (L.y - A.y) * 0.3f, 0}, L}};
  TweenData right{{B, Vector3{B.x + 7, B.y + (R.y - B.y) * 0.3f, 0}, R}};
  return {left, right};
}

Vector3 GameController::FallbackImage(bool right) const {
  const float s = cam ? cam->orthographicSize : 14;
  const Vector3 c = cam ? cam->position : Vector3{};
  return {c.x + (right ? 1.2f : -1.2f), c.y + s * 0.88f, 0};
}

// Finishes when the flight completes, or at once if either tile lacks a TileAssetHolder view. The
// flight holds plain pointers to both views, so they must outlive it.
Routine GameController::MoveTileToUI(Tile* tile, std::function<Vector3()> target, Tile* tile1,
                                     std::function<Vector3()> target1) {
  TileAssetHolder* h = dynamic_cast<TileAssetHolder*>(tile->View());
  TileAssetHolder* h1 = dynamic_cast<TileAssetHolder*>(tile1->View());
  if (!h || !h1) co_return;
  if (!target) target = [this] { return FallbackImage(true); };
  if (!target1) target1 = [this] { return FallbackImage(false); };
  const Vector3 P = tile->Pos(), P1 = tile1->Pos();
  const Vector3 S0 = h1->tileTransform->localScale;
  const Vector3 Pm = (P + P1) * 0.5f;
  // The panel shrinks with screens narrower than 9:16 and keeps its size on wider ones (landscape too).
  const float camOffset = std::min(1.f, cam->Aspect() / 0.5625f) * 0.51f * bars.headerScale / 9.7f;

  GameObject* trail = fxPool && fxPool->HasPool("Tile_trail") ? &fxPool->Spawn("Tile_trail") : nullptr;
  const Vector3 St = S0 * 0.5f;
  if (trail) {
    trail->localScale = St;
    // Hidden at first because only the flight's steps give it a position.
    trail->SetActive(false);
    scheduler.Delay(0, [trail] { trail->SetActive(true); });
  }
  // Shared between this coroutine and the completion callback, so the flag lives as long as either
  // needs it.
  auto done = std::make_shared<bool>(false);
  auto flight = Tweens::Value(0, 1, 0.7f, [=, this](float t) {
    // Size and targets are read afresh each step, so the tiles still land on the panel while the
    // camera moves or zooms.
    const float k = cam->orthographicSize * camOffset;
    const Vector3 K{k, k, k};
    const Vector3 to = target(), to1 = target1();
    h->tileTransform->Position(Lerp(P, to, t));
    h->tileTransform->localScale = Lerp(S0, K, t);
    h1->tileTransform->Position(Lerp(P1, to1, t));
    h1->tileTransform->localScale = Lerp(S0, K, t);
    if (trail) {
      const Vector3 mid = (to + to1) * 0.5f;
      trail->Position(Lerp(Pm, {mid.x, mid.y, -1}, t));
      trail->localScale = Lerp(St, K * 0.5f, t);
    }
  });
  flight->SetEase(Ease::OutQuart).SetTarget(this);
  flight->OnComplete([this, done, trail] {
    *done = true;
    if (trail) fxPool->Despawn(*trail);
  });
  // Only a plain pointer in the awaited expression: GCC 12 destroys non-trivial captures there twice.
  const bool* finished = done.get();
  co_await WaitUntil([finished] { return *finished; });
}

}  // namespace Mahjong
