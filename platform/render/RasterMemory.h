#pragma once
// How the process keeps the renderer's pixels. Rasters are large and live across frames and
// screens; the pictures librsvg and cairo draw through while making one (a layer for a
// translucent group, a mask) live a few microseconds and come by the dozen.
//
// So the two are kept apart. A raster of kOwnMappingBytes or more gets a mapping of its own
// (newRasterSurface): when the cache lets it go, its memory goes back to the system whole,
// instead of staying in the heap as a free chunk between rasters still held. The scratch pictures
// come from the heap and reuse one another's pages while rasters are made; once they are made,
// returnFreeHeap() gives those pages back. Scratch pictures in mappings of their own cost a
// mapping, a page fault per page and an unmapping each: drawings that draw through layers took
// four to five times as long to make.
//
// Fresh pages cost a fault each (about 2.4 us here, 5 ms for a 1080p backdrop), so a raster let
// go does not go back at once: its mapping waits, and a raster made in the same frame takes it
// (the screen a press leaves lets go of its art just before the screen it opens makes its own).
// releaseFreedRasters() gives back what no raster took, once a frame.

#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "Raster.h"

namespace plum::render {

/// Rasters of at least this many bytes (128 x 128 pixels) get mappings of their own. Lower than
/// 256 KiB, which left the many small rasters of a 1080p screen in the heap: 5-6 MB of free heap
/// still resident after the screens that used them.
inline constexpr size_t kOwnMappingBytes = size_t(64) << 10;

/// Sets the allocator up as above: large scratch pictures from the heap, which is trimmed only
/// when returnFreeHeap() says so. The game and its benchmarks call it first thing.
void keepRastersInOwnMappings();

/// A cleared image surface for a raster the cache is to keep, as cairo_image_surface_create
/// makes it (in cairo's error state when it cannot be made); its pixels lie in a mapping of their
/// own when they take kOwnMappingBytes or more.
SurfaceRef newRasterSurface(cairo_format_t format, int width, int height);

/// Gives the system back the mappings of rasters let go that no new raster has taken.
void releaseFreedRasters();

/// The bytes in rasters' own mappings: those of rasters held, and those let go that wait for
/// the next raster or releaseFreedRasters().
struct RasterMappings {
  size_t held = 0, waiting = 0;
};
RasterMappings rasterMappings();

/// Gives the system back the heap's free pages: the scratch pictures of the rasters just made.
void returnFreeHeap();

/// When a renderer gives the heap back: once rasters have been made or let go since the last
/// time, and at every 120th asking whatever happened (two seconds of the window's idle passes),
/// since other work frees memory too (the saved picture, a decoded promotion picture).
class MemoryTrim {
 public:
  /// Whether to give it back now, given how many rasters have been made and let go in all.
  bool due(size_t made, uint64_t dropped) {
    if (made == made_ && dropped == dropped_ && ++calls_ < kCallsBetween) return false;
    calls_ = 0;
    made_ = made;
    dropped_ = dropped;
    return true;
  }

 private:
  static constexpr int kCallsBetween = 120;
  size_t made_ = 0;
  uint64_t dropped_ = 0;
  int calls_ = 0;
};

}  // namespace plum::render
