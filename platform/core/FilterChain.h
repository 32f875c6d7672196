#pragma once
// The colour-matrix filters a picture passes through. A clip's filters act on every picture in
// its subtree, so each picture carries the chain of matrices of the clips above it, innermost
// clip first. Both renderers apply a chain once, when the filtered raster is made, and cache the
// result under the chain: its hash picks the cache slot, and the chain itself is compared, so two
// chains whose hashes meet never share a raster.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/ColorMatrix.h"

namespace plum {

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
/// result to 0..255 as the next matrix expects (NaN becomes 0).
void applyMatrix(const ColorMatrix& m, float rgba[4]);

/// Passes `count` straight RGBA pixels of 8 bits a channel (as a canvas reads them back) through
/// `chain`, in place: each pixel through every matrix in turn, then rounded to the nearest.
void filterStraightPixels(uint8_t* rgba, size_t count, const FilterChain& chain);

}  // namespace plum
