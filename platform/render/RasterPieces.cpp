#include "RasterPieces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "RasterMemory.h"

namespace plum::render {

namespace {

struct Run {
  int x, y, width, height;  // in raster pixels
};

// Whether any pixel of the tile at column `c`, row `r` is not clear.
bool tileHasInk(const unsigned char* data, int stride, int w, int h, int c, int r) {
  const int x0 = c * kPieceTile, x1 = std::min(w, x0 + kPieceTile);
  const int y0 = r * kPieceTile, y1 = std::min(h, y0 + kPieceTile);
  for (int y = y0; y < y1; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = x0; x < x1; ++x)
      if (row[x] != 0) return true;
  }
  return false;
}

// The pixels of a whole raster of `format` and at least `bytes`, to read; no data otherwise.
struct Pixels {
  const unsigned char* data = nullptr;
  int stride = 0, w = 0, h = 0;
  const uint32_t* row(int y) const { return reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride)); }
};

// Any format of 32 bits a pixel when `format` is CAIRO_FORMAT_INVALID.
Pixels readable(const Raster& r, cairo_format_t format, size_t bytes) {
  cairo_surface_t* s = r.surface.get();
  if (!s || r.bytes < bytes) return {};
  const cairo_format_t has = cairo_image_surface_get_format(s);
  if (format == CAIRO_FORMAT_INVALID ? has != CAIRO_FORMAT_ARGB32 && has != CAIRO_FORMAT_RGB24 : has != format) return {};
  cairo_surface_flush(s);
  Pixels p{cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), cairo_image_surface_get_width(s),
           cairo_image_surface_get_height(s)};
  return p.w > 0 && p.h > 0 ? p : Pixels{};
}

// Calls each(from, to, value) for the runs of row `y` of `rows`, cut to the columns
// [left, right): the pixels from `from` up to `to` all hold `value`.
template <class F>
void eachRunIn(const PackedRows& rows, int y, int left, int right, F&& each) {
  const std::vector<uint32_t>& runs = rows.runs;
  int u = 0;  // the column where the run at `at` begins
  for (size_t at = rows.rowStarts[size_t(y)]; u < right && at + 1 < runs.size(); at += 2) {
    const int next = u + int(runs[at]);
    if (next > left) each(std::max(u, left), std::min(next, right), runs[at + 1]);
    u = next;
  }
}

}  // namespace

void keepInPieces(Raster& r) {
  const Pixels px = readable(r, CAIRO_FORMAT_ARGB32, kPiecesFromBytes);
  if (!px.data) return;
  const unsigned char* data = px.data;
  const int stride = px.stride, w = px.w, h = px.h;

  // Each tile is looked at once: a run of tiles with ink ends at the first without.
  const int cols = (w + kPieceTile - 1) / kPieceTile, rows = (h + kPieceTile - 1) / kPieceTile;
  std::vector<Run> runs;
  size_t kept = 0;
  for (int row = 0; row < rows; ++row) {
    const int y = row * kPieceTile, height = std::min(kPieceTile, h - y);
    int start = -1;  // the first tile of the run being followed
    for (int c = 0; c <= cols; ++c) {
      const bool ink = c < cols && tileHasInk(data, stride, w, h, c, row);
      if (ink && start < 0) start = c;
      if (ink || start < 0) continue;
      const int x = start * kPieceTile, width = std::min(w, c * kPieceTile) - x;
      runs.push_back({x, y, width, height});
      kept += size_t(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width)) * size_t(height);
      start = -1;
    }
  }
  if (runs.empty() || kept * 4 > r.bytes * 3) return;  // saves less than a quarter

  auto pieces = std::make_shared<std::vector<RasterPiece>>();
  pieces->reserve(runs.size());
  for (const Run& run : runs) {
    SurfaceRef piece = newRasterSurface(CAIRO_FORMAT_ARGB32, run.width, run.height);
    if (cairo_surface_status(piece.get()) != CAIRO_STATUS_SUCCESS) return;  // kept whole
    unsigned char* out = cairo_image_surface_get_data(piece.get());
    const int outStride = cairo_image_surface_get_stride(piece.get());
    for (int y = 0; y < run.height; ++y)
      std::memcpy(out + size_t(y) * size_t(outStride), data + size_t(run.y + y) * size_t(stride) + size_t(run.x) * 4,
                  size_t(run.width) * 4);
    cairo_surface_mark_dirty(piece.get());
    pieces->push_back({std::move(piece), run.x, run.y});
  }
  r.surface = SurfaceRef();
  r.pieces = std::move(pieces);
  r.bytes = kept;
}

void pack(Raster& r) {
  const Pixels px = readable(r, CAIRO_FORMAT_INVALID, kPackFromBytes);
  // Its runs are read back as rows of the raster's own size.
  if (!px.data || px.w != r.width || px.h != r.height) return;
  // Each row on its own, as a count and the colour for each run (until `run` says stop): counted
  // first, so the runs are held in one allocation of their own size.
  auto eachRun = [&px](auto&& run) {
    for (int y = 0; y < px.h; ++y) {
      const uint32_t* row = px.row(y);
      for (int x = 0; x < px.w;) {
        int end = x + 1;
        while (end < px.w && row[end] == row[x]) ++end;
        if (!run(uint32_t(end - x), row[x])) return;
        x = end;
      }
    }
  };
  const size_t most = r.bytes / 2 / (2 * sizeof(uint32_t));  // runs that would halve it
  size_t count = 0;
  eachRun([&](uint32_t, uint32_t) { return ++count <= most; });
  if (count > most) return;  // saves less than half: kept open
  const size_t packedBytes = (count * 2 + size_t(px.h)) * sizeof(uint32_t);
  auto rows = std::make_shared<PackedRows>();
  rows->format = cairo_image_surface_get_format(r.surface.get());
  rows->runs.reserve(count * 2);
  rows->rowStarts.reserve(size_t(px.h));
  int x = px.w;  // where the row being written has got to
  eachRun([&rows, &x, &px](uint32_t n, uint32_t value) {
    if (x >= px.w) {
      rows->rowStarts.push_back(uint32_t(rows->runs.size()));
      x = 0;
    }
    x += int(n);
    rows->runs.push_back(n);
    rows->runs.push_back(value);
    return true;
  });
  r.surface = SurfaceRef();
  r.bytes = packedBytes;
  r.packed = std::move(rows);
}

namespace {

// The runs of a packed raster written out into a surface of its own; null when it cannot be made.
SurfaceRef opened(const Raster& r) {
  SurfaceRef s = newRasterSurface(r.packed->format, r.width, r.height);
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return {};
  cairo_surface_flush(s.get());
  unpackRect(r, 0, 0, r.width, r.height, cairo_image_surface_get_data(s.get()), cairo_image_surface_get_stride(s.get()));
  cairo_surface_mark_dirty(s.get());
  return s;
}

}  // namespace

void unpack(Raster& r) {
  if (!r.packed) return;
  SurfaceRef s = opened(r);
  if (!s) return;  // no memory for it now: it stays packed, and is put together for each paint
  r.surface = std::move(s);
  r.packed.reset();
  r.bytes = size_t(cairo_image_surface_get_stride(r.surface.get())) * size_t(r.height);
}

void unpackRect(const Raster& r, int x, int y, int width, int height, unsigned char* out, int outStride) {
  for (int v = 0; v < height; ++v) {
    auto* row = reinterpret_cast<uint32_t*>(out + size_t(v) * size_t(outStride));
    eachRunIn(*r.packed, y + v, x, x + width, [row, x](int from, int to, uint32_t value) {
      std::fill(row + (from - x), row + (to - x), value);
    });
  }
}

void inkColumns(const Raster& r, int x, int y, int width, int height, int& left, int& right) {
  left = x + width;
  right = x;
  for (int v = y; v < y + height; ++v)
    eachRunIn(*r.packed, v, x, x + width, [&](int from, int to, uint32_t value) {
      if (value == 0) return;
      left = std::min(left, from);
      right = std::max(right, to);
    });
  if (left >= right) left = right = x;
}

namespace {

// x * a / 255, rounded as pixman rounds it.
inline uint32_t times(uint32_t x, uint32_t a) {
  const uint32_t t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

// Premultiplied `s` over `d`, each of the four bytes as pixman's OVER makes it.
inline uint32_t over(uint32_t s, uint32_t d) {
  const uint32_t rest = 255 - (s >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t c = ((s >> shift) & 0xFF) + times((d >> shift) & 0xFF, rest);
    out |= std::min<uint32_t>(c, 255) << shift;
  }
  return out;
}

}  // namespace

void paintRuns(const Raster& r, const PixelRect& area, unsigned char* dst, int dstStride, cairo_format_t dstFormat,
               int toX, int toY, bool replace) {
  const bool hasAlpha = r.packed->format == CAIRO_FORMAT_ARGB32;
  // A pixel without alpha reaches a target with alpha as opaque.
  const uint32_t opaque = !hasAlpha && dstFormat == CAIRO_FORMAT_ARGB32 ? 0xFF000000u : 0;
  for (int v = area.y; v < area.y + area.height; ++v) {
    // The target's pixels under raster row v, from its column area.x on.
    uint32_t* const line = reinterpret_cast<uint32_t*>(dst + size_t(v + toY) * size_t(dstStride)) + (area.x + toX);
    eachRunIn(*r.packed, v, area.x, area.right(), [&](int from, int to, uint32_t value) {
      uint32_t* const first = line + (from - area.x);
      uint32_t* const last = line + (to - area.x);
      const uint32_t alpha = value >> 24;
      if (replace || !hasAlpha || alpha == 255) {
        std::fill(first, last, value | opaque);
      } else if (alpha != 0) {
        for (uint32_t* p = first; p < last; ++p) *p = over(value, *p);
      }
    });
  }
}

cairo_format_t formatOf(const Raster& r) {
  if (r.surface) return cairo_image_surface_get_format(r.surface.get());
  if (r.packed) return r.packed->format;
  return CAIRO_FORMAT_ARGB32;  // in pieces
}

SurfaceRef wholeSurface(const Raster& r) {
  if (r.packed) return opened(r);
  if (r.surface || !r.pieces) return r.surface;
  SurfaceRef whole = newRasterSurface(CAIRO_FORMAT_ARGB32, r.width, r.height);
  if (cairo_surface_status(whole.get()) != CAIRO_STATUS_SUCCESS) return {};
  cairo_surface_flush(whole.get());
  unsigned char* out = cairo_image_surface_get_data(whole.get());
  const int outStride = cairo_image_surface_get_stride(whole.get());
  for (const RasterPiece& p : *r.pieces) {
    cairo_surface_t* in = p.surface.get();
    cairo_surface_flush(in);
    const unsigned char* data = cairo_image_surface_get_data(in);
    const int stride = cairo_image_surface_get_stride(in);
    const int w = cairo_image_surface_get_width(in), h = cairo_image_surface_get_height(in);
    for (int y = 0; y < h; ++y)
      std::memcpy(out + size_t(p.y + y) * size_t(outStride) + size_t(p.x) * 4, data + size_t(y) * size_t(stride),
                  size_t(w) * 4);
  }
  cairo_surface_mark_dirty(whole.get());
  return whole;
}

}  // namespace plum::render
