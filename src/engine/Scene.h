#pragma once
// Scene objects: a tree of named objects with transforms, sprite and text renderers, behaviours
// updated once per frame, and templates instantiated at run time.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/core/Color.h"
#include "engine/core/Vector.h"

namespace Mahjong {

class Assets;
class GameObject;
class Scene;

// Draws a sprite at its object's transform. Drawing runs by `sortingOrder`, then from far to near
// (smaller depth z is nearer the viewer), then in creation order.
struct SpriteRenderer {
  std::shared_ptr<Sprite> sprite;
  Color color;
  int sortingOrder = 0;
  bool enabled = true;
};

// Text drawn in the world at its object's transform: `fontSize` is in world units (the line height).
struct TextRenderer {
  std::string text;
  std::string fontPath;
  float fontSize = 0.5f;
  Color color;
  TextAlign alignment = TextAlign::Center;
  int sortingOrder = 0;
  bool enabled = true;
};

// Code attached to an object; Update runs every frame while the object is active in the hierarchy.
class Behaviour {
 public:
  virtual ~Behaviour() = default;
  virtual void Update(float /*deltaTime*/) {}
  GameObject& Owner() const { return *owner; }

 private:
  friend class GameObject;
  GameObject* owner = nullptr;
};

class GameObject {
 public:
  std::string name;

  // Transform, relative to the parent: position with depth (smaller z is nearer), rotation in degrees
  // about the view axis (counter-clockwise), rotation about the vertical axis (flips), scale.
  Vector3 localPosition;
  float localRotation = 0;
  float localRotationY = 0;
  Vector3 localScale{1, 1, 1};

  bool ActiveSelf() const { return active; }
  void SetActive(bool value) { active = value; }
  bool ActiveInHierarchy() const;

  GameObject* Parent() const { return parent; }
  // Moves this object under `newParent` (the scene root when null). With `worldPositionStays` the
  // world position, rotation and scale are kept; otherwise the local values are.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children.size()); }
  GameObject* GetChild(int index) const { return children.at(index).get(); }
  // A descendant by a path of names separated by "/", or null.
  GameObject* Find(std::string_view path) const;

  // World transform.
  Vector3 Position() const;
  void Position(const Vector3& world);
  float Rotation() const;
  Vector3 LossyScale() const;
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;

  SpriteRenderer* GetSpriteRenderer() const { return spriteRenderer.get(); }
  SpriteRenderer& AddSpriteRenderer();
  TextRenderer* GetTextRenderer() const { return textRenderer.get(); }
  TextRenderer& AddTextRenderer();

  template <typename T, typename... Args>
  T& AddBehaviour(Args&&... args) {
    auto behaviour = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *behaviour;
    behaviour->owner = this;
    behaviours.push_back(std::move(behaviour));
    return result;
  }
  template <typename T>
  T* GetBehaviour() const {
    for (const auto& behaviour : behaviours)
      if (auto* found = dynamic_cast<T*>(behaviour.get())) return found;
    return nullptr;
  }

  Scene& OwnerScene() const { return *scene; }
  bool IsDestroyed() const { return destroyed; }

 private:
  friend class Scene;
  struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Affine operator*(const Affine& o) const;
  };
  Affine LocalMatrix() const;
  Affine WorldMatrix() const;

  Scene* scene = nullptr;
  GameObject* parent = nullptr;
  std::vector<std::unique_ptr<GameObject>> children;
  std::unique_ptr<SpriteRenderer> spriteRenderer;
  std::unique_ptr<TextRenderer> textRenderer;
  std::vector<std::unique_ptr<Behaviour>> behaviours;
  bool active = true;
  bool destroyed = false;
  std::uint64_t serial = 0;
};

// An object description that can be instantiated many times: built in code, or read from JSON
// {"name", "position": [x, y, z], "rotation", "scale": [x, y, z], "active",
//  "sprite": {"atlas": "A", "name": "s"} or "sprite": "SingleSprite", "color": [r, g, b, a],
//  "order", "children": [...]}.
class ObjectTemplate {
 public:
  using Builder = std::function<void(GameObject&)>;
  ObjectTemplate() = default;
  explicit ObjectTemplate(Builder builder) : build(std::move(builder)) {}
  // Reads a description; sprites are loaded through `assets`, which outlives the template (none: a
  // description that names a sprite is refused). Throws naming `source` and the faulty field.
  static ObjectTemplate FromJson(const nlohmann::json& description, std::string source,
                                 Assets* assets = nullptr);

  GameObject& Instantiate(Scene& scene, GameObject* parent = nullptr) const;

 private:
  Builder build;
};

class Scene {
 public:
  Scene();
  ~Scene();

  GameObject& Root() { return *root; }
  // A new active object under `parent` (the root when null) at the parent's origin.
  GameObject& Create(std::string name, GameObject* parent = nullptr);
  // Destroys the object and its children at the end of the frame; it is deactivated and its tweens
  // stop at once.
  void Destroy(GameObject& object);
  // Removes destroyed objects; the application calls it once per frame.
  void Collect();

  void Update(float deltaTime);
  void Draw(Graphics& graphics, const Camera& camera);

  // The camera that looks at this scene (the application draws through it and keeps it at the
  // window's size).
  Camera& MainCamera() { return mainCamera; }
  const Camera& MainCamera() const { return mainCamera; }

  // Number of renderers drawn by the last Draw.
  int DrawnCount() const { return drawn; }

 private:
  friend class GameObject;
  std::unique_ptr<GameObject> root;
  Camera mainCamera;
  std::uint64_t nextSerial = 0;
  bool hasDestroyed = false;
  int drawn = 0;
  struct Item;
  std::vector<Item> items;  // scratch list of one Draw
};

}  // namespace Mahjong
