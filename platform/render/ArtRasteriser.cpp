#include "ArtRasteriser.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "ColorFilter.h"
#include "LeafOpacity.h"

namespace plum::render {

void fitRasterScale(double unitsX, double unitsY, double& scaleX, double& scaleY) {
  double w = unitsX * scaleX, h = unitsY * scaleY;
  double k = 1;
  if (w > kMaxRasterSide) k = std::min(k, kMaxRasterSide / w);
  if (h > kMaxRasterSide) k = std::min(k, kMaxRasterSide / h);
  if (w * h * k * k > kMaxRasterPixels) k = std::min(k, std::sqrt(kMaxRasterPixels / (w * h)));
  scaleX *= k;
  scaleY *= k;
}

ArtRasteriser::ArtRasteriser(std::filesystem::path artDir, size_t parsedSourceBytes)
    : artDir_(std::move(artDir)), parsedBudget_(parsedSourceBytes) {}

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
    std::string_view text(bytes, length);
    // Whether it sets text is read from the file itself; the parsed handle does not tell.
    d.setsText = text.find("<text") != std::string_view::npos;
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
  SurfaceRef surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hgt));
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
    SurfaceRef flat(cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, std::max(1, int(std::ceil(art.bounds.width * evenX - 1e-6))),
        std::max(1, int(std::ceil(art.bounds.height * evenY - 1e-6)))));
    cairo_t* fc = cairo_create(flat.get());
    cairo_scale(fc, evenX, evenY);
    drawInto(art, h, fc);
    cairo_destroy(fc);
    cairo_surface_flush(flat.get());
    cairo_scale(cr, scaleX / evenX, scaleY / evenY);
    cairo_set_source_surface(cr, flat.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
  } else {
    cairo_scale(cr, scaleX, scaleY);
    drawInto(art, h, cr);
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
