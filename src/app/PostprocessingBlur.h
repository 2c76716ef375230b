#pragma once
// The blur behind popups: the rendered image is halved `iterations` times (never below 4 pixels
// high) and scaled back up level by level, each copy filtered, so the game under a popup goes soft
// at the cost of a few small copies. The images are kept from frame to frame while the size holds.
#include <memory>
#include <utility>
#include <vector>

struct SDL_Texture;

namespace Mahjong {

class Graphics;
class RenderTarget;

class PostprocessingBlur {
 public:
  int iterations = 1;

  explicit PostprocessingBlur(Graphics& graphics);
  ~PostprocessingBlur();
  PostprocessingBlur(const PostprocessingBlur&) = delete;
  PostprocessingBlur& operator=(const PostprocessingBlur&) = delete;

  // Draws `world` blurred to the renderer's current target.
  void Apply(SDL_Texture* world);
  // Gives the images back while no popup needs them (made again by the next Apply).
  void Release() { levels.clear(); }
  // The sizes of the levels for an image of width × height.
  static std::vector<std::pair<int, int>> LevelSizes(int width, int height, int iterations);

 private:
  Graphics& graphics;
  std::vector<std::unique_ptr<RenderTarget>> levels;
};

}  // namespace Mahjong
