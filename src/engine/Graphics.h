#pragma once
// Drawing on SDL_Renderer: textures, sprites and atlases, cached text, render targets, screenshots.
// Sprite copies whose size and tint stay the same from frame to frame are baked into textures of
// their drawn size, because stretched and colour-modulated copies are the software renderer's
// costly operations.
#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"

namespace Mahjong {

// An SDL texture with its size; destroyed with its last owner.
struct Texture {
  SDL_Texture* handle = nullptr;
  int width = 0, height = 0;
  // Every pixel is fully opaque: drawn without blending unless its tint is translucent, since
  // blending is the software renderer's costliest per-pixel step.
  bool opaque = false;
  // The file it was read from, to read it again when the device's textures are lost.
  std::filesystem::path source;
  Texture(SDL_Texture* texture, int w, int h) : handle(texture), width(w), height(h) {}
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
};

// A rectangle of a texture with a pivot (0..1, y from the bottom) and a world scale.
struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  SDL_Rect rect{0, 0, 0, 0};
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;

  // The sprite's size in world units at scale 1.
  Vector2 WorldSize() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
};

// A named set of sprites cut from one image.
class SpriteAtlas {
 public:
  std::string name;
  std::vector<std::shared_ptr<Sprite>> sprites;  // in the order of the description

  // The sprite of that name, or null.
  std::shared_ptr<Sprite> GetSprite(std::string_view spriteName) const;
  // All sprites in ascending (plain string) order of their names.
  std::vector<std::shared_ptr<Sprite>> SortedByName() const;
  int SpriteCount() const { return static_cast<int>(sprites.size()); }
};

// Fills `atlas` with the sprites a description lists over `texture`. Throws an error naming `source`
// and the faulty entry when a field is missing or a rectangle leaves the image.
void ParseAtlasDescription(const nlohmann::json& description, const std::shared_ptr<Texture>& texture,
                           std::string_view source, SpriteAtlas& atlas);

// How one sprite is drawn: destination in window pixels (y down), rotation in degrees clockwise
// about `centre` (relative to the destination's top-left), mirroring and tint.
struct SpriteDraw {
  SDL_FRect destination{0, 0, 0, 0};
  double angle = 0;
  SDL_FPoint centre{0, 0};
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  Color tint;
};

enum class TextAlign { Left, Center, Right };

class RenderTarget;

// Whether Graphics::DecodeAhead does anything here: in the browser.
#ifdef __EMSCRIPTEN__
inline constexpr bool GraphicsDecodesAhead = true;
#else
inline constexpr bool GraphicsDecodesAhead = false;
#endif

class Graphics {
 public:
  explicit Graphics(SDL_Renderer* renderer);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  SDL_Renderer* Renderer() const { return renderer; }
  // Window size in pixels (the drawable size, which is larger than the window on high-DPI screens).
  Vector2Int OutputSize() const;

  // Marks the start of a frame: the bake and text caches age their entries.
  void BeginFrame();
  void Clear(const Color& color);

  // Textures from PNG files (or any format SDL_image reads). Throws naming the path.
  std::shared_ptr<Texture> LoadTexture(const std::filesystem::path& path);
  std::shared_ptr<Texture> CreateTexture(SDL_Surface* surface);
  // An image LoadTexture will be asked for later: in the browser the page decodes it now, off its main
  // thread (once its package is here), so the frame that loads it only uploads it. Elsewhere nothing.
  void DecodeAhead(const std::filesystem::path& path);

  void DrawSprite(const Sprite& sprite, const SpriteDraw& draw);
  void FillRect(const SDL_FRect& rect, const Color& color);

  // Fonts by file and pixel size, kept open for the program's life. Throws naming the path.
  TTF_Font* LoadFont(const std::filesystem::path& path, int size);
  // The rendered text (white, tinted when drawn), cached while it is drawn every few frames.
  // `wrapWidth` > 0 wraps lines at that many pixels. Null for empty text.
  const Texture* TextTexture(TTF_Font* font, const std::string& text, int wrapWidth,
                             TextAlign align = TextAlign::Left);
  // Draws text into `box` (window pixels) aligned horizontally and centred vertically.
  void DrawText(TTF_Font* font, const std::string& text, const SDL_FRect& box, TextAlign align,
                const Color& color, bool wrap);

  // Saves what the current target holds to a PNG with its alpha channel. Throws naming the path.
  void SaveScreenshot(const std::filesystem::path& path);

  // The graphics device was lost (a browser's WebGL context): every texture is released before the
  // renderer goes, then made again on the new renderer, the loaded ones read again from their files,
  // the render targets empty. Cached texts and baked copies are simply dropped.
  void ReleaseDeviceObjects();
  void RestoreDeviceObjects(SDL_Renderer* renderer);
  // Render targets register themselves, to be made again with the device.
  void AddTarget(RenderTarget* target) { targets.push_back(target); }
  void RemoveTarget(RenderTarget* target) { std::erase(targets, target); }

  // Number of baked copies held; for tests and the benchmark.
  std::size_t BakedCount() const { return baked.size(); }
  void SetBaking(bool on) { baking = on; }

 private:
  struct BakeKey {
    const Texture* texture;
    int x, y, w, h, dw, dh;
    std::uint32_t tint;
    auto operator<=>(const BakeKey&) const = default;
  };
  struct Baked {
    std::unique_ptr<Texture> texture;  // null until the copy has been asked for twice in a row
    std::uint64_t lastFrame = 0;
  };
  struct TextKey {
    TTF_Font* font;
    std::string text;
    int wrap;
    TextAlign align;
    // Spelled out: the browser build's std::string has no operator<=> to default from.
    bool operator<(const TextKey& o) const {
      return std::tie(font, text, wrap, align) < std::tie(o.font, o.text, o.wrap, o.align);
    }
  };
  struct CachedText {
    std::unique_ptr<Texture> texture;
    std::uint64_t lastFrame = 0;
  };

  const Texture* Bake(const Sprite& sprite, int width, int height, const Color& tint);
  std::unique_ptr<Texture> RenderText(TTF_Font* font, const std::string& text, int wrapWidth,
                                      TextAlign align);
  void Evict();

#ifdef __EMSCRIPTEN__
  std::shared_ptr<Texture> TakeDecodedTexture(const std::filesystem::path& path);
#endif

  SDL_Renderer* renderer;
  std::uint64_t frame = 0;
  Vector2Int output{1 << 14, 1 << 14};  // the drawing area of this frame, for culling
#ifdef __EMSCRIPTEN__
  // No baked copies in the browser: each is a render target, for which SDL's WebGL renderer keeps a
  // framebuffer per size for good (memory growing level after level) and checks the framebuffer, a
  // synchronous round trip, at every switch. A scaled draw from the atlas costs a GPU next to nothing.
  bool baking = false;
  // A frame that meets many new texts at once (the first one, a screen's first) renders them over a
  // few frames: past this much of the frame spent on new texts, the others wait for the next frame.
  static constexpr double TextBudgetSeconds = 0.008;
  double textSeconds = 0;  // spent on new texts this frame
#else
  bool baking = true;
#endif
  std::map<BakeKey, Baked> baked;
  std::map<TextKey, CachedText> texts;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts;
  std::map<std::string, std::vector<std::uint8_t>> fontFiles;  // the open fonts' bytes
  std::vector<std::weak_ptr<Texture>> loaded;                  // what LoadTexture made, for a device reset
  std::vector<RenderTarget*> targets;
};

// An offscreen image to draw into (thumbnails, blur passes): Begin sends drawing to it, End
// returns to what was drawn to before. The texture keeps an alpha channel.
class RenderTarget {
 public:
  RenderTarget(Graphics& graphics, int width, int height);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  void Begin();
  void End();
  SDL_Texture* Handle() const { return texture; }
  int Width() const { return width; }
  int Height() const { return height; }
  // Saves the target's pixels as PNG; throws naming the path.
  void SavePng(const std::filesystem::path& path);
  // A device reset (Graphics::ReleaseDeviceObjects): the texture goes, then comes back empty.
  void Release();
  void Restore();

 private:
  Graphics& graphics;
  SDL_Texture* texture = nullptr;
  SDL_Texture* previous = nullptr;
  int width, height;
  bool active = false;
};

}  // namespace Mahjong
