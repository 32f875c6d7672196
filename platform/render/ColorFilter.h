#pragma once
// Colour-matrix filters on cached rasters, with cairo: a chain (platform/core/FilterChain.h) is
// applied once, when the filtered raster is made, and the result is cached.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "Raster.h"
#include "platform/core/FilterChain.h"

namespace plum::render {

/// The filter chain and its matrix step are the core's (platform/core/FilterChain.h), shared
/// with the page's renderer.
using plum::FilterChain;
using plum::applyMatrix;

/// A new ARGB32 surface holding `source` (ARGB32 or RGB24) passed through `chain`.
SurfaceRef filterSurface(cairo_surface_t* source, const FilterChain& chain);

/// When every pixel of an ARGB32 surface is opaque, an RGB24 surface over the same pixels (which
/// cairo composites as a plain copy, several times faster; nothing is copied); otherwise the
/// surface itself.
SurfaceRef opaqueAsRgb24(SurfaceRef surface);
/// True for an ARGB32 image surface whose every pixel has alpha 0.
bool fullyTransparent(cairo_surface_t* surface);

}  // namespace plum::render
