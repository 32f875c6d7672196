#pragma once
// The window's raster cache: every picture the renderer has made (drawings, filtered drawings,
// text, pictures), kept by what it shows and at which scale. The cache itself, its budget and the
// rule that holds what the screens need, is the core's (platform/core/RasterCacheOf.h); here are
// its key and its raster.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ColorFilter.h"
#include "Raster.h"
#include "platform/core/RasterCacheOf.h"

namespace plum::render {

struct RasterKey {
  enum class Source : uint8_t { Art, Text, Bitmap };
  Source source = Source::Art;
  const void* object = nullptr;  // the Art record or the Bitmap; null for text
  double scaleX = 1, scaleY = 1;  // raster pixels per content unit
  uint64_t filters = 0;           // FilterChain::hash()
  std::string detail;             // text: the string and its style

  bool operator==(const RasterKey&) const = default;
};

struct RasterKeyHash {
  size_t operator()(const RasterKey& k) const;
};

/// The window's rasters in the cache both renderers keep (platform/core/RasterCacheOf.h), held
/// for the screens (RasterHold::ForScreens). A raster frees its own pixels.
struct WindowRasters {
  using Key = RasterKey;
  using Hash = RasterKeyHash;
  using Raster = render::Raster;
  static constexpr RasterHold kHold = RasterHold::ForScreens;
  static size_t bytes(const Raster& r) { return r.bytes; }
  static void release(Raster&) {}
  static void stamp(Raster& r, uint64_t id) { r.id = id; }
};

using RasterCache = RasterCacheOf<WindowRasters>;

}  // namespace plum::render
