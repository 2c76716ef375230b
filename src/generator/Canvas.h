#pragma once
// A picture in memory for the generator's PNGs (thumbnails, the difficulty report): filled rectangles,
// discs and stb_easy_font text, RGBA rows from the top.
#include <stb_easy_font.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Mahjong {

struct Rgb {
  std::uint8_t r, g, b;
};

class Canvas {
 public:
  Canvas(int width, int height) : width(width), height(height), pixels(size_t(width) * size_t(height) * 4) {}

  void Fill(int x0, int y0, int x1, int y1, Rgb c) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width), y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  void Frame(int x0, int y0, int x1, int y1, int t, Rgb c) {
    Fill(x0, y0, x1, y0 + t, c);
    Fill(x0, y1 - t, x1, y1, c);
    Fill(x0, y0, x0 + t, y1, c);
    Fill(x1 - t, y0, x1, y1, c);
  }
  void Disc(float cx, float cy, float radius, Rgb c) {
    for (int y = int(cy - radius); y <= int(cy + radius); ++y)
      for (int x = int(cx - radius); x <= int(cx + radius); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius && x >= 0 && y >= 0 && x < width &&
            y < height)
          Set(x, y, c);
  }
  // stb_easy_font's quads are axis-aligned rectangles; they are painted scaled around (x, y).
  void Text(float x, float y, const char* text, float scale, Rgb c) {
    static thread_local std::array<char, 20000> buffer;
    const int quads =
        stb_easy_font_print(0, 0, const_cast<char*>(text), nullptr, buffer.data(), int(buffer.size()));
    const float* v = reinterpret_cast<const float*>(buffer.data());
    for (int q = 0; q < quads; ++q) {
      const float* quad = v + q * 16;  // four vertices of x, y, z and a packed colour
      const float qx0 = quad[0], qy0 = quad[1], qx1 = quad[8], qy1 = quad[9];
      Fill(int(std::lround(x + qx0 * scale)), int(std::lround(y + qy0 * scale)),
           int(std::lround(x + qx1 * scale)), int(std::lround(y + qy1 * scale)), c);
    }
  }
  static float TextWidth(const char* text, float scale) {
    return float(stb_easy_font_width(const_cast<char*>(text))) * scale;
  }

  int width, height;
  std::vector<std::uint8_t> pixels;

 private:
  void Set(int x, int y, Rgb c) {
    std::uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
  }
};

// RGBA rows from the top as PNG bytes.
inline std::vector<std::uint8_t> EncodeRgbaPng(const std::vector<std::uint8_t>& rgba, int width, int height) {
  std::vector<std::uint8_t> png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
      },
      &png, width, height, 4, rgba.data(), width * 4);
  if (png.empty()) throw std::runtime_error("PNG encoding failed");
  return png;
}

}  // namespace Mahjong
