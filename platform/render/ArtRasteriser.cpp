#include "ArtRasteriser.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ColorFilter.h"
#include "LeafOpacity.h"
#include "RasterMemory.h"

namespace plum::render {

namespace {

// How far from a pixel, in the drawing's units, its filters reach: four standard deviations of
// its widest blur. 0 without filters; negative when it cannot be told (a primitive other than a
// blur, or a transform that may scale one). `text` ends with a NUL, as files are read.
double blurReachOf(std::string_view text) {
  if (text.find("<filter") == std::string_view::npos) return 0;
  if (text.find("transform") != std::string_view::npos) return -1;
  double sigma = 0;
  for (size_t at = text.find("<fe"); at != std::string_view::npos; at = text.find("<fe", at + 3)) {
    if (text.compare(at, 15, "<feGaussianBlur") != 0) return -1;
    size_t end = text.find('>', at), sd = text.find("stdDeviation=\"", at);
    if (sd == std::string_view::npos || sd > end) return -1;
    const char* p = text.data() + sd + 14;
    for (int n = 0; n < 2; ++n) {  // "4" or "4 2"
      char* after = nullptr;
      double v = std::strtod(p, &after);
      if (after == p) break;
      if (!std::isfinite(v) || v < 0) return -1;
      sigma = std::max(sigma, v);
      p = after;
    }
  }
  return sigma > 0 ? 4 * sigma : -1;
}

// The drawing's text with its root viewBox moved down by `top` and cut to `height` (units), and
// the viewBox's width; empty when it has none.
std::string withViewRows(std::string_view text, double top, double height, double& width) {
  size_t svg = text.find("<svg");
  size_t end = svg == std::string_view::npos ? svg : text.find('>', svg);
  size_t vb = svg == std::string_view::npos ? svg : text.find("viewBox=\"", svg);
  if (vb == std::string_view::npos || vb > end) return {};
  size_t from = vb + 9, to = text.find('"', from);
  std::string numbers(text.substr(from, to - from));
  for (char& c : numbers)
    if (c == ',') c = ' ';
  double x, y, w, h;
  if (std::sscanf(numbers.c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h) != 4) return {};
  width = w;
  char box[160];
  std::snprintf(box, sizeof box, "%.17g %.17g %.17g %.17g", x, y + top, w, height);
  return std::string(text.substr(0, from)) + box + std::string(text.substr(to));
}

}  // namespace

ArtRasteriser::ArtRasteriser(std::filesystem::path artDir, size_t parsedSourceBytes, size_t blurBandAboveBytes,
                             size_t maskBandAboveBytes, size_t evenBandAboveBytes)
    : artDir_(std::move(artDir)),
      parsedBudget_(parsedSourceBytes),
      blurBandAbove_(blurBandAboveBytes),
      maskBandAbove_(maskBandAboveBytes),
      evenBandAbove_(evenBandAboveBytes) {}

ArtRasteriser::~ArtRasteriser() {
  for (const Art* art : parsedOrder_) g_object_unref(drawings_.at(art).handle);
}

void ArtRasteriser::report(const Art& art, const std::string& why) {
  if (!reported_.insert(&art).second) return;
  problems_.push_back(art.src + ": " + why);
  std::fprintf(stderr, "plum render: drawing %s: %s\n", art.src.c_str(), why.c_str());
}

RsvgHandle* ArtRasteriser::handle(const Art& art) {
  Drawing& d = drawings_[&art];
  if (d.handle) {
    parsedOrder_.splice(parsedOrder_.begin(), parsedOrder_, d.use);
    return d.handle;
  }
  if (d.unreadable) return nullptr;
  GError* error = nullptr;
  std::string path = (artDir_ / art.src).string();
  RsvgHandle* h = nullptr;
  gchar* bytes = nullptr;
  gsize length = 0;
  if (g_file_get_contents(path.c_str(), &bytes, &length, &error)) {
    // A client's drawing is her colours swapped into the file's text before it is parsed.
    std::string own = art.recolour ? recoloured(std::string_view(bytes, length), *art.recolour) : std::string();
    std::string_view text = art.recolour ? std::string_view(own) : std::string_view(bytes, length);
    // Whether it sets text is read from the file itself; the parsed handle does not tell.
    d.setsText = text.find("<text") != std::string_view::npos;
    d.blurReach = blurReachOf(text);
    d.masked = text.find("<mask") != std::string_view::npos;
    d.sourceBytes = length;
    std::string folded = foldLeafOpacity(text);
    g_free(bytes);
    // Parsed with the file as its base, so that anything it refers to resolves as from the file.
    GInputStream* in = g_memory_input_stream_new_from_data(folded.data(), gssize(folded.size()), nullptr);
    GFile* base = g_file_new_for_path(path.c_str());
    h = rsvg_handle_new_from_stream_sync(in, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    g_object_unref(base);
    g_object_unref(in);
  }
  if (!h) {
    report(art, error ? error->message : "cannot be read");
    if (error) g_error_free(error);
    d.unreadable = true;
    return nullptr;
  }
  ++parses_;
  d.handle = h;
  parsedOrder_.push_front(&art);
  d.use = parsedOrder_.begin();
  parsedBytes_ += d.sourceBytes;
  letGoBeyondBudget();
  return h;
}

void ArtRasteriser::letGoBeyondBudget() {
  // The least recently used go first; the drawing in hand (the first) always stays.
  while (parsedBytes_ > parsedBudget_ && parsedOrder_.size() > 1) {
    Drawing& d = drawings_.at(parsedOrder_.back());
    g_object_unref(d.handle);
    d.handle = nullptr;
    parsedBytes_ -= d.sourceBytes;
    parsedOrder_.pop_back();
  }
}

// Draws a drawing with blurs or masks into `raster` a band of rows at a time, each band from the
// same drawing with its viewBox cut to the band and the blurs' reach above and below it, so that
// every pixel of the band sees what it sees in the whole drawing. False, with nothing drawn, when
// the drawing cannot be cut so.
bool ArtRasteriser::drawInBands(const Art& art, double reach, double scaleX, double scaleY, cairo_surface_t* raster) {
  constexpr int kBands = 4;
  const int w = cairo_image_surface_get_width(raster), hgt = cairo_image_surface_get_height(raster);
  const int margin = int(std::ceil(reach * scaleY)) + 2, rows = std::max(64, (hgt + kBands - 1) / kBands);
  if (hgt < 2 * rows) return false;
  std::string path = (artDir_ / art.src).string();
  gchar* bytes = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &bytes, &length, nullptr)) return false;
  std::string folded = art.recolour ? foldLeafOpacity(recoloured(std::string_view(bytes, length), *art.recolour))
                                     : foldLeafOpacity(std::string_view(bytes, length));
  g_free(bytes);
  GFile* base = g_file_new_for_path(path.c_str());
  cairo_surface_flush(raster);
  unsigned char* out = cairo_image_surface_get_data(raster);
  const int outStride = cairo_image_surface_get_stride(raster);
  bool ok = true;
  for (int first = 0; first < hgt && ok; first += rows) {
    const int last = std::min(hgt, first + rows), top = std::max(0, first - margin),
              bottom = std::min(hgt, last + margin);
    double width = 0;
    const double unitsHigh = (bottom - top) / scaleY;
    std::string cut = withViewRows(folded, top / scaleY, unitsHigh, width);
    RsvgHandle* h = nullptr;
    if (!cut.empty()) {
      GInputStream* in = g_memory_input_stream_new_from_data(cut.data(), gssize(cut.size()), nullptr);
      h = rsvg_handle_new_from_stream_sync(in, base, RSVG_HANDLE_FLAGS_NONE, nullptr, nullptr);
      g_object_unref(in);
    }
    SurfaceRef band(h ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, bottom - top) : nullptr);
    ok = h && cairo_surface_status(band.get()) == CAIRO_STATUS_SUCCESS;
    if (ok) {
      cairo_t* bc = cairo_create(band.get());
      cairo_scale(bc, scaleX, scaleY);
      RsvgRectangle viewport{0, 0, width, unitsHigh};
      ok = rsvg_handle_render_document(h, bc, &viewport, nullptr);
      cairo_destroy(bc);
      cairo_surface_flush(band.get());
      const unsigned char* in = cairo_image_surface_get_data(band.get());
      const int inStride = cairo_image_surface_get_stride(band.get());
      for (int y = first; ok && y < last; ++y)
        std::memcpy(out + size_t(y) * outStride, in + size_t(y - top) * inStride, size_t(w) * 4);
    }
    if (h) g_object_unref(h);
  }
  g_object_unref(base);
  if (!ok) {
    std::memset(out, 0, size_t(outStride) * size_t(hgt));  // drawn whole instead
    cairo_surface_mark_dirty(raster);
    return false;
  }
  cairo_surface_mark_dirty(raster);
  ++banded_;
  return true;
}

// Draws the drawing's viewBox into `cr`, whose matrix already maps units to pixels.
bool ArtRasteriser::drawInto(const Art& art, RsvgHandle* h, cairo_t* cr) {
  // The viewport has the viewBox's own size, so the drawing maps one unit to one unit inside it
  // and the matrix stretches it, by different amounts across and down when the device does.
  RsvgRectangle viewport{0, 0, art.bounds.width, art.bounds.height};
  GError* error = nullptr;
  bool ok = rsvg_handle_render_document(h, cr, &viewport, &error);
  if (!ok) {
    report(art, error ? error->message : "cannot be drawn");
    if (error) g_error_free(error);
  }
  return ok;
}

Raster ArtRasteriser::rasterise(const Art& art, double scaleX, double scaleY) {
  Raster r;
  r.originX = art.bounds.x;
  r.originY = art.bounds.y;
  if (art.bounds.empty() || !(scaleX > 0) || !(scaleY > 0) || !std::isfinite(scaleX * scaleY))
    return r;
  RsvgHandle* h = handle(art);
  if (!h) return r;

  fitRasterScale(art.bounds.width, art.bounds.height, scaleX, scaleY);
  int w = std::max(1, int(std::ceil(art.bounds.width * scaleX - 1e-6)));
  int hgt = std::max(1, int(std::ceil(art.bounds.height * scaleY - 1e-6)));
  SurfaceRef surface = newRasterSurface(CAIRO_FORMAT_ARGB32, w, hgt);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    report(art, "no memory for a raster");
    return r;
  }
  cairo_t* cr = cairo_create(surface.get());
  if (scaleX != scaleY && drawings_.at(&art).setsText) {
    // librsvg places anchored text (a centred label) with one axis's scale for both, so under an
    // uneven scale a label slides sideways out of its button. Such a drawing is drawn at one even
    // scale, the larger of the two, and that picture is stretched onto the raster.
    double even = std::max(scaleX, scaleY), evenX = even, evenY = even;
    fitRasterScale(art.bounds.width, art.bounds.height, evenX, evenY);
    const int flatW = std::max(1, int(std::ceil(art.bounds.width * evenX - 1e-6)));
    const int flatH = std::max(1, int(std::ceil(art.bounds.height * evenY - 1e-6)));
    const double kx = scaleX / evenX, ky = scaleY / evenY;
    // A large even picture is made and stretched a band of the raster's rows at a time, each band
    // from the even rows its pixels are filtered from and a few more, so it is never held whole.
    const bool banded = size_t(flatW) * size_t(flatH) * 4 > evenBandAbove_;
    const int rows = banded ? std::max(32, (hgt + 3) / 4) : hgt, margin = int(std::ceil(2 / ky)) + 2;
    for (int r0 = 0; r0 < hgt; r0 += rows) {
      const int r1 = std::min(hgt, r0 + rows);
      const int top = banded ? std::max(0, int(std::floor(r0 / ky)) - margin) : 0;
      const int bottom = banded ? std::min(flatH, int(std::ceil(r1 / ky)) + margin) : flatH;
      SurfaceRef flat(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, flatW, std::max(1, bottom - top)));
      cairo_t* fc = cairo_create(flat.get());
      cairo_translate(fc, 0, -top);
      cairo_scale(fc, evenX, evenY);
      drawInto(art, h, fc);
      cairo_destroy(fc);
      cairo_surface_flush(flat.get());
      cairo_save(cr);
      cairo_rectangle(cr, 0, r0, w, r1 - r0);
      cairo_clip(cr);
      cairo_scale(cr, kx, ky);
      cairo_set_source_surface(cr, flat.get(), 0, top);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    if (banded) ++banded_;
  } else {
    // A mask acts pixel by pixel: its bands need no reach beyond them.
    const Drawing& d = drawings_.at(&art);
    const size_t bytes = size_t(w) * size_t(hgt) * 4;
    const bool banded = ((d.blurReach > 0 && bytes > blurBandAbove_) ||
                         (d.blurReach == 0 && d.masked && bytes > maskBandAbove_)) &&
                        drawInBands(art, d.blurReach, scaleX, scaleY, surface.get());
    if (!banded) {
      cairo_scale(cr, scaleX, scaleY);
      drawInto(art, h, cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());

  r.scaleX = scaleX;
  r.scaleY = scaleY;
  r.width = w;
  r.height = hgt;
  // A drawing with no visible pixel (a hit zone) keeps no pixels and is never painted.
  if (fullyTransparent(surface.get())) return r;
  r.surface = opaqueAsRgb24(std::move(surface));
  r.bytes = size_t(cairo_image_surface_get_stride(r.surface.get())) * size_t(hgt);
  return r;
}

}  // namespace plum::render
