#include "engine/Graphics.h"

#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/FileIO.h"

#ifdef __EMSCRIPTEN__
#include <SDL_opengles2.h>
#include <emscripten.h>
#endif

namespace Mahjong {

namespace {

// A baked copy or a text unused for this many frames is dropped.
constexpr std::uint64_t KeepFrames = 120;

std::uint32_t PackTint(const Color& c) {
  return std::uint32_t(Color::Byte(c.r)) << 24 | std::uint32_t(Color::Byte(c.g)) << 16 |
         std::uint32_t(Color::Byte(c.b)) << 8 | Color::Byte(c.a);
}

bool IsOpaque(SDL_Surface* surface) {
  if (!surface->format->Amask) return true;
  if (SDL_MUSTLOCK(surface)) return false;
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel != 4) return false;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      if ((row[x] & f->Amask) != f->Amask) return false;
  }
  return true;
}

// Opaque textures blend only when drawn translucent.
void UseBlend(const Texture& texture, float alpha) {
  if (texture.opaque)
    SDL_SetTextureBlendMode(texture.handle, alpha < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

void ApplyTint(SDL_Texture* texture, const Color& tint) {
  SDL_SetTextureColorMod(texture, Color::Byte(tint.r), Color::Byte(tint.g), Color::Byte(tint.b));
  SDL_SetTextureAlphaMod(texture, Color::Byte(tint.a));
}

}  // namespace

Texture::~Texture() {
  if (handle) SDL_DestroyTexture(handle);
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view spriteName) const {
  for (const auto& sprite : sprites)
    if (sprite->name == spriteName) return sprite;
  return nullptr;
}

std::vector<std::shared_ptr<Sprite>> SpriteAtlas::SortedByName() const {
  std::vector<std::shared_ptr<Sprite>> sorted = sprites;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a->name < b->name; });
  return sorted;
}

void ParseAtlasDescription(const nlohmann::json& description, const std::shared_ptr<Texture>& texture,
                           std::string_view source, SpriteAtlas& atlas) {
  const auto fail = [&](const std::string& what) {
    throw std::runtime_error("atlas " + std::string(source) + ": " + what);
  };
  if (!description.is_object() || !description.contains("sprites") || !description["sprites"].is_array())
    fail("no \"sprites\" array");
  const float pixelsPerUnit = description.value("pixelsPerUnit", 100.f);
  if (!(pixelsPerUnit > 0)) fail("\"pixelsPerUnit\" must be positive");
  int index = 0;
  for (const auto& entry : description["sprites"]) {
    const std::string where = "sprite " + std::to_string(index++);
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
      fail(where + " has no \"name\"");
    auto sprite = std::make_shared<Sprite>();
    sprite->name = entry["name"].get<std::string>();
    for (const char* field : {"x", "y", "w", "h"})
      if (!entry.contains(field) || !entry[field].is_number_integer())
        fail(where + " (\"" + sprite->name + "\") has no integer \"" + field + "\"");
    sprite->rect = {entry["x"].get<int>(), entry["y"].get<int>(), entry["w"].get<int>(),
                    entry["h"].get<int>()};
    const SDL_Rect& r = sprite->rect;
    if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > texture->width ||
        r.y + r.h > texture->height)
      fail(where + " (\"" + sprite->name + "\") lies outside the " + std::to_string(texture->width) + "x" +
           std::to_string(texture->height) + " image");
    sprite->pivot = {entry.value("pivotX", 0.5f), entry.value("pivotY", 0.5f)};
    sprite->pixelsPerUnit = pixelsPerUnit;
    sprite->texture = texture;
    atlas.sprites.push_back(std::move(sprite));
  }
}

Graphics::Graphics(SDL_Renderer* r) : renderer(r) {
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
}

Graphics::~Graphics() {
  baked.clear();
  texts.clear();
  for (auto& [key, font] : fonts) TTF_CloseFont(font);
}

Vector2Int Graphics::OutputSize() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  return {w, h};
}

void Graphics::BeginFrame() {
  ++frame;
#ifdef __EMSCRIPTEN__
  textSeconds = 0;
#endif
  output = OutputSize();
  if (frame % 30 == 0) Evict();
}

void Graphics::Evict() {
  std::erase_if(baked, [&](const auto& entry) { return entry.second.lastFrame + KeepFrames < frame; });
  std::erase_if(texts, [&](const auto& entry) { return entry.second.lastFrame + KeepFrames < frame; });
}

void Graphics::Clear(const Color& color) {
  SDL_SetRenderDrawColor(renderer, Color::Byte(color.r), Color::Byte(color.g), Color::Byte(color.b),
                         Color::Byte(color.a));
  SDL_RenderClear(renderer);
}

std::shared_ptr<Texture> Graphics::CreateTexture(SDL_Surface* surface) {
  const bool opaque = IsOpaque(surface);
  const int width = surface->w, height = surface->h;
#ifdef __EMSCRIPTEN__
  // One pixel layout for every texture (that of the images the browser decodes): WebGL then links one
  // shader program for textures, not one per layout, each a wait of the frame that first draws it.
  SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_ABGR8888
                          ? nullptr
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, rgba ? rgba : surface);
  if (rgba) SDL_FreeSurface(rgba);
#else
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
#endif
  if (!texture) throw std::runtime_error(std::string("cannot create a texture: ") + SDL_GetError());
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  auto result = std::make_shared<Texture>(texture, width, height);
  result->opaque = opaque;
  SDL_SetTextureBlendMode(texture, result->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return result;
}

#ifdef __EMSCRIPTEN__
// The page decodes the start's images off its main thread while the game's code compiles
// (web/pre.js): such an image goes from the browser's decoder straight into the texture, without a
// decode in the program or a copy through its memory. Null when the page has no decoded copy.
std::shared_ptr<Texture> Graphics::TakeDecodedTexture(const std::filesystem::path& path) {
  int size[3] = {0, 0, 0};  // width, height, opaque
  if (!EM_ASM_INT(
          {
            var image = Module.takeDecodedImage ? Module.takeDecodedImage(UTF8ToString($0)) : null;
            if (!image) return 0;
            Module.takenImage = image.bitmap;
            HEAP32[($1 >> 2) + 0] = image.bitmap.width;
            HEAP32[($1 >> 2) + 1] = image.bitmap.height;
            HEAP32[($1 >> 2) + 2] = image.opaque ? 1 : 0;
            return 1;
          },
          path.c_str(), size))
    return nullptr;
  // Bytes in memory order R, G, B, A: the pixel layout of the browser's upload, without a swizzle.
  SDL_Texture* handle =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, size[0], size[1]);
  if (!handle || SDL_GL_BindTexture(handle, nullptr, nullptr) != 0) {
    EM_ASM({
      Module.takenImage.close();
      Module.takenImage = null;
    });
    if (handle) SDL_DestroyTexture(handle);
    return nullptr;
  }
  EM_ASM({
    var gl = GLctx;
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, Module.takenImage);
    Module.takenImage.close();
    Module.takenImage = null;
  });
  SDL_GL_UnbindTexture(handle);
  SDL_SetTextureScaleMode(handle, SDL_ScaleModeLinear);
  auto texture = std::make_shared<Texture>(handle, size[0], size[1]);
  texture->opaque = size[2] != 0;
  SDL_SetTextureBlendMode(handle, texture->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return texture;
}
#endif

void Graphics::DecodeAhead([[maybe_unused]] const std::filesystem::path& path) {
#ifdef __EMSCRIPTEN__
  EM_ASM(
      {
        if (Module.decodeImageAhead) Module.decodeImageAhead(UTF8ToString($0));
      },
      path.c_str());
#endif
}

std::shared_ptr<Texture> Graphics::LoadTexture(const std::filesystem::path& path) {
#ifdef __EMSCRIPTEN__
  if (auto texture = TakeDecodedTexture(path)) {
    texture->source = path;
    std::erase_if(loaded, [](const std::weak_ptr<Texture>& t) { return t.expired(); });
    loaded.push_back(texture);
    return texture;
  }
#endif
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) throw std::runtime_error("cannot load image " + path.string() + ": " + IMG_GetError());
  try {
    auto texture = CreateTexture(surface);
    SDL_FreeSurface(surface);
    texture->source = path;
    std::erase_if(loaded, [](const std::weak_ptr<Texture>& t) { return t.expired(); });
    loaded.push_back(texture);
    return texture;
  } catch (...) {
    SDL_FreeSurface(surface);
    throw;
  }
}

void Graphics::ReleaseDeviceObjects() {
  baked.clear();
  texts.clear();
  for (RenderTarget* target : targets) target->Release();
  for (const auto& weak : loaded) {
    if (auto texture = weak.lock(); texture && texture->handle) {
      SDL_DestroyTexture(texture->handle);
      texture->handle = nullptr;
    }
  }
}

void Graphics::RestoreDeviceObjects(SDL_Renderer* r) {
  renderer = r;
  std::erase_if(loaded, [](const std::weak_ptr<Texture>& t) { return t.expired(); });
  for (const auto& weak : loaded) {
    const auto texture = weak.lock();
    if (!texture || texture->handle) continue;
    SDL_Surface* surface = IMG_Load(texture->source.c_str());
    if (!surface)
      throw std::runtime_error("cannot load image " + texture->source.string() + " again: " + IMG_GetError());
    texture->handle = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture->handle) throw std::runtime_error(std::string("cannot create a texture: ") + SDL_GetError());
    SDL_SetTextureScaleMode(texture->handle, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture->handle, texture->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  for (RenderTarget* target : targets) target->Restore();
}

const Texture* Graphics::Bake(const Sprite& sprite, int width, int height, const Color& tint) {
  const BakeKey key{sprite.texture.get(), sprite.rect.x, sprite.rect.y, sprite.rect.w,
                    sprite.rect.h,        width,         height,        PackTint(tint)};
  auto [it, fresh] = baked.try_emplace(key);
  Baked& entry = it->second;
  const bool seenLastFrame = !fresh && entry.lastFrame + 1 >= frame;
  entry.lastFrame = frame;
  if (entry.texture || !seenLastFrame) return entry.texture.get();

  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!target) return nullptr;
  // Switching targets drops the viewport and clip of the drawing in progress (a clipped list).
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_Rect viewport, clip;
  SDL_RenderGetViewport(renderer, &viewport);
  SDL_RenderGetClipRect(renderer, &clip);
  const bool clipped = SDL_RenderIsClipEnabled(renderer);
  SDL_SetRenderTarget(renderer, target);
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  SDL_RenderClear(renderer);
  SDL_Texture* source = sprite.texture->handle;
  SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
  ApplyTint(source, tint);
  SDL_RenderCopy(renderer, source, &sprite.rect, nullptr);
  ApplyTint(source, Color::White());
  SDL_SetTextureBlendMode(source, sprite.texture->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderTarget(renderer, previous);
  SDL_RenderSetViewport(renderer, &viewport);
  SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
  entry.texture = std::make_unique<Texture>(target, width, height);
  entry.texture->opaque = sprite.texture->opaque && tint.a >= 1;
  SDL_SetTextureBlendMode(target, entry.texture->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return entry.texture.get();
}

void Graphics::DrawSprite(const Sprite& sprite, const SpriteDraw& draw) {
  if (!sprite.texture || draw.tint.a <= 0) return;
  const SDL_FRect& d = draw.destination;
  if (d.w <= 0 || d.h <= 0) return;
  // Off-screen sprites (tiles flying out to the sides) cost nothing; a turned one may reach as far
  // as its diagonal.
  Vector2Int area = output;
  if (SDL_Texture* target = SDL_GetRenderTarget(renderer))
    SDL_QueryTexture(target, nullptr, nullptr, &area.x, &area.y);
  const float reach = draw.angle == 0 ? 0 : d.w + d.h;
  if (d.x + d.w + reach < 0 || d.y + d.h + reach < 0 || d.x - reach > area.x || d.y - reach > area.y) return;
  if (baking && draw.angle == 0 && draw.flip == SDL_FLIP_NONE) {
    const int width = static_cast<int>(std::lround(d.w)), height = static_cast<int>(std::lround(d.h));
    const bool plain = width == sprite.rect.w && height == sprite.rect.h && draw.tint == Color::White();
    if (!plain && width > 0 && height > 0 && width <= 4096 && height <= 4096) {
      if (const Texture* copy = Bake(sprite, width, height, draw.tint)) {
        const SDL_Rect at{static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y)), width,
                          height};
        SDL_RenderCopy(renderer, copy->handle, nullptr, &at);
        return;
      }
    }
  }
  SDL_Texture* texture = sprite.texture->handle;
  ApplyTint(texture, draw.tint);
  // A turned opaque sprite has transparent corners around it.
  UseBlend(*sprite.texture, draw.angle == 0 ? draw.tint.a : 0);
  SDL_RenderCopyExF(renderer, texture, &sprite.rect, &d, draw.angle, &draw.centre, draw.flip);
  ApplyTint(texture, Color::White());
  UseBlend(*sprite.texture, 1);
}

void Graphics::FillRect(const SDL_FRect& rect, const Color& color) {
  if (color.a <= 0) return;
  SDL_SetRenderDrawBlendMode(renderer, color.a < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, Color::Byte(color.r), Color::Byte(color.g), Color::Byte(color.b),
                         Color::Byte(color.a));
  SDL_RenderFillRectF(renderer, &rect);
}

TTF_Font* Graphics::LoadFont(const std::filesystem::path& path, int size) {
  const auto key = std::make_pair(path.string(), size);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  // Each size is a face of its own: the file is read once and every size opened from memory, not
  // through a file's many small seeks and reads.
  auto file = fontFiles.find(path.string());
  if (file == fontFiles.end()) {
    std::vector<std::uint8_t> bytes;
    try {
      bytes = FileIO::LoadFile(path);
    } catch (const std::exception& e) {
      throw std::runtime_error("cannot open font " + path.string() + ": " + e.what());
    }
    file = fontFiles.emplace(path.string(), std::move(bytes)).first;
  }
  SDL_RWops* memory = SDL_RWFromConstMem(file->second.data(), static_cast<int>(file->second.size()));
  TTF_Font* font = memory ? TTF_OpenFontRW(memory, 1, size) : nullptr;
  if (!font) throw std::runtime_error("cannot open font " + path.string() + ": " + TTF_GetError());
#ifdef __EMSCRIPTEN__
  // The font's own hinting program runs for every glyph of every size, most of the time a new text
  // takes; on the dense screens of phones it changes next to nothing.
  TTF_SetFontHinting(font, TTF_HINTING_NONE);
#endif
  fonts.emplace(key, font);
  return font;
}

const Texture* Graphics::TextTexture(TTF_Font* font, const std::string& text, int wrapWidth,
                                     TextAlign align) {
  if (!font || text.empty()) return nullptr;
  TextKey key{font, text, wrapWidth, align};
  auto [it, fresh] = texts.try_emplace(std::move(key));
  it->second.lastFrame = frame;
  if (!fresh) return it->second.texture.get();
#ifdef __EMSCRIPTEN__
  if (textSeconds > TextBudgetSeconds) {
    texts.erase(it);  // asked for again next frame
    return nullptr;
  }
  const Uint64 began = SDL_GetPerformanceCounter();
  it->second.texture = RenderText(font, it->first.text, wrapWidth, align);
  textSeconds += static_cast<double>(SDL_GetPerformanceCounter() - began) /
                 static_cast<double>(SDL_GetPerformanceFrequency());
#else
  it->second.texture = RenderText(font, it->first.text, wrapWidth, align);
#endif
  return it->second.texture.get();
}

std::unique_ptr<Texture> Graphics::RenderText(TTF_Font* font, const std::string& text, int wrapWidth,
                                              TextAlign align) {
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = nullptr;
  if (wrapWidth > 0) {
    TTF_SetFontWrappedAlign(font, align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_LEFT);
    surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrapWidth));
  } else {
    surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  }
  if (!surface) {
    spdlog::warn("cannot render text \"{}\": {}", text, TTF_GetError());
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  const int w = surface->w, h = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return std::make_unique<Texture>(texture, w, h);
}

void Graphics::DrawText(TTF_Font* font, const std::string& text, const SDL_FRect& box, TextAlign align,
                        const Color& color, bool wrap) {
  if (color.a <= 0) return;
  const Texture* texture = TextTexture(font, text, wrap ? std::max(1, static_cast<int>(box.w)) : 0, align);
  if (!texture) return;
  const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
  float x = box.x;
  if (align == TextAlign::Center) x = box.x + (box.w - w) / 2;
  if (align == TextAlign::Right) x = box.x + box.w - w;
  const SDL_Rect at{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(box.y + (box.h - h) / 2)),
                    texture->width, texture->height};
  ApplyTint(texture->handle, color);
  SDL_RenderCopy(renderer, texture->handle, nullptr, &at);
}

void Graphics::SaveScreenshot(const std::filesystem::path& path) {
  int w = 0, h = 0;
  if (SDL_Texture* target = SDL_GetRenderTarget(renderer))
    SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
  else
    SDL_GetRendererOutputSize(renderer, &w, &h);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) throw std::runtime_error("cannot save " + path.string() + ": " + SDL_GetError());
  const bool read =
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  const bool saved = read && IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  if (!saved) throw std::runtime_error("cannot save " + path.string() + ": " + SDL_GetError());
}

RenderTarget::RenderTarget(Graphics& g, int w, int h) : graphics(g), width(w), height(h) {
  Restore();
  graphics.AddTarget(this);
}

RenderTarget::~RenderTarget() {
  graphics.RemoveTarget(this);
  if (active) End();
  Release();
}

void RenderTarget::Release() {
  if (texture) SDL_DestroyTexture(texture);
  texture = nullptr;
  previous = nullptr;
  active = false;
}

void RenderTarget::Restore() {
  if (texture) return;
  texture = SDL_CreateTexture(graphics.Renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                              height);
  if (!texture) throw std::runtime_error(std::string("cannot create a render target: ") + SDL_GetError());
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
}

void RenderTarget::Begin() {
  if (active) return;
  previous = SDL_GetRenderTarget(graphics.Renderer());
  SDL_SetRenderTarget(graphics.Renderer(), texture);
  active = true;
}

void RenderTarget::End() {
  if (!active) return;
  SDL_SetRenderTarget(graphics.Renderer(), previous);
  active = false;
}

void RenderTarget::SavePng(const std::filesystem::path& path) {
  const bool wasActive = active;
  Begin();
  try {
    graphics.SaveScreenshot(path);
  } catch (...) {
    if (!wasActive) End();
    throw;
  }
  if (!wasActive) End();
}

}  // namespace Mahjong
