// Thumbnails drawn with the game's own art: the level built on a view-less board to learn which tiles
// are free, then every tile painted with its skin face, shadow and overlays into a 1024 × 1024 target.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "board/BoardController.h"
#include "board/PoolController.h"
#include "board/TileController.h"
#include "board/Utils.h"
#include "data/DataUtils.h"
#include "engine/Application.h"
#include "engine/Graphics.h"
#include "game/TileSkin.h"
#include "generator/Thumbnail.h"
#include "tool/LevelTool.h"

namespace Mahjong {

namespace fs = std::filesystem;

namespace {

struct Painted {
  const Tile* tile;
  float z;
};

// The overlays a tile's blocker and power-up show, as the tile view picks them.
std::vector<std::shared_ptr<Sprite>> OverlaysOf(const TileSkin& skin, const Tile& t) {
  std::vector<std::shared_ptr<Sprite>> out;
  auto add = [&](const char* name) {
    if (auto s = skin.Overlay(name)) out.push_back(std::move(s));
  };
  switch (t.blockerType) {
    case BlockerType::Hidden:
      add("hidden");
      break;
    case BlockerType::Frozen:
      add("frozen");
      break;
    case BlockerType::NormalWrap:
      add("wrap_left");
      add("wrap_right");
      break;
    case BlockerType::UpgradedWrap:
      add("wrap4_left");
      add("wrap4_right");
      add("wrap4_top");
      add("wrap4_bottom");
      break;
    case BlockerType::Flip:
      add("back");
      break;
    case BlockerType::None:
      break;
  }
  if (t.powerupType == PowerupType::Lightning) add("lightning");
  if (t.objectiveType == ObjectiveType::CharmeleonTile) add("chameleon");
  return out;
}

}  // namespace

fs::path LevelTool::DrawArtThumbnail(const fs::path& level) {
  MapData map = DataUtils::LoadMap(level);
  BoardController board(Config::MaxWidth, Config::MaxHeight, Config::MaxLayer);
  PoolController pool(false, true);
  TileController scratch(board, pool);
  InitTiles(scratch, map, int(map.tiles.size()), false, false);
  scratch.CheckAllTiles();

  std::vector<Painted> order;
  for (const Tile* t : scratch.GetTiles())
    order.push_back({t, -float(t->gridL) - t->gridX * 0.01f + t->gridY * 0.01f});
  // Far to near, as the board draws them: lower layers first, then the higher rows.
  std::stable_sort(order.begin(), order.end(), [](const Painted& a, const Painted& b) { return a.z > b.z; });

  float left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f;
  for (const Tile* t : scratch.GetTiles())
    Utils::CheckLimit(left, right, top, bottom, t->gridX, t->gridY, t->width, t->height, t->gridL);
  if (order.empty()) left = bottom = 0, right = top = 1;
  const float size = float(Thumbnail::Size), margin = size * 0.04f;
  const float scale = std::min((size - 2 * margin) / (right - left), (size - 2 * margin) / (top - bottom));
  const float originX = (size - (right - left) * scale) * 0.5f,
              originY = (size - (top - bottom) * scale) * 0.5f;
  auto toPixel = [&](float x, float y) {
    return SDL_FPoint{originX + (x - left) * scale, size - originY - (y - bottom) * scale};
  };

  Graphics& g = app.GetGraphics();
  SDL_Renderer* r = g.Renderer();
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          Thumbnail::Size, Thumbnail::Size);
  if (!target) throw std::runtime_error(std::string("thumbnail target: ") + SDL_GetError());
  SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
  SDL_SetRenderTarget(r, target);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
  SDL_RenderClear(r);

  auto paint = [&](const std::shared_ptr<Sprite>& sprite, const Tile& t, Color tint, Vector2 shift) {
    if (!sprite) return;
    const Vector3 offset = Utils::GetLayerOffset(t.gridL);
    const float cx = Utils::GetTilePosX(t.gridX, float(t.width)) + offset.x + shift.x;
    const float cy = Utils::GetTilePosY(t.gridY, float(t.height)) + offset.y + shift.y;
    const Vector2 world = sprite->WorldSize();
    const float w = world.x * float(t.width) * scale, h = world.y * float(t.height) * scale;
    const SDL_FPoint c = toPixel(cx, cy);
    SpriteDraw draw;
    draw.destination = {c.x - w * sprite->pivot.x, c.y - h * (1 - sprite->pivot.y), w, h};
    draw.tint = tint;
    g.DrawSprite(*sprite, draw);
  };
  for (const Painted& p : order) {
    const Tile& t = *p.tile;
    paint(tileLook.skin.Shadow, t, Color::White(), {0, 0});
    const bool faceDown = t.blockerType == BlockerType::Flip || t.blockerType == BlockerType::Hidden;
    const Color tint = t.IsBlock() ? tileLook.skin.BlockedColor : tileLook.skin.NormalColor;
    if (!faceDown) paint(tileLook.skin.GetSprite(t.type, t.objectiveType, map.fenceDir), t, tint, {0, 0});
    for (const auto& overlay : OverlaysOf(tileLook.skin, t)) paint(overlay, t, tint, {0, 0});
  }
  fs::path out = level;
  out += ".png";
  try {
    g.SaveScreenshot(out);
  } catch (...) {
    SDL_SetRenderTarget(r, previous);
    SDL_DestroyTexture(target);
    throw;
  }
  SDL_SetRenderTarget(r, previous);
  SDL_DestroyTexture(target);
  scratch.Clear(true);
  return out;
}

bool LevelTool::DrawNextThumbnail() {
  if (thumbnailQueue.empty()) return false;
  const fs::path level = thumbnailQueue.front();
  thumbnailQueue.pop_front();
  try {
    thumbnailsDrawn.push_back(DrawArtThumbnail(level));
  } catch (const std::exception& e) {
    spdlog::error("thumbnail {}: {}", level.string(), e.what());
  }
  if (thumbnailQueue.empty()) spdlog::info("Done: {} thumbnails", thumbnailsDrawn.size());
  return true;
}

}  // namespace Mahjong
