// Writes the page's icons from the app icon: icons SOURCE.png OUT_FOLDER SIZE... gives
// OUT_FOLDER/icon-SIZE.png for each size. A host tool of the browser build (no image tools needed).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: icons SOURCE.png OUT_FOLDER SIZE...\n");
    return 2;
  }
  int w = 0, h = 0, channels = 0;
  unsigned char* source = stbi_load(argv[1], &w, &h, &channels, 4);
  if (!source) {
    std::fprintf(stderr, "icons: cannot read %s: %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || size > 4096) {
      std::fprintf(stderr, "icons: bad size \"%s\" (16 to 4096)\n", argv[i]);
      return 2;
    }
    std::vector<unsigned char> out(size_t(size) * size * 4);
    stbir_resize_uint8_srgb(source, w, h, 0, out.data(), size, size, 0, 4, 3, 0);
    const std::string path = std::string(argv[2]) + "/icon-" + argv[i] + ".png";
    if (!stbi_write_png(path.c_str(), size, size, 4, out.data(), size * 4)) {
      std::fprintf(stderr, "icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  stbi_image_free(source);
  return 0;
}
