#pragma once
// How the process keeps the renderer's pixels. Rasters are large and short-lived across screens:
// kept in their own mappings, memory a screen no longer needs goes back to the system instead of
// staying in the heap as free chunks between the ones still held.

#include <cstddef>

namespace plum::render {

/// Allocations of at least this many bytes (a raster of 128 x 128 pixels) get mappings of their
/// own. Lower than 256 KiB, which left the many small rasters of a 1080p screen in the heap: 5-6 MB
/// of free heap still resident after the screens that used them.
inline constexpr size_t kOwnMappingBytes = size_t(64) << 10;

/// Sets the allocator up as above; the game and its benchmarks call it first thing.
void keepRastersInOwnMappings();

}  // namespace plum::render
