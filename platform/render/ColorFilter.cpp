/*
 * Reads and writes the 32-bit pixels of cairo image surfaces directly, alpha in the top byte and
 * colour premultiplied by it. One part runs a filter chain over a raster into a new surface. The
 * other scans alpha, stopping at the first pixel that fails its test, to tell a clear raster or an
 * opaque one from the rest; an opaque one is rewrapped without its alpha channel, sharing memory
 * with the surface it came from.
 */
#include "ColorFilter.h"

#include <algorithm>
#include <cmath>

#include "RasterMemory.h"

namespace plum::render {

SurfaceRef filterSurface(cairo_surface_t* source, const FilterChain& chain) {
  cairo_surface_flush(source);
  int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
  bool opaque = cairo_image_surface_get_format(source) == CAIRO_FORMAT_RGB24;
  SurfaceRef out = newRasterSurface(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS) return {};
  const unsigned char* src = cairo_image_surface_get_data(source);
  unsigned char* dst = cairo_image_surface_get_data(out.get());
  int srcStride = cairo_image_surface_get_stride(source);
  int dstStride = cairo_image_surface_get_stride(out.get());
  if (!src || !dst) return {};

  // Many neighbouring pixels share a colour (flat fills), so remember the last one.
  uint32_t lastIn = 0, lastOut = 0;
  // A pixel of 0 is a real value (clear), so lastIn alone cannot say that nothing is remembered
  // yet.
  bool haveLast = false;
  for (int y = 0; y < h; ++y) {
    auto* in = reinterpret_cast<const uint32_t*>(src + size_t(y) * srcStride);
    auto* o = reinterpret_cast<uint32_t*>(dst + size_t(y) * dstStride);
    for (int x = 0; x < w; ++x) {
      // The top byte of an RGB24 pixel is undefined, so it is set to full alpha before the
      // comparison and the arithmetic.
      uint32_t px = opaque ? (in[x] | 0xFF000000u) : in[x];
      if (haveLast && px == lastIn) {
        o[x] = lastOut;
        continue;
      }
      float a = float(px >> 24);
      float p[4] = {0, 0, 0, a};
      if (a > 0) {
        // The matrices get straight colour, so premultiplying is undone first: red 64 at alpha 128
        // becomes 64 * 255 / 128 = 127.5. At alpha 0 there is nothing to divide by, and colour
        // starts as 0.
        float un = 255.f / a;
        p[0] = std::min(255.f, float((px >> 16) & 0xFF) * un);
        p[1] = std::min(255.f, float((px >> 8) & 0xFF) * un);
        p[2] = std::min(255.f, float(px & 0xFF) * un);
      }
      for (auto& m : chain.matrices()) applyMatrix(m, p);
      // Premultiplies by the alpha the chain left, which may differ from the source's: 127.5 at
      // alpha 128 packs as 64 again.
      float k = p[3] / 255.f;
      auto channel = [&](float v) { return uint32_t(std::lround(v * k)); };
      uint32_t result = (uint32_t(std::lround(p[3])) << 24) | (channel(p[0]) << 16) |
                        (channel(p[1]) << 8) | channel(p[2]);
      o[x] = result;
      lastIn = px;
      lastOut = result;
      haveLast = true;
    }
  }
  cairo_surface_mark_dirty(out.get());
  return out;
}

namespace {
// True when `holds` is true of the alpha of every pixel of an ARGB32 image surface.
template <class Holds>
bool everyAlpha(cairo_surface_t* s, Holds holds) {
  if (!s || cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) return false;
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  if (!data) return false;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < w; ++x)
      if (!holds(row[x] >> 24)) return false;
  }
  return true;
}
}  // namespace

bool fullyTransparent(cairo_surface_t* s) {
  return everyAlpha(s, [](uint32_t alpha) { return alpha == 0; });
}

SurfaceRef opaqueAsRgb24(SurfaceRef surface) {
  cairo_surface_t* s = surface.get();
  if (!everyAlpha(s, [](uint32_t alpha) { return alpha == 0xFF; })) return surface;
  // Both formats keep a pixel in 32 bits with the same stride, so the RGB24 surface reads the
  // very pixels of the ARGB32 one, which it keeps alive: a backdrop is never held twice.
  cairo_surface_flush(s);
  SurfaceRef view(cairo_image_surface_create_for_data(
      cairo_image_surface_get_data(s), CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(s),
      cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s)));
  static cairo_user_data_key_t owner;
  if (cairo_surface_status(view.get()) != CAIRO_STATUS_SUCCESS) return surface;
  // The view only borrows the pixels, so it holds a reference to their surface, dropped by the
  // callback when the view is destroyed.
  cairo_surface_t* kept = cairo_surface_reference(s);
  if (cairo_surface_set_user_data(view.get(), &owner, kept,
                                  [](void* p) { cairo_surface_destroy(static_cast<cairo_surface_t*>(p)); }) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(kept);  // the view does not hold it
    return surface;
  }
  return view;
}

}  // namespace plum::render
