#include "ArtRasteriser.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ColorFilter.h"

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

ArtRasteriser::ArtRasteriser(std::filesystem::path artDir) : artDir_(std::move(artDir)) {}

ArtRasteriser::~ArtRasteriser() {
  for (auto& [art, h] : handles_)
    if (h) g_object_unref(h);
}

void ArtRasteriser::report(const Art& art, const std::string& why) {
  if (!reported_.insert(&art).second) return;
  problems_.push_back(art.src + ": " + why);
  std::fprintf(stderr, "plum render: drawing %s: %s\n", art.src.c_str(), why.c_str());
}

RsvgHandle* ArtRasteriser::handle(const Art& art) {
  if (auto it = handles_.find(&art); it != handles_.end()) return it->second;
  GError* error = nullptr;
  std::string path = (artDir_ / art.src).string();
  RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &error);
  if (!h) {
    report(art, error ? error->message : "cannot be read");
    if (error) g_error_free(error);
  }
  handles_.emplace(&art, h);
  return h;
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
  cairo_scale(cr, scaleX, scaleY);
  // The viewport has the viewBox's own size, so the drawing maps one unit to one unit inside it
  // and the scale above stretches it, by different amounts across and down when the device does.
  RsvgRectangle viewport{0, 0, art.bounds.width, art.bounds.height};
  GError* error = nullptr;
  bool ok = rsvg_handle_render_document(h, cr, &viewport, &error);
  cairo_destroy(cr);
  if (!ok) {
    report(art, error ? error->message : "cannot be drawn");
    if (error) g_error_free(error);
  }
  cairo_surface_flush(surface.get());

  r.surface = opaqueAsRgb24(std::move(surface));
  r.scaleX = scaleX;
  r.scaleY = scaleY;
  r.width = w;
  r.height = hgt;
  r.bytes = size_t(cairo_image_surface_get_stride(r.surface.get())) * size_t(hgt);
  return r;
}

}  // namespace plum::render
