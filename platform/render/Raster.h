#pragma once
// A cached picture of one piece of content (a drawing, a text field, a picture) at one scale:
// a cairo image surface and where it lies in the content's own units.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace plum::render {

/// Owns one reference to a cairo surface; copies add a reference.
class SurfaceRef {
 public:
  SurfaceRef() = default;
  /// Takes over a reference the caller already holds (as cairo's create functions return).
  explicit SurfaceRef(cairo_surface_t* adopted) : s_(adopted) {}
  SurfaceRef(const SurfaceRef& o) : s_(o.s_ ? cairo_surface_reference(o.s_) : nullptr) {}
  SurfaceRef(SurfaceRef&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  SurfaceRef& operator=(SurfaceRef o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  ~SurfaceRef() {
    if (s_) cairo_surface_destroy(s_);
  }
  cairo_surface_t* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  cairo_surface_t* s_ = nullptr;
};

/// Part of a raster kept on its own: the surface holds the raster's pixels from (x, y) on.
struct RasterPiece {
  SurfaceRef surface;
  int x = 0, y = 0;
};

/// A raster's rows as runs of one pixel value: a count and the value for each run, row after row.
struct PackedRows {
  cairo_format_t format = CAIRO_FORMAT_ARGB32;
  std::vector<uint32_t> runs;
  std::vector<uint32_t> rowStarts;  // where in `runs` each row's first count lies
};

/// Raster pixel (u, v) shows the content point (originX + u / scaleX, originY + v / scaleY).
struct Raster {
  // Null for content that draws nothing (empty text, unreadable drawing), and for a raster kept
  // otherwise (RasterPieces.h): in pieces, only its parts that are not clear, every other pixel
  // clear; or packed, a raster made ahead as runs of one pixel value, opened when first drawn.
  SurfaceRef surface;
  std::shared_ptr<const std::vector<RasterPiece>> pieces;
  std::shared_ptr<const PackedRows> packed;
  double originX = 0, originY = 0;
  double scaleX = 1, scaleY = 1;  // raster pixels per content unit
  int width = 0, height = 0;      // pixels
  size_t bytes = 0;               // memory its pixels hold (surface, pieces or runs), as the cache counts it
  uint64_t id = 0;                // set by the cache: unique to each raster it took in, never reused

  bool drawsNothing() const { return !surface && !pieces && !packed; }
};

}  // namespace plum::render
