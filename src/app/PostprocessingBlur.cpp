#include "app/PostprocessingBlur.h"

#include <SDL.h>

#include "engine/Graphics.h"

namespace Mahjong {

PostprocessingBlur::PostprocessingBlur(Graphics& g) : graphics(g) {}
PostprocessingBlur::~PostprocessingBlur() = default;

std::vector<std::pair<int, int>> PostprocessingBlur::LevelSizes(int width, int height, int iterations) {
  std::vector<std::pair<int, int>> sizes;
  int w = width / 2, h = height / 2;
  if (w < 1 || h < 1) return sizes;
  sizes.emplace_back(w, h);
  while (int(sizes.size()) < iterations) {
    if (h < 4) break;
    w /= 2;
    h /= 2;
    sizes.emplace_back(std::max(1, w), h);
  }
  return sizes;
}

void PostprocessingBlur::Apply(SDL_Texture* world) {
  SDL_Renderer* renderer = graphics.Renderer();
  int width = 0, height = 0;
  SDL_QueryTexture(world, nullptr, nullptr, &width, &height);
  const auto sizes = LevelSizes(width, height, iterations);
  if (sizes.empty()) {
    SDL_RenderCopy(renderer, world, nullptr, nullptr);
    return;
  }
  bool same = levels.size() == sizes.size();
  for (size_t i = 0; same && i < sizes.size(); ++i)
    same = levels[i]->Width() == sizes[i].first && levels[i]->Height() == sizes[i].second;
  if (!same) {
    levels.clear();
    for (const auto& [w, h] : sizes) {
      levels.push_back(std::make_unique<RenderTarget>(graphics, w, h));
      SDL_SetTextureScaleMode(levels.back()->Handle(), SDL_ScaleModeLinear);
    }
  }
  SDL_SetTextureScaleMode(world, SDL_ScaleModeLinear);
  const auto copyInto = [renderer](RenderTarget& target, SDL_Texture* source) {
    target.Begin();
    SDL_RenderCopy(renderer, source, nullptr, nullptr);
    target.End();
  };
  copyInto(*levels[0], world);
  for (size_t i = 1; i < levels.size(); ++i) copyInto(*levels[i], levels[i - 1]->Handle());
  for (size_t i = levels.size() - 1; i > 0; --i) copyInto(*levels[i - 1], levels[i]->Handle());
  SDL_RenderCopy(renderer, levels[0]->Handle(), nullptr, nullptr);
}

}  // namespace Mahjong
