// The renderer's rasters: each drawing, text and picture made once per scale step (and filter
// chain) and found again in the cache; the margins' softened drawings; packed rasters opened.

#include <algorithm>
#include <cmath>

#include "ArtRasteriser.h"
#include "ColorFilter.h"
#include "RasterCache.h"
#include "RasterMemory.h"
#include "RasterPieces.h"
#include "Renderer.h"
#include "TextRasteriser.h"

namespace plum {

using render::FilterChain;
using render::Raster;
using render::RasterKey;

RasterKey Renderer::artKey(const Art& art, double scaleX, double scaleY, const FilterChain& chain) {
  return {RasterKey::Source::Art, &art, scaleX, scaleY, chain.hash(), {}};
}

bool Renderer::atWholePixels(const Raster& r, const Transform& t) {
  return std::fabs(std::fabs(t.sx / r.scaleX) - 1) < kUnitScaleSlack &&
         std::fabs(std::fabs(t.sy / r.scaleY) - 1) < kUnitScaleSlack;
}

const Raster* Renderer::openPacked(const RasterKey& key, const FilterChain& chain) {
  const Raster* hit = cache_->find(key, chain, use_);
  if (!hit || !hit->packed) return hit;
  // Opened in its entry's place, in the memory of rasters the budget lets go for it.
  const size_t openBytes = size_t(4) * size_t(hit->width) * size_t(hit->height);
  cache_->makeRoom(openBytes > hit->bytes ? openBytes - hit->bytes : 0);
  Raster open = *hit;
  render::unpack(open);
  if (open.packed) return hit;  // no memory for it now: put together for each paint
  if (keepCompact_) render::keepInPieces(open);
  return cache_->keepOtherwise(key, std::move(open));
}

const Raster* Renderer::artRaster(const Art& art, double scaleX, double scaleY,
                                  const FilterChain& chain) {
  if (!(scaleX > 0) || !(scaleY > 0)) return nullptr;
  RasterKey key = artKey(art, scaleX, scaleY, chain);
  if (const Raster* hit = cache_->find(key, chain, use_)) {
    ++stats_.cacheHits;
    return hit;
  }
  if (chain.empty()) {
    if (!rasters_.take()) return nullptr;
    ++stats_.drawingsRasterised;
    Raster made = arts_->rasterise(art, scaleX, scaleY);
    // Large, it is kept packed when its runs are few, else without its clear tiles.
    if (keepCompact_) render::pack(made);
    if (keepCompact_) render::keepInPieces(made);
    stats_.drawingsParsed = arts_->parses();
    return cache_->insert(std::move(key), chain, std::move(made), {}, use_);
  }
  const Raster* base = artRaster(art, scaleX, scaleY, FilterChain{});
  if (!base) return nullptr;
  Raster filtered = *base;  // shares the pixels until the filter replaces them
  if (!base->drawsNothing()) {
    filtered.pieces.reset();
    filtered.packed.reset();
    const render::SurfaceRef source = render::wholeSurface(*base);
    filtered.surface = source ? render::opaqueAsRgb24(render::filterSurface(source.get(), chain)) : render::SurfaceRef();
    if (filtered.surface) {
      filtered.bytes = size_t(cairo_image_surface_get_stride(filtered.surface.get())) * size_t(filtered.height);
      if (keepCompact_) render::pack(filtered);
      if (keepCompact_) render::keepInPieces(filtered);
    }
    ++stats_.rastersFiltered;
  }
  return cache_->insert(std::move(key), chain, std::move(filtered), {}, use_);
}

const Raster* Renderer::softRaster(const Art& art, double scaleX, double scaleY, double soft,
                                   const FilterChain& chain, const Transform& t, const PixelRect& area) {
  if (!(scaleX > 0) || !(scaleY > 0) || !(soft > 0)) return nullptr;
  const Raster* small = artRaster(art, scaleX * soft, scaleY * soft, chain);
  if (small && small->packed) small = openPacked(artKey(art, scaleX * soft, scaleY * soft, chain), chain);
  if (!small || small->drawsNothing()) return small;
  // The stretched raster at (scaleX, scaleY), kept only over `area` (a margin): its pixels there
  // are found by where it lands at whole pixels, as composite() puts it.
  Raster made;
  made.originX = small->originX;
  made.originY = small->originY;
  made.scaleX = scaleX;
  made.scaleY = scaleY;
  const double kx = scaleX / small->scaleX, ky = scaleY / small->scaleY;
  made.width = std::max(1, int(std::ceil(small->width * kx)));
  made.height = std::max(1, int(std::ceil(small->height * ky)));
  const int dx = int(std::round(t.tx + t.sx * made.originX)), dy = int(std::round(t.ty + t.sy * made.originY));
  const PixelRect part = intersect(PixelRect{area.x - dx, area.y - dy, area.width, area.height},
                                   PixelRect{0, 0, made.width, made.height});
  if (part.empty() || t.sx < 0 || t.sy < 0) return artRaster(art, scaleX * soft, scaleY * soft, chain);
  RasterKey key = artKey(art, scaleX, scaleY, chain);
  key.detail = "soft " + std::to_string(part.x) + " " + std::to_string(part.y) + " " + std::to_string(part.width) +
               " " + std::to_string(part.height);
  if (const Raster* hit = cache_->find(key, chain, use_)) {
    ++stats_.cacheHits;
    return hit;
  }
  const render::SurfaceRef source = render::wholeSurface(*small);
  render::SurfaceRef piece = source ? render::newRasterSurface(CAIRO_FORMAT_ARGB32, part.width, part.height)
                                    : render::SurfaceRef();
  if (!piece) return nullptr;
  // Stretched once, bilinear, its edge pixels reaching on; then each frame copies it at whole pixels.
  cairo_t* cr = cairo_create(piece.get());
  cairo_translate(cr, -part.x, -part.y);
  cairo_scale(cr, kx, ky);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(source.get());
  cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, p);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_destroy(cr);
  cairo_surface_flush(piece.get());
  made.bytes = size_t(cairo_image_surface_get_stride(piece.get())) * size_t(part.height);
  made.pieces = std::make_shared<const std::vector<render::RasterPiece>>(
      std::vector<render::RasterPiece>{{std::move(piece), part.x, part.y}});
  return cache_->insert(std::move(key), chain, std::move(made), {}, use_);
}

const Raster* Renderer::textRaster(const std::string& text, const TextStyle& style, double scaleX,
                                   double scaleY, const FilterChain& chain) {
  if (!(scaleX > 0) || !(scaleY > 0)) return nullptr;
  RasterKey key{RasterKey::Source::Text, nullptr, scaleX, scaleY, chain.hash(),
                textKey(text, style)};
  if (const Raster* hit = cache_->find(key, chain, use_)) {
    ++stats_.cacheHits;
    return hit;
  }
  if (chain.empty()) {
    if (!rasters_.take()) return nullptr;
    ++stats_.textsRasterised;
    return cache_->insert(std::move(key), chain, texts_->rasterise(text, style, scaleX, scaleY), {}, use_);
  }
  const Raster* base = textRaster(text, style, scaleX, scaleY, FilterChain{});
  if (!base) return nullptr;
  Raster filtered = *base;
  if (filtered.surface) {
    filtered.surface = render::filterSurface(filtered.surface.get(), chain);
    ++stats_.rastersFiltered;
  }
  return cache_->insert(std::move(key), chain, std::move(filtered), {}, use_);
}

const Raster* Renderer::pictureRaster(const std::shared_ptr<const Bitmap>& picture,
                                      const FilterChain& chain) {
  const Bitmap& b = *picture;
  if (!drawablePicture(b)) return nullptr;
  // The entry holds the picture, so its address cannot be taken by another one while cached.
  RasterKey key{RasterKey::Source::Bitmap, &b, 1, 1, chain.hash(), {}};
  if (const Raster* hit = cache_->find(key, chain, use_)) {
    ++stats_.cacheHits;
    return hit;
  }
  Raster r;
  r.width = b.width;
  r.height = b.height;
  r.bytes = size_t(b.width) * size_t(b.height) * 4;
  if (chain.empty()) {
    // The surface borrows the picture's own pixels: nothing is copied.
    r.surface = render::SurfaceRef(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(b.pixels.data())),
        CAIRO_FORMAT_ARGB32, b.width, b.height, b.width * 4));
    ++stats_.picturesWrapped;
  } else {
    const Raster* base = pictureRaster(picture, FilterChain{});
    if (!base || !base->surface) return nullptr;
    r.surface = render::filterSurface(base->surface.get(), chain);
    ++stats_.rastersFiltered;
  }
  return cache_->insert(std::move(key), chain, std::move(r), picture, use_);
}

}  // namespace plum
