#pragma once
// A picture buffer of premultiplied 32-bit ARGB pixels (0xAARRGGBB in native byte order, as cairo's
// ARGB32), row after row with no padding.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plum {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Bitmap() = default;
  /// A buffer of w x h pixels, every pixel set to `fill`.
  Bitmap(int w, int h, uint32_t fill = 0)
      : width(w > 0 ? w : 0), height(h > 0 ? h : 0), pixels(size_t(width) * size_t(height), fill) {}

  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
};

/// Draws `src` with its top-left corner at (x, y) over `dst` (premultiplied source-over); what
/// falls outside `dst` is cut off.
void drawOver(Bitmap& dst, const Bitmap& src, int x, int y);

/// The w x h pixels of `src` from (x, y) on; pixels outside `src` are fully transparent.
Bitmap copyRect(const Bitmap& src, int x, int y, int w, int h);

/// The same pixels made opaque: each colour keeps its own value (undoing the premultiplication)
/// and fully transparent pixels come out black.
Bitmap opaqueOnBlack(const Bitmap& src);

}  // namespace plum
