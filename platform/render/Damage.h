#pragma once
// What changed between two frames. While a frame is composed the renderer notes each paint it
// makes (which raster, where, how); the paints of two frames are matched, and the pixels of every
// paint that has no equal in the other frame, or whose order among the matched paints changed,
// are the frame's damage: only they can differ between the two pictures.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plum {

/// A rectangle of whole device pixels: x, y of its top-left pixel, width and height.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  long long area() const { return empty() ? 0 : (long long)width * height; }
  bool operator==(const PixelRect&) const = default;
};

/// The smallest rectangle holding both (an empty one holds nothing).
PixelRect unite(const PixelRect& a, const PixelRect& b);
/// The pixels in both; empty when they do not overlap.
PixelRect intersect(const PixelRect& a, const PixelRect& b);

namespace render {

/// One paint of a frame: a raster (by its cache id) or a group's own pass (raster 0), the pixels
/// it can touch, and everything else that decides its pixels there.
struct Paint {
  uint64_t raster = 0;
  PixelRect pixels;
  double alpha = 1, brightness = 0;
  double matrix[4] = {0, 0, 0, 0};  // the pattern's scale and offset on each axis
  bool opaque = false;              // the raster has no transparent pixels
  bool wholePixels = false;         // copied at whole pixels, unscaled
  bool operator==(const Paint&) const = default;
};

struct PaintHash {
  size_t operator()(const Paint& p) const;
};

/// The damaged rectangles between two frames' paints, at most `maxRects` of them (nearby ones
/// are joined), each within `bounds`. Empty when the two frames paint the same.
std::vector<PixelRect> damageBetween(const std::vector<Paint>& before, const std::vector<Paint>& after,
                                     PixelRect bounds, size_t maxRects);

/// Joins overlapping rectangles, then the pairs whose union adds the fewest pixels until at most
/// `maxRects` are left.
std::vector<PixelRect> mergeRects(std::vector<PixelRect> rects, size_t maxRects);

}  // namespace render
}  // namespace plum
