#pragma once
// Tweens of scene objects, their renderers and the camera; the tweened thing is their target, so
// Tweens::Kill(&object) stops them and destroying the object stops them too.
#include "engine/core/Tween.h"

namespace Mahjong {

class Camera;
class GameObject;
struct SpriteRenderer;
struct TextRenderer;

struct SceneTweens {
  static TweenPtr Move(GameObject& object, Vector3 to, float duration);  // world position
  static TweenPtr MoveX(GameObject& object, float to, float duration);
  static TweenPtr MoveY(GameObject& object, float to, float duration);
  static TweenPtr LocalMove(GameObject& object, Vector3 to, float duration);
  static TweenPtr Scale(GameObject& object, Vector3 to, float duration);
  static TweenPtr Scale(GameObject& object, float to, float duration);
  static TweenPtr Rotate(GameObject& object, float degrees, float duration);   // about the view axis
  static TweenPtr RotateY(GameObject& object, float degrees, float duration);  // about the vertical axis
  // Camera framing.
  static TweenPtr Move(Camera& camera, Vector3 to, float duration);
  static TweenPtr OrthoSize(Camera& camera, float to, float duration);
  static TweenPtr Color(SpriteRenderer& renderer, Mahjong::Color to, float duration);
  static TweenPtr Fade(SpriteRenderer& renderer, float alpha, float duration);
  static TweenPtr Color(TextRenderer& renderer, Mahjong::Color to, float duration);
  static TweenPtr Fade(TextRenderer& renderer, float alpha, float duration);
};

}  // namespace Mahjong
