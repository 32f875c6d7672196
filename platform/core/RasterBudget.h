#pragma once
// How many new rasters a renderer may make now: without limit while it draws a frame, one in a
// slice of work done ahead of need. Asking past the limit is refused and remembered, so the
// slice knows it has more left to make.

#include <cstddef>
#include <cstdint>

namespace plum {

struct RasterBudget {
  size_t left = SIZE_MAX;  // SIZE_MAX: no limit
  bool refused = false;

  void limitTo(size_t rasters) {
    left = rasters;
    refused = false;
  }
  void unlimited() { left = SIZE_MAX; }
  /// Whether one more raster may be made now; counts it when it may.
  bool take() {
    if (left == SIZE_MAX) return true;
    if (left == 0) {
      refused = true;
      return false;
    }
    --left;
    return true;
  }
};

}  // namespace plum
