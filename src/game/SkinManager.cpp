#include "game/SkinManager.h"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "board/Config.h"
#include "engine/Assets.h"
#include "engine/core/Resources.h"

namespace Mahjong {

void SkinManager::SetSkin(int id) {
  Scene& scene = glowRoot->OwnerScene();
  while (glowRoot->ChildCount() > 0) {
    GameObject* child = glowRoot->GetChild(0);
    child->SetParent(nullptr, false);
    scene.Destroy(*child);
  }
  std::string path(Config::SkinGlowPath);
  path.replace(path.find("{0}"), 3, std::to_string(id));
  std::error_code error;
  if (!std::filesystem::exists(Resources::PathOf(path, ".png"), error)) {
    spdlog::info("skin {} has no glow", id);
    return;
  }
  GameObject& glow = scene.Create("Glow", glowRoot);
  SpriteRenderer& r = glow.AddSpriteRenderer();
  r.sprite = assets.LoadSprite(path);
  r.sortingOrder = -10;
}

}  // namespace Mahjong
