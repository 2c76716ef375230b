#include "engine/SceneTweens.h"

#include "engine/Camera.h"
#include "engine/Scene.h"

namespace Mahjong {

TweenPtr SceneTweens::Move(GameObject& o, Vector3 to, float duration) {
  return Tweens::Between<Vector3>([&o] { return o.Position(); }, [&o](Vector3 v) { o.Position(v); }, to,
                                  duration, &o);
}
TweenPtr SceneTweens::MoveX(GameObject& o, float to, float duration) {
  return Tweens::Between<float>([&o] { return o.Position().x; },
                                [&o](float v) {
                                  Vector3 p = o.Position();
                                  p.x = v;
                                  o.Position(p);
                                },
                                to, duration, &o);
}
TweenPtr SceneTweens::MoveY(GameObject& o, float to, float duration) {
  return Tweens::Between<float>([&o] { return o.Position().y; },
                                [&o](float v) {
                                  Vector3 p = o.Position();
                                  p.y = v;
                                  o.Position(p);
                                },
                                to, duration, &o);
}
TweenPtr SceneTweens::LocalMove(GameObject& o, Vector3 to, float duration) {
  return Tweens::Between<Vector3>([&o] { return o.localPosition; }, [&o](Vector3 v) { o.localPosition = v; },
                                  to, duration, &o);
}
TweenPtr SceneTweens::Scale(GameObject& o, Vector3 to, float duration) {
  return Tweens::Between<Vector3>([&o] { return o.localScale; }, [&o](Vector3 v) { o.localScale = v; }, to,
                                  duration, &o);
}
TweenPtr SceneTweens::Scale(GameObject& o, float to, float duration) {
  return Scale(o, Vector3{to, to, to}, duration);
}
TweenPtr SceneTweens::Rotate(GameObject& o, float degrees, float duration) {
  return Tweens::Between<float>([&o] { return o.localRotation; }, [&o](float v) { o.localRotation = v; },
                                degrees, duration, &o);
}
TweenPtr SceneTweens::RotateY(GameObject& o, float degrees, float duration) {
  return Tweens::Between<float>([&o] { return o.localRotationY; }, [&o](float v) { o.localRotationY = v; },
                                degrees, duration, &o);
}
TweenPtr SceneTweens::Move(Camera& c, Vector3 to, float duration) {
  return Tweens::Between<Vector3>([&c] { return c.position; }, [&c](Vector3 v) { c.position = v; }, to,
                                  duration, &c);
}
TweenPtr SceneTweens::OrthoSize(Camera& c, float to, float duration) {
  return Tweens::Between<float>([&c] { return c.orthographicSize; },
                                [&c](float v) { c.orthographicSize = v; }, to, duration, &c);
}
TweenPtr SceneTweens::Color(SpriteRenderer& r, Mahjong::Color to, float duration) {
  return Tweens::Between<Mahjong::Color>([&r] { return r.color; }, [&r](Mahjong::Color c) { r.color = c; },
                                         to, duration, &r);
}
TweenPtr SceneTweens::Fade(SpriteRenderer& r, float alpha, float duration) {
  return Tweens::Between<float>([&r] { return r.color.a; }, [&r](float a) { r.color.a = a; }, alpha, duration,
                                &r);
}
TweenPtr SceneTweens::Color(TextRenderer& r, Mahjong::Color to, float duration) {
  return Tweens::Between<Mahjong::Color>([&r] { return r.color; }, [&r](Mahjong::Color c) { r.color = c; },
                                         to, duration, &r);
}
TweenPtr SceneTweens::Fade(TextRenderer& r, float alpha, float duration) {
  return Tweens::Between<float>([&r] { return r.color.a; }, [&r](float a) { r.color.a = a; }, alpha, duration,
                                &r);
}

}  // namespace Mahjong
