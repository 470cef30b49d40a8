// Screenshots: the framebuffer through the EGA palette into an RGB PNG.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/screen.h"

namespace kivo {

namespace {

// libpng reports errors by long-jumping back here, so nothing with a
// destructor may be created between setjmp and the end of the function.
bool writeRows(std::FILE* file, const Screen& screen, bool stretch) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  const int width = screen.width();
  const int sourceHeight = screen.height();
  const int height = stretch ? 480 : sourceHeight;
  std::vector<png_byte> row(size_t(width) * 3);
  const std::vector<uint8_t>& pixels = screen.pixels();

  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Nearest source row for the middle of this output row.
    const int sy = stretch ? int((int64_t(2 * y + 1) * sourceHeight) / (2 * height)) : y;
    const uint8_t* src = &pixels[size_t(sy) * size_t(width)];
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = screen.rgb(src[x]);
      row[size_t(x) * 3 + 0] = png_byte(rgb >> 16);
      row[size_t(x) * 3 + 1] = png_byte(rgb >> 8);
      row[size_t(x) * 3 + 2] = png_byte(rgb);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const Screen& screen, const std::string& path, bool stretch) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = writeRows(file, screen, stretch);
  if (std::fclose(file) != 0) ok = false;
  // No half picture left behind (but never remove a device or a folder).
  std::error_code ec;
  if (!ok && std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  return ok;
}

}  // namespace kivo
