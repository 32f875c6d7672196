#pragma once
// A drawing's raster is its whole box, and most of a figure's box is clear: the space around a
// body, between the strands, beside the cape. A large raster is kept as the runs of its
// kPieceTile-square tiles that have a pixel in them, row of tiles by row of tiles, and the clear
// tiles are not kept at all. At 1920 x 1080 this holds the same pictures in about a third less
// memory.
//
// Painted at whole pixels, each piece is copied where it lies in the raster: the pixels are
// exactly those of the whole. Painted at a scale (filtered), the raster is put together for the
// paint, so that each pixel is filtered from its true neighbours; so is a raster to be passed
// through a colour filter.
//
// A raster made ahead for a screen to come (a backdrop: 7.9 MB at 1920 x 1080, several held at
// once; the figure at the next screen's scale) waits packed, each row as runs of one pixel value:
// flat colours with antialiased edges, it takes a tenth to a sixtieth of its bytes. It is opened,
// in a few milliseconds, when its screen first draws it.

#include <cairo.h>

#include <cstddef>

#include "Raster.h"

namespace plum::render {

/// The side of the tiles a raster is cut into.
inline constexpr int kPieceTile = 32;
/// Rasters smaller than this are kept whole.
inline constexpr size_t kPiecesFromBytes = size_t(256) << 10;

/// Keeps `r` in pieces when it is a large ARGB32 raster whose clear tiles are at least a quarter
/// of its pixels; otherwise leaves it whole. `bytes` becomes what the pieces hold.
void keepInPieces(Raster& r);

/// Rasters smaller than this are kept open.
inline constexpr size_t kPackFromBytes = size_t(256) << 10;

/// Packs `r` when it is a whole raster of kPackFromBytes or more whose runs take at most half its
/// bytes; otherwise leaves it as it is. `bytes` becomes what the runs hold.
void pack(Raster& r);

/// A packed raster opened again into a surface of its own (left packed when there is no memory
/// for one); any other is left as it is.
void unpack(Raster& r);

/// The raster's pixels as one surface: its own when it is whole, else put together from its
/// pieces (clear elsewhere) or its runs. Null for a raster that draws nothing.
SurfaceRef wholeSurface(const Raster& r);

}  // namespace plum::render
