#pragma once
// Colour-matrix filters on cached rasters. A clip's filters act on every picture in its subtree,
// so each picture carries the chain of matrices of the clips above it, innermost clip first.
// The chain is applied once, when the filtered raster is made, and the result is cached.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "Raster.h"
#include "platform/core/ColorMatrix.h"

namespace plum::render {

/// The matrices a picture passes through, in the order they apply, with a hash for cache keys.
class FilterChain {
 public:
  bool empty() const { return matrices_.empty(); }
  const std::vector<ColorMatrix>& matrices() const { return matrices_; }
  /// 0 for the empty chain.
  uint64_t hash() const { return hash_; }

  /// The chain of a clip with `own` filters below (inside) the clips of this chain: `own` apply
  /// first, in their order, then this chain. Identity matrices are left out, as they change nothing.
  FilterChain inside(const std::vector<ColorMatrix>& own) const;

  bool operator==(const FilterChain& o) const { return hash_ == o.hash_ && matrices_ == o.matrices_; }

 private:
  std::vector<ColorMatrix> matrices_;
  uint64_t hash_ = 0;
};

/// Applies one matrix to one straight (unpremultiplied) RGBA pixel in 0..255, clamping each
/// result to 0..255 as the next matrix expects.
void applyMatrix(const ColorMatrix& m, float rgba[4]);

/// A new ARGB32 surface holding `source` (ARGB32 or RGB24) passed through `chain`.
SurfaceRef filterSurface(cairo_surface_t* source, const FilterChain& chain);

/// When every pixel of an ARGB32 surface is opaque, an RGB24 surface over the same pixels (which
/// cairo composites as a plain copy, several times faster; nothing is copied); otherwise the
/// surface itself.
SurfaceRef opaqueAsRgb24(SurfaceRef surface);
/// True for an ARGB32 image surface whose every pixel has alpha 0.
bool fullyTransparent(cairo_surface_t* surface);

}  // namespace plum::render
