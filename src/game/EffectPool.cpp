/*
 * Lends out scene objects for short effects and takes them back instead of destroying them. Each
 * pool keeps a list of the objects it made and a list of those now free; Spawn draws from the free
 * list or has Make build one, and Despawn returns it. The constructor registers the pool names, so
 * a name is known before its first object exists. A finished animation only hides its sprite, so
 * the caller must still call Despawn.
 */
#include "game/EffectPool.h"

#include <stdexcept>

#include "engine/Assets.h"

namespace Mahjong {

namespace {

// Plays an atlas's frames "00", "01", ... on its object's sprite renderer; once through, then the
// renderer goes off (unless it loops).
class FrameAnimation : public Behaviour {
 public:
  FrameAnimation(std::vector<std::shared_ptr<Sprite>> f, float fps, bool l)
      : frames(std::move(f)), frameTime(1 / fps), loop(l) {}
  void Restart() {
    clock = 0;
    Show(0);
  }
  void Update(float deltaTime) override {
    if (frames.empty()) return;
    clock += deltaTime;
    // At 20 frames a second frameTime is 0.05, so a clock of 0.12 gives 2.4 and shows frame 2.
    int frame = int(clock / frameTime);
    if (frame >= int(frames.size())) {
      if (!loop) {
        Owner().GetSpriteRenderer()->enabled = false;
        return;
      }
      frame %= int(frames.size());
    }
    Show(frame);
  }

 private:
  void Show(int frame) {
    SpriteRenderer* r = Owner().GetSpriteRenderer();
    r->sprite = frames[size_t(frame)];
    r->enabled = true;
  }
  std::vector<std::shared_ptr<Sprite>> frames;
  float frameTime, clock = 0;
  bool loop;
};

struct EffectKind {
  std::string_view pool, atlas;
  float fps, scale;
  bool loop;
};

constexpr EffectKind Kinds[] = {
    {"Tile_match", "Effects/Burst", 20, 2.2f, false},
    {"Tile_trail", "Effects/Trail", 16, 1, true},
    {"tile_bomb", "Effects/Explosion", 20, 2.4f, false},
};

}  // namespace

EffectPool::EffectPool(Scene& s, GameObject& p, Assets& a) : scene(s), parent(p), assets(a) {
  for (const EffectKind& k : Kinds) pools[std::string(k.pool)];
  pools["AddedPointText"];
}

bool EffectPool::HasPool(std::string_view name) const {
  return pools.find(name) != pools.end();
}

std::vector<std::string_view> EffectPool::Atlases() {
  std::vector<std::string_view> names;
  for (const EffectKind& k : Kinds) names.push_back(k.atlas);
  return names;
}

GameObject& EffectPool::Make(const std::string& pool) {
  GameObject& o = scene.Create(pool, &parent);
  if (pool == "AddedPointText") {
    TextRenderer& t = o.AddTextRenderer();
    t.fontPath = "NotoSans-Bold.ttf";
    t.fontSize = 1.1f;
    t.color = {1, 0.93f, 0.45f, 1};
    t.sortingOrder = 40;
    return o;
  }
  for (const EffectKind& k : Kinds) {
    if (k.pool != pool) continue;
    SpriteRenderer& r = o.AddSpriteRenderer();
    r.sortingOrder = 30;
    const auto atlas = assets.LoadAtlas(k.atlas);
    std::vector<std::shared_ptr<Sprite>> frames = atlas->SortedByName();
    o.localScale = {k.scale, k.scale, 1};
    o.AddBehaviour<FrameAnimation>(std::move(frames), k.fps, k.loop);
  }
  return o;
}

GameObject& EffectPool::Spawn(std::string_view name) {
  const auto it = pools.find(name);
  if (it == pools.end()) throw std::runtime_error("no effect pool \"" + std::string(name) + "\"");
  Pool& pool = it->second;
  GameObject* o;
  if (!pool.free.empty()) {
    o = pool.free.back();
    pool.free.pop_back();
  } else {
    o = &Make(it->first);
    pool.all.push_back(o);
  }
  o->SetActive(true);
  // Restart also turns the renderer back on, which a one-shot animation left off at its end;
  // AddedPointText has no animation and skips this.
  if (auto* anim = o->GetBehaviour<FrameAnimation>()) anim->Restart();
  return *o;
}

void EffectPool::Despawn(GameObject& object) {
  for (auto& [name, pool] : pools) {
    if (std::find(pool.all.begin(), pool.all.end(), &object) == pool.all.end()) continue;
    object.SetActive(false);
    // A caller may have hung the object under something else, so it goes home before its next use.
    if (object.Parent() != &parent) object.SetParent(&parent, false);
    // A second Despawn of the same object must not list it twice: two callers would then share it
    // and InUse would count too low.
    if (std::find(pool.free.begin(), pool.free.end(), &object) == pool.free.end())
      pool.free.push_back(&object);
    return;
  }
}

int EffectPool::InUse(std::string_view name) const {
  const auto it = pools.find(name);
  // Three made and one free gives two in use; an unknown name gives 0.
  return it == pools.end() ? 0 : int(it->second.all.size() - it->second.free.size());
}

}  // namespace Mahjong
