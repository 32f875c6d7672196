/*
 * Hashes a raster's cache key by folding its fields together in a fixed order.
 */
#include "RasterCache.h"

#include <functional>

#include "HashMix.h"

namespace plum::render {

size_t RasterKeyHash::operator()(const RasterKey& k) const {
  size_t h = size_t(k.source);
  h = hashMix(h, std::hash<const void*>{}(k.object));
  h = hashMix(h, bitsOf(k.scaleX));
  h = hashMix(h, bitsOf(k.scaleY));
  h = hashMix(h, size_t(k.filters));
  // Equal keys skip an empty detail alike.
  if (!k.detail.empty()) h = hashMix(h, std::hash<std::string>{}(k.detail));
  return h;
}

}  // namespace plum::render
