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
// A large raster whose rows are mostly long runs of one pixel value (flat colours with
// antialiased edges: a backdrop, 7.9 MB at 1920 x 1080, or a figure's part) is kept packed, each
// row as its runs: a tenth to a sixtieth of its bytes. Painted at whole pixels it stays packed:
// the runs are laid straight onto the frame's pixels where the frame is repainted (paintRuns), or
// for a translucent or mirrored paint written out a band at a time and copied with cairo; either
// way the pixels are the whole raster's. Painted at a scale, it is opened into a raster of its
// own first.

#include <cairo.h>

#include <cstddef>

#include "Raster.h"
#include "Damage.h"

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

/// Writes the pixels of packed raster `r` in the rectangle at (x, y), `width` x `height`, which
/// lies inside it, to `out`, whose rows are `outStride` bytes apart.
void unpackRect(const Raster& r, int x, int y, int width, int height, unsigned char* out, int outStride);

/// The columns [left, right) of the same rectangle of packed raster `r` that hold a pixel that is
/// not clear (black, for a raster without alpha); left == right when there are none.
void inkColumns(const Raster& r, int x, int y, int width, int height, int& left, int& right);

/// Paints the rectangle `area` of packed raster `r` straight from its runs onto the pixels of an
/// image surface (`dst`, rows `dstStride` bytes apart, `dstFormat` ARGB32 or RGB24), raster pixel
/// (u, v) onto (u + toX, v + toY), as cairo paints it at whole pixels with the OVER operator at
/// full alpha: clear runs leave the pixels as they are, opaque ones replace them, and the rest
/// are laid over them with pixman's arithmetic, byte for byte. With `replace` (a raster without
/// alpha, painted with SOURCE), every run replaces the pixels beneath.
void paintRuns(const Raster& r, const PixelRect& area, unsigned char* dst, int dstStride, cairo_format_t dstFormat,
               int toX, int toY, bool replace);

/// The format of the raster's pixels, however they are kept.
cairo_format_t formatOf(const Raster& r);

/// The raster's pixels as one surface: its own when it is whole, else put together from its
/// pieces (clear elsewhere) or its runs. Null for a raster that draws nothing.
SurfaceRef wholeSurface(const Raster& r);

}  // namespace plum::render
