/*
 * Converts premultiplied pictures to straight RGBA bytes and writes them through libpng's
 * simplified API. An empty byte vector is how the conversion tells writePng() that the picture is
 * unusable.
 */
#include "Png.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace plum {

std::vector<unsigned char> straightRgba(const Bitmap& picture) {
  std::vector<unsigned char> out;
  size_t n = size_t(picture.width) * size_t(picture.height);
  if (n == 0 || picture.pixels.size() < n) return out;
  out.resize(n * 4);
  for (size_t i = 0; i < n; ++i) {
    uint32_t p = picture.pixels[i];
    unsigned a = p >> 24;
    unsigned c[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
    for (int k = 0; k < 3; ++k) {
      // Adding a / 2 rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 = 128.
      // Alpha 0 gives 0 instead of a division by zero.
      unsigned v = a ? (c[k] * 255 + a / 2) / a : 0;
      out[i * 4 + k] = (unsigned char)(v > 255 ? 255 : v);
    }
    out[i * 4 + 3] = (unsigned char)a;
  }
  return out;
}

bool writePng(const std::string& path, const Bitmap& picture) {
  std::vector<unsigned char> rgba = straightRgba(picture);
  if (rgba.empty()) return false;
  std::error_code ignored;
  // Asked before writing, so that a failed write removes only a file that was not there before.
  bool existed = std::filesystem::exists(path, ignored);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width);
  image.height = png_uint_32(picture.height);
  image.format = PNG_FORMAT_RGBA;
  bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  // libpng may have created the file before failing; a half-written picture is worse than none.
  if (!ok && !existed) std::filesystem::remove(path, ignored);
  return ok;
}

}  // namespace plum
