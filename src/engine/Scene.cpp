#include "engine/Scene.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <stdexcept>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/core/Tween.h"

namespace Mahjong {

namespace {
constexpr float Radians = std::numbers::pi_v<float> / 180.f;
}

// ---- GameObject

GameObject::Affine GameObject::Affine::operator*(const Affine& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

GameObject::Affine GameObject::LocalMatrix() const {
  const float cos = std::cos(localRotation * Radians), sin = std::sin(localRotation * Radians);
  // A turn about the vertical axis, seen head-on, narrows the object horizontally.
  const float sx = localScale.x * std::cos(localRotationY * Radians), sy = localScale.y;
  return {cos * sx, sin * sx, -sin * sy, cos * sy, localPosition.x, localPosition.y};
}

GameObject::Affine GameObject::WorldMatrix() const {
  return parent ? parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent)
    if (!o->active) return false;
  return true;
}

Vector3 GameObject::Position() const {
  const Affine m = WorldMatrix();
  float z = 0;
  for (const GameObject* o = this; o; o = o->parent) z += o->localPosition.z;
  return {m.tx, m.ty, z};
}

void GameObject::Position(const Vector3& world) {
  if (!parent) {
    localPosition = world;
    return;
  }
  const Vector3 parentWorld = parent->Position();
  localPosition = parent->InverseTransformPoint(world);
  localPosition.z = world.z - parentWorld.z;
}

float GameObject::Rotation() const {
  float angle = 0;
  for (const GameObject* o = this; o; o = o->parent) angle += o->localRotation;
  return angle;
}

Vector3 GameObject::LossyScale() const {
  Vector3 scale{1, 1, 1};
  for (const GameObject* o = this; o; o = o->parent) {
    scale.x *= o->localScale.x * std::cos(o->localRotationY * Radians);
    scale.y *= o->localScale.y;
    scale.z *= o->localScale.z;
  }
  return scale;
}

Vector3 GameObject::TransformPoint(const Vector3& local) const {
  const Affine m = WorldMatrix();
  return {m.a * local.x + m.c * local.y + m.tx, m.b * local.x + m.d * local.y + m.ty, Position().z + local.z};
}

Vector3 GameObject::InverseTransformPoint(const Vector3& world) const {
  const Affine m = WorldMatrix();
  const float det = m.a * m.d - m.b * m.c;
  if (std::abs(det) < 1e-12f) return {0, 0, world.z - Position().z};
  const float x = world.x - m.tx, y = world.y - m.ty;
  return {(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det, world.z - Position().z};
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (!newParent) newParent = &scene->Root();
  if (newParent == parent || newParent == this) return;
  for (const GameObject* o = newParent; o; o = o->parent)
    if (o == this) throw std::logic_error("cannot parent \"" + name + "\" under its own descendant");
  const Vector3 worldPosition = Position();
  const float worldRotation = Rotation();
  const Vector3 worldScale = LossyScale();
  auto& siblings = parent->children;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
  std::unique_ptr<GameObject> self = std::move(*it);
  siblings.erase(it);
  parent = newParent;
  newParent->children.push_back(std::move(self));
  if (worldPositionStays) {
    Position(worldPosition);
    localRotation = worldRotation - parent->Rotation();
    const Vector3 parentScale = parent->LossyScale();
    const auto divide = [](float a, float b, float fallback) {
      return std::abs(b) > 1e-6f ? a / b : fallback;
    };
    // The turn about the vertical axis stays; it is part of the world scale measured above.
    const float turn = std::cos(localRotationY * Radians);
    localScale = {divide(worldScale.x, parentScale.x * turn, localScale.x),
                  divide(worldScale.y, parentScale.y, localScale.y),
                  divide(worldScale.z, parentScale.z, localScale.z)};
  }
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& child : at->children)
      if (!child->destroyed && child->name == part) {
        next = child.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

SpriteRenderer& GameObject::AddSpriteRenderer() {
  if (!spriteRenderer) spriteRenderer = std::make_unique<SpriteRenderer>();
  return *spriteRenderer;
}

TextRenderer& GameObject::AddTextRenderer() {
  if (!textRenderer) textRenderer = std::make_unique<TextRenderer>();
  return *textRenderer;
}

// ---- Templates

namespace {

Vector3 ReadVector(const nlohmann::json& value, Vector3 fallback, const std::string& where) {
  if (value.is_null()) return fallback;
  if (!value.is_array() || value.size() < 2 || value.size() > 3)
    throw std::runtime_error(where + " must be an array of 2 or 3 numbers");
  return {value[0].get<float>(), value[1].get<float>(),
          value.size() > 2 ? value[2].get<float>() : fallback.z};
}

void Describe(const nlohmann::json& d, const std::string& where, Assets* assets, GameObject& object) {
  if (!d.is_object()) throw std::runtime_error(where + ": an object description must be a JSON object");
  try {
    object.name = d.value("name", object.name);
    object.localPosition = ReadVector(d.value("position", nlohmann::json()), {}, where + ".position");
    object.localScale = ReadVector(d.value("scale", nlohmann::json()), {1, 1, 1}, where + ".scale");
    object.localRotation = d.value("rotation", 0.f);
    object.SetActive(d.value("active", true));
    if (d.contains("sprite") || d.contains("color") || d.contains("order")) {
      SpriteRenderer& renderer = object.AddSpriteRenderer();
      const auto& sprite = d.value("sprite", nlohmann::json());
      if ((sprite.is_string() || sprite.is_object()) && !assets)
        throw std::runtime_error(where + ": \"sprite\" needs the application's assets to load it");
      if (sprite.is_string())
        renderer.sprite = assets->LoadSprite(sprite.get<std::string>());
      else if (sprite.is_object())
        renderer.sprite =
            assets->LoadSprite(sprite.at("atlas").get<std::string>(), sprite.at("name").get<std::string>());
      if (const auto& c = d.value("color", nlohmann::json()); c.is_array())
        renderer.color = {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(),
                          c.size() > 3 ? c[3].get<float>() : 1.f};
      renderer.sortingOrder = d.value("order", 0);
    }
    int index = 0;
    for (const auto& child : d.value("children", nlohmann::json::array()))
      Describe(child, where + ".children[" + std::to_string(index++) + "]", assets,
               object.OwnerScene().Create("", &object));
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(where + " (\"" + object.name + "\"): " + e.what());
  }
}

}  // namespace

ObjectTemplate ObjectTemplate::FromJson(const nlohmann::json& description, std::string source,
                                        Assets* assets) {
  if (!description.is_object())
    throw std::runtime_error(source + ": an object description must be a JSON object");
  return ObjectTemplate(
      [description, source, assets](GameObject& object) { Describe(description, source, assets, object); });
}

GameObject& ObjectTemplate::Instantiate(Scene& scene, GameObject* parent) const {
  GameObject& object = scene.Create("", parent);
  if (build) {
    try {
      build(object);
    } catch (...) {
      scene.Destroy(object);
      throw;
    }
  }
  return object;
}

// ---- Scene

struct Scene::Item {
  const GameObject* object;
  float z;
  int order;
  std::uint64_t serial;
};

Scene::Scene() : root(std::make_unique<GameObject>()) {
  root->name = "root";
  root->scene = this;
}

Scene::~Scene() = default;

GameObject& Scene::Create(std::string name, GameObject* parent) {
  if (!parent) parent = root.get();
  auto object = std::make_unique<GameObject>();
  object->name = std::move(name);
  object->scene = this;
  object->parent = parent;
  object->serial = ++nextSerial;
  GameObject& result = *object;
  parent->children.push_back(std::move(object));
  return result;
}

void Scene::Destroy(GameObject& object) {
  if (&object == root.get() || object.destroyed) return;
  const std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroyed = true;
    o.active = false;
    Tweens::Kill(&o);
    if (o.spriteRenderer) Tweens::Kill(o.spriteRenderer.get());
    if (o.textRenderer) Tweens::Kill(o.textRenderer.get());
    for (auto& child : o.children) mark(*child);
  };
  mark(object);
  hasDestroyed = true;
}

void Scene::Collect() {
  if (!hasDestroyed) return;
  hasDestroyed = false;
  const std::function<void(GameObject&)> sweep = [&](GameObject& o) {
    std::erase_if(o.children, [](const auto& c) { return c->destroyed; });
    for (auto& child : o.children) sweep(*child);
  };
  sweep(*root);
}

void Scene::Update(float deltaTime) {
  const std::function<void(GameObject&)> visit = [&](GameObject& o) {
    if (!o.active) return;
    for (std::size_t i = 0; i < o.behaviours.size(); ++i) o.behaviours[i]->Update(deltaTime);
    for (std::size_t i = 0; i < o.children.size(); ++i) visit(*o.children[i]);
  };
  visit(*root);
}

void Scene::Draw(Graphics& graphics, const Camera& camera) {
  items.clear();
  const std::function<void(const GameObject&, float)> collect = [&](const GameObject& o, float parentZ) {
    if (!o.active) return;
    const float z = parentZ + o.localPosition.z;
    if (o.spriteRenderer && o.spriteRenderer->enabled && o.spriteRenderer->sprite)
      items.push_back({&o, z, o.spriteRenderer->sortingOrder, o.serial});
    if (o.textRenderer && o.textRenderer->enabled && !o.textRenderer->text.empty())
      items.push_back({&o, z, o.textRenderer->sortingOrder, o.serial});
    for (const auto& child : o.children) collect(*child, z);
  };
  collect(*root, 0);
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.serial < b.serial;
  });

  const float ppu = camera.PixelsPerUnit();
  const float screenHeight = static_cast<float>(camera.ScreenHeight());
  for (const Item& item : items) {
    const GameObject& o = *item.object;
    const Vector3 position = o.Position();
    const Vector2 screen = camera.WorldToScreenPoint(position);
    const Vector3 scale = o.LossyScale();
    if (const SpriteRenderer* r = o.spriteRenderer.get(); r && r->enabled && r->sprite) {
      const Sprite& sprite = *r->sprite;
      const Vector2 size = sprite.WorldSize();
      const float w = size.x * std::abs(scale.x) * ppu, h = size.y * std::abs(scale.y) * ppu;
      SpriteDraw draw;
      // A mirrored sprite turns about its mirrored pivot.
      const float px = (scale.x < 0 ? 1 - sprite.pivot.x : sprite.pivot.x) * w;
      const float py = (scale.y < 0 ? sprite.pivot.y : 1 - sprite.pivot.y) * h;
      draw.destination = {screen.x - px, screenHeight - screen.y - py, w, h};
      draw.centre = {px, py};
      draw.angle = -o.Rotation();
      draw.flip = static_cast<SDL_RendererFlip>((scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) |
                                                (scale.y < 0 ? SDL_FLIP_VERTICAL : 0));
      draw.tint = r->color;
      graphics.DrawSprite(sprite, draw);
    }
    if (const TextRenderer* t = o.textRenderer.get(); t && t->enabled && !t->text.empty()) {
      const int pixels = std::max(1, static_cast<int>(std::lround(t->fontSize * std::abs(scale.y) * ppu)));
      TTF_Font* font = graphics.LoadFont(
          t->fontPath.empty() ? Assets::DefaultFont() : Assets::FontPath(t->fontPath), pixels);
      const float width = 4096;
      const float x = t->alignment == TextAlign::Center  ? screen.x - width / 2
                      : t->alignment == TextAlign::Right ? screen.x - width
                                                         : screen.x;
      graphics.DrawText(font, t->text, {x, screenHeight - screen.y - pixels, width, pixels * 2.f},
                        t->alignment, t->color, false);
    }
  }
  drawn = static_cast<int>(items.size());
}

}  // namespace Mahjong
