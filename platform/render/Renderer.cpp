#include "Renderer.h"

#include <algorithm>
#include <cmath>

#include "ArtRasteriser.h"
#include "ColorFilter.h"
#include "RasterCache.h"
#include "RasterMemory.h"
#include "RasterPieces.h"
#include "TextRasteriser.h"
#include "platform/core/PaintList.h"
#include "platform/core/Stage.h"

namespace plum {

using render::FilterChain;
using render::Raster;
using render::RasterKey;

struct Renderer::Frame {
  cairo_t* cr = nullptr;                    // null while preparing: rasters are made, not painted
  Transform stageToDevice;
  Rect cull;                                // the target's pixels; pictures outside are skipped
  std::vector<render::Paint>* paints = nullptr;  // where each paint is noted, while noting
  PixelRect clipNow;                        // the pixels a paint can reach now (a group's box)
  bool firstAsSource = false;               // the first paint replaces the pixels (an opaque backdrop)
  size_t painted = 0;                       // paints made so far
  double soft = 1;                          // rasters made at this fraction of their scale
};

namespace {
PixelRect pixelsOf(const Rect& r) {
  double l = std::floor(r.x), t = std::floor(r.y);
  return {int(l), int(t), int(std::ceil(r.right()) - l), int(std::ceil(r.bottom()) - t)};
}
}  // namespace

Renderer::Renderer(std::filesystem::path artDir, size_t cacheBytes)
    : arts_(std::make_unique<render::ArtRasteriser>(std::move(artDir))),
      texts_(std::make_unique<render::TextRasteriser>()),
      cache_(std::make_unique<render::RasterCache>(cacheBytes)) {}

Renderer::~Renderer() = default;

size_t Renderer::cachedBytes() const { return cache_->bytes(); }
size_t Renderer::cachedRasters() const { return cache_->size(); }
std::vector<Renderer::CachedRaster> Renderer::cacheContents() const {
  std::vector<CachedRaster> out;
  cache_->forEach([&](const RasterKey& k, const Raster& r, bool ahead) {
    std::string what = k.source == RasterKey::Source::Art    ? static_cast<const Art*>(k.object)->src
                       : k.source == RasterKey::Source::Text ? k.detail
                                                             : std::string("picture");
    out.push_back({std::move(what), k.scaleX, k.scaleY, r.width, r.height, r.bytes, ahead});
  });
  std::sort(out.begin(), out.end(), [](const CachedRaster& a, const CachedRaster& b) { return a.bytes > b.bytes; });
  return out;
}

size_t Renderer::cachedBytesAhead() const { return cache_->bytesAhead(); }
void Renderer::clearCache() { cache_->clear(); }
void Renderer::setCacheBudget(size_t bytes) { cache_->setBudget(bytes); }
int Renderer::textLines(const std::string& text, const TextStyle& style) const { return texts_->lineCount(text, style); }
const std::vector<std::string>& Renderer::problems() const { return arts_->problems(); }

void Renderer::render(const Clip& root, cairo_surface_t* target, Transform stageToDevice) {
  if (!target || cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) return;
  Frame f;
  f.cr = cairo_create(target);
  f.stageToDevice = stageToDevice;
  double x1, y1, x2, y2;
  cairo_clip_extents(f.cr, &x1, &y1, &x2, &y2);
  f.cull = {x1, y1, x2 - x1, y2 - y1};
  if (isFinite(stageToDevice) && stageToDevice.sx != 0 && stageToDevice.sy != 0) {
    PaintList list;
    walkPaints(root, stageToDevice, 1, PaintWalk{stageToDevice, f.cull}, list);
    play(f, list, 0);
  }
  cairo_destroy(f.cr);
  cairo_surface_flush(target);
  afterFrame();
  returnScratchMemory();
}

void Renderer::afterFrame() {
  cache_->nextFrame();
  cache_->dropOrphans();
  if (prepareWhileRendering_ && framesRendered_++ > 0) prepareNext();
}

void Renderer::returnScratchMemory() {
  render::releaseFreedRasters();
  const size_t made = stats_.drawingsRasterised + stats_.textsRasterised + stats_.rastersFiltered;
  const uint64_t dropped = cache_->dropped();
  if (trim_.due(made, dropped)) render::returnFreeHeap();
}

const std::vector<PixelRect>& Renderer::renderFrame(const Clip& root, cairo_surface_t* target,
                                                    Transform stageToDevice) {
  PixelRect all;
  if (target && cairo_surface_status(target) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
    all = {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
  return renderFrame(std::vector<Layer>{{&root, stageToDevice, stageToDevice, all, false}}, target);
}

bool Renderer::Layer::operator==(const Layer& o) const {
  auto same = [](const Transform& a, const Transform& b) {
    return a.sx == b.sx && a.sy == b.sy && a.tx == b.tx && a.ty == b.ty;
  };
  return root == o.root && same(parentToDevice, o.parentToDevice) && same(stageToDevice, o.stageToDevice) &&
         area == o.area && over == o.over && alpha == o.alpha && soft == o.soft;
}

namespace {

bool drawsThrough(const Transform& t) { return isFinite(t) && t.sx != 0 && t.sy != 0; }

PixelRect wholePixelsOf(const Rect& r) {
  // The fit's rectangles lie on whole pixels already; the clamp keeps any other within an int.
  auto at = [](double v) { return int(std::clamp(std::round(v), -1e9, 1e9)); };
  return {at(r.x), at(r.y), at(r.right()) - at(r.x), at(r.bottom()) - at(r.y)};
}

}  // namespace

std::vector<Renderer::Layer> Renderer::screenLayers(const Clip& root, const Clip* overlay, const StageFit& fit) {
  std::vector<Layer> layers;
  if (fit.hasMargins()) {
    const std::vector<MarginDrawing> drawings = marginDrawings(root);
    for (const Rect& margin : fit.margins()) {
      if (margin.empty()) continue;
      bool first = true;
      for (const MarginDrawing& d : drawings) {
        layers.push_back({d.clip, fit.coverToDevice * d.parentToRoot, fit.coverToDevice, wholePixelsOf(margin), !first,
                          d.alpha, kMarginSoftness});
        first = false;
      }
    }
  }
  layers.push_back({&root, fit.stageToDevice, fit.stageToDevice, wholePixelsOf(fit.area)});
  if (overlay) {
    const Transform stretched = exactFit(fit.width, fit.height);
    layers.push_back({overlay, stretched, stretched, {0, 0, fit.width, fit.height}, true});
  }
  return layers;
}

const std::vector<PixelRect>& Renderer::renderFrame(const std::vector<Layer>& given, cairo_surface_t* target) {
  damage_.clear();
  if (!target || cairo_surface_status(target) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
    return damage_;
  const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  const PixelRect all{0, 0, width, height};
  std::vector<Layer> layers;
  for (Layer l : given) {
    l.area = intersect(l.area, all);
    if (l.root && !l.area.empty()) layers.push_back(l);
  }
  auto drawable = [](const Layer& l) { return drawsThrough(l.parentToDevice) && drawsThrough(l.stageToDevice); };

  // Each layer is walked once into its list of paints. A first pass over the lists notes the
  // paints (making any raster that is missing), a second paints the damaged rectangles. Both
  // leave out what an opaque drawing over a layer's whole area hides (the title screen under the
  // intro): it is neither rasterised nor painted.
  std::vector<render::Paint> paints;
  if (lists_.size() < layers.size()) lists_.resize(layers.size());
  std::vector<size_t> starts(layers.size(), 0);  // each list's first paint, the cover's when it has one
  std::vector<size_t> firstPaint(layers.size() + 1, 0);
  for (size_t i = 0; i < layers.size(); ++i) {
    const Layer& l = layers[i];
    firstPaint[i] = paints.size();
    lists_[i].clear();
    if (!drawable(l)) continue;
    const Rect cull{double(l.area.x), double(l.area.y), double(l.area.width), double(l.area.height)};
    walkPaints(*l.root, l.parentToDevice, l.alpha, PaintWalk{l.stageToDevice, cull}, lists_[i]);
    // A softened layer looks for no cover: that would make its drawings' rasters unsoftened.
    if (l.soft >= 1) starts[i] = findCover(lists_[i], l.stageToDevice, l.area);
    Frame noting;
    noting.soft = l.soft;
    noting.stageToDevice = l.stageToDevice;
    noting.cull = cull;
    noting.clipNow = l.area;
    noting.paints = &paints;
    play(noting, lists_[i], starts[i]);
  }
  firstPaint[layers.size()] = paints.size();
  if (sent_.sameAs(target, width, height, layers))
    damage_ = render::damageBetween(sent_.paints, paints, all, kMaxDamageRects);
  else
    damage_.push_back(all);

  if (!damage_.empty()) {
    cairo_t* cr = cairo_create(target);
    bool cleared = false;
    PixelRect drawn;  // what the layers beneath the ones drawn over cover
    for (size_t i = 0; i < layers.size(); ++i) {
      const Layer& l = layers[i];
      if (!l.over) drawn = unite(drawn, l.area);
      Frame f;
      f.cr = cr;
      f.stageToDevice = l.stageToDevice;
      f.soft = l.soft;
      f.cull = {double(l.area.x), double(l.area.y), double(l.area.width), double(l.area.height)};
      f.clipNow = l.area;
      cairo_save(cr);
      if (l.area != all) {
        cairo_rectangle(cr, l.area.x, l.area.y, l.area.width, l.area.height);
        cairo_clip(cr);
      }
      for (const PixelRect& r : damage_) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
      cairo_clip(cr);
      const bool anyPaint = firstPaint[i] < firstPaint[i + 1];
      const render::Paint* first = anyPaint ? &paints[firstPaint[i]] : nullptr;
      f.firstAsSource = !l.over && first && first->raster != 0 && first->opaque && first->wholePixels &&
                        first->alpha >= 1 && intersect(first->pixels, l.area) == l.area;
      if (!l.over && !f.firstAsSource) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cleared = true;
      }
      if (drawable(l)) play(f, lists_[i], starts[i]);
      cairo_restore(cr);
    }
    // Pixels no layer beneath takes in (a target larger than the layers) are white.
    if (drawn != all) {
      cairo_save(cr);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_rectangle(cr, 0, 0, width, height);
      if (!drawn.empty()) cairo_rectangle(cr, drawn.x, drawn.y, drawn.width, drawn.height);
      cairo_clip(cr);
      for (const PixelRect& r : damage_) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      cairo_clip(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_restore(cr);
      cleared = true;
    }
    if (cleared) ++stats_.framesCleared;
    cairo_destroy(cr);
    cairo_surface_flush(target);
  }
  sent_ = {target, width, height, std::move(layers), std::move(paints)};
  afterFrame();
  return damage_;
}

Bitmap Renderer::renderToBitmap(const std::vector<Layer>& layers, int width, int height, uint32_t background) {
  if (width < 1 || height < 1 || width > kMaxTargetSide || height > kMaxTargetSide) return {};
  Bitmap picture(width, height, background);
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(picture.pixels.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
  const PixelRect all{0, 0, width, height};
  for (const Layer& l : layers) {
    const PixelRect area = intersect(l.area, all);
    if (!l.root || area.empty()) continue;
    cairo_t* cr = cairo_create(s);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    // A layer not drawn over what lies beneath lies over white, as in the window: the margins'
    // backdrop, drawn at less than full alpha, is washed with it.
    if (!l.over && l.alpha < 1) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
    }
    Frame f;
    f.cr = cr;
    f.stageToDevice = l.stageToDevice;
    f.soft = l.soft;
    f.cull = {double(area.x), double(area.y), double(area.width), double(area.height)};
    if (drawsThrough(l.parentToDevice) && drawsThrough(l.stageToDevice)) {
      PaintList list;
      walkPaints(*l.root, l.parentToDevice, l.alpha, PaintWalk{l.stageToDevice, f.cull}, list);
      play(f, list, 0);
    }
    cairo_destroy(cr);
  }
  cairo_surface_destroy(s);
  afterFrame();
  returnScratchMemory();
  return picture;
}

size_t Renderer::findCover(const PaintList& list, const Transform& stageToDevice, const PixelRect& area) {
  const Rect target{double(area.x), double(area.y), double(area.width), double(area.height)};
  // From the top down: a drawing at full alpha, in no group and under no filter, whose bounds take
  // in the whole target. Each candidate is seen (nothing opaque above it covers it), so making
  // its raster to learn whether it is opaque is never wasted.
  for (size_t i = list.entries.size(); i-- > 0;) {
    const PaintEntry& e = list.entries[i];
    if (e.kind != PaintEntry::Kind::Art || e.group >= 0 || e.chain != 0 || !(e.alpha >= 1)) continue;
    const Transform& t = e.toDevice;
    const Art& art = *e.clip->art();
    const Rect box = t.apply(art.bounds);
    if (box.x > target.x || box.y > target.y || box.right() < target.right() || box.bottom() < target.bottom())
      continue;
    const Point scale = rasterScales(stageToDevice, t);
    const Raster* r = artRaster(art, scale.x, scale.y, FilterChain{});
    if (!r || r->drawsNothing() || render::formatOf(*r) != CAIRO_FORMAT_RGB24) continue;
    // At whole pixels (as composite() places it) and over every pixel of the target.
    double ox = t.tx + t.sx * r->originX, oy = t.ty + t.sy * r->originY;
    double rx = t.sx / r->scaleX, ry = t.sy / r->scaleY;
    if (std::fabs(rx - 1) >= kUnitScaleSlack || std::fabs(ry - 1) >= kUnitScaleSlack) continue;
    double dx = std::round(ox), dy = std::round(oy);
    if (dx <= area.x && dy <= area.y && dx + r->width >= area.right() && dy + r->height >= area.bottom())
      return i;
  }
  return 0;
}

void Renderer::prepare(const Clip& clip, Transform stageToDevice, int width, int height) {
  if (width < 1 || height < 1 || !isFinite(stageToDevice) || stageToDevice.sx == 0 || stageToDevice.sy == 0) return;
  Frame f;
  f.stageToDevice = stageToDevice;
  f.cull = {0, 0, double(width), double(height)};
  Transform parentToDevice = stageToDevice * (clip.parent() ? clip.parent()->stageTransform() : Transform{});
  // Walked as a mask is walked: whether or not the clip itself is shown, under its ancestors'
  // filters as drawing down from the root would gather them.
  PaintList list;
  walkPaints(clip, parentToDevice, 1, PaintWalk{stageToDevice, f.cull}, list, true, ancestorFilters(clip));
  play(f, list, 0);
}

Bitmap Renderer::renderToBitmap(const Clip& root, int width, int height, Transform stageToDevice,
                                uint32_t background) {
  if (width < 1 || height < 1 || width > kMaxTargetSide || height > kMaxTargetSide) return {};
  Bitmap picture(width, height, background);
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(picture.pixels.data()), CAIRO_FORMAT_ARGB32, width, height,
      width * 4);
  render(root, s, stageToDevice);
  cairo_surface_destroy(s);
  return picture;
}

void Renderer::play(Frame& f, const PaintList& list, size_t from) {
  // The groups open now: the content of a masked one once its mask has begun, and the pixels a
  // paint could reach outside it.
  struct Open {
    const PaintEntry* group;
    cairo_pattern_t* content = nullptr;
    PixelRect outer;
  };
  std::vector<Open> open;
  for (size_t i = from; i < list.entries.size(); ++i) {
    const PaintEntry& e = list.entries[i];
    switch (e.kind) {
      case PaintEntry::Kind::Art:
      case PaintEntry::Kind::Text:
      case PaintEntry::Kind::Picture:
        playContent(f, list, e);
        break;
      case PaintEntry::Kind::Group:
        open.push_back({&e, nullptr, f.clipNow});
        if (!f.cr) {
          // Noting or preparing: the content and the mask need their rasters; the group's own
          // pass is a paint over its box, noted before what it holds.
          if (f.paints) {
            render::Paint group;
            group.pixels = intersect(pixelsOf(e.box), f.clipNow);
            group.alpha = e.alpha;
            group.brightness = e.brightness;
            group.matrix[0] = e.masked ? 1 : 0;
            f.paints->push_back(group);
            f.clipNow = group.pixels;
          }
        } else {
          // The group only needs the pixels the clip can cover, which keeps a photo flash or a
          // mask on a small item cheap.
          double l = std::floor(e.box.x), top = std::floor(e.box.y);
          cairo_save(f.cr);
          cairo_rectangle(f.cr, l, top, std::ceil(e.box.right()) - l, std::ceil(e.box.bottom()) - top);
          cairo_clip(f.cr);
          cairo_push_group(f.cr);
        }
        break;
      case PaintEntry::Kind::Mask:
        if (f.cr && !open.empty()) {
          open.back().content = endContent(f, *open.back().group);
          cairo_push_group_with_content(f.cr, CAIRO_CONTENT_ALPHA);
        }
        break;
      case PaintEntry::Kind::GroupEnd: {
        if (open.empty()) break;
        const Open o = open.back();
        open.pop_back();
        f.clipNow = o.outer;
        if (!f.cr) break;
        if (o.content) {
          cairo_pattern_t* coverage = cairo_pop_group(f.cr);
          cairo_set_source(f.cr, o.content);
          cairo_mask(f.cr, coverage);
          cairo_pattern_destroy(coverage);
          cairo_pattern_destroy(o.content);
        } else {
          cairo_pattern_t* content = endContent(f, *o.group);
          cairo_set_source(f.cr, content);
          cairo_paint(f.cr);
          cairo_pattern_destroy(content);
        }
        cairo_restore(f.cr);
        break;
      }
    }
  }
}

cairo_pattern_t* Renderer::endContent(Frame& f, const PaintEntry& group) {
  if (group.brightness > 0) {
    // ATOP keeps the group's alpha and mixes its colour toward white by `brightness`.
    cairo_set_operator(f.cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(f.cr, 1, 1, 1, group.brightness);
    cairo_paint(f.cr);
  }
  return cairo_pop_group(f.cr);
}

void Renderer::playContent(Frame& f, const PaintList& list, const PaintEntry& e) {
  const Transform& t = e.toDevice;
  const FilterChain& chain = list.chainOf(e);
  const Point scale = e.scale;
  const Raster* r = makeContent(
      e,
      [&](const Art& art) {
        const Raster* made = f.soft < 1 ? softRaster(art, scale.x, scale.y, f.soft, chain, t, f.clipNow)
                                        : artRaster(art, scale.x, scale.y, chain);
        // Packed, it is painted from its runs at whole pixels; at a scale it is opened for good.
        if (made && made->packed && !atWholePixels(*made, t))
          made = openPacked(artKey(art, scale.x, scale.y, chain), chain);
        return made;
      },
      [&](const std::string& text, const TextStyle& style) { return textRaster(text, style, scale.x, scale.y, chain); },
      [&](const std::shared_ptr<const Bitmap>& picture) { return pictureRaster(picture, chain); });
  if (r) composite(f, *r, t, e.alpha);
}

namespace {

// The raster pixels that a paint through `toRaster` (user space to raster pixels) reaches within
// the clip of `cr`: one rectangle per rectangle of the clip, inside the raster's width x height.
// `exact` when they are the clip itself (rectangles of whole pixels), not a box around it.
struct Repainted {
  std::vector<PixelRect> areas;
  bool exact = true;
};

Repainted repaintedOf(cairo_t* cr, const cairo_matrix_t& toRaster, int width, int height) {
  Repainted out;
  std::vector<Rect> clip;
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  if (list->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < list->num_rectangles; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      clip.push_back({r.x, r.y, r.width, r.height});
    }
  } else {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    clip.push_back({x1, y1, x2 - x1, y2 - y1});
    out.exact = false;
  }
  cairo_rectangle_list_destroy(list);
  const PixelRect raster{0, 0, width, height};
  for (const Rect& r : clip) {
    double x0 = r.x, y0 = r.y, x1 = r.right(), y1 = r.bottom();
    cairo_matrix_transform_point(&toRaster, &x0, &y0);
    cairo_matrix_transform_point(&toRaster, &x1, &y1);
    const Rect mapped{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    const PixelRect p = pixelsOf(mapped);
    out.exact = out.exact && p.x == mapped.x && p.y == mapped.y && p.width == mapped.width && p.height == mapped.height;
    if (const PixelRect in = intersect(p, raster); !in.empty()) out.areas.push_back(in);
  }
  return out;
}

// Paints packed `raster` through `toRaster` (user space to raster pixels, a whole-pixel move,
// neither way mirrored) straight onto the pixels of the surface `cr` draws on, within its clip:
// false, and nothing painted, when that surface or clip does not allow it (not an image, a clip
// that is not rectangles of whole pixels).
bool paintRunsOnto(cairo_t* cr, const render::Raster& raster, const cairo_matrix_t& toRaster, bool replace) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  // SOURCE onto a target with alpha sets it opaque; only a target like the raster is written as is.
  if (replace && format != CAIRO_FORMAT_RGB24) return false;
  // Raster pixel (u, v) lies on the target's pixel (u + toX, v + toY): user space is device
  // space, and a group's pixels lie at its device offset.
  double offsetX = 0, offsetY = 0;
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  const double toX = offsetX - toRaster.x0, toY = offsetY - toRaster.y0;
  if (toX != std::floor(toX) || toY != std::floor(toY) || std::fabs(toX) > 1e9 || std::fabs(toY) > 1e9) return false;
  const Repainted repainted = repaintedOf(cr, toRaster, raster.width, raster.height);
  if (!repainted.exact) return false;
  const PixelRect onTarget{int(-toX), int(-toY), cairo_image_surface_get_width(target),
                           cairo_image_surface_get_height(target)};  // in raster pixels
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  for (const PixelRect& area : repainted.areas) {
    const PixelRect a = intersect(area, onTarget);
    if (a.empty()) continue;
    render::paintRuns(raster, a, data, stride, format, int(toX), int(toY), replace);
    cairo_surface_mark_dirty_rectangle(target, a.x + int(toX), a.y + int(toY), a.width, a.height);
  }
  return true;
}

}  // namespace

void Renderer::composite(Frame& f, const Raster& raster, const Transform& t, double alpha) {
  if (raster.drawsNothing()) return;
  // Device position of the raster's top-left corner, and the scale left after the raster's own.
  double ox = t.tx + t.sx * raster.originX, oy = t.ty + t.sy * raster.originY;
  double rx = t.sx / raster.scaleX, ry = t.sy / raster.scaleY;
  const bool unit = atWholePixels(raster, t);
  if (f.paints) {
    render::Paint p;
    p.raster = raster.id;
    p.alpha = alpha;
    p.opaque = render::formatOf(raster) == CAIRO_FORMAT_RGB24;
    p.wholePixels = unit;
    Rect covered;
    if (unit) {
      double dx = std::round(ox), dy = std::round(oy);
      double w = raster.width * (rx > 0 ? 1 : -1), h = raster.height * (ry > 0 ? 1 : -1);
      covered = {std::min(dx, dx + w), std::min(dy, dy + h), std::fabs(w), std::fabs(h)};
      p.matrix[0] = rx > 0 ? 1 : -1, p.matrix[1] = ry > 0 ? 1 : -1, p.matrix[2] = dx, p.matrix[3] = dy;
    } else {
      double w = rx * raster.width, h = ry * raster.height;
      // Bilinear filtering reaches half a pixel past the raster's edge.
      covered = {std::min(ox, ox + w) - 1, std::min(oy, oy + h) - 1, std::fabs(w) + 2, std::fabs(h) + 2};
      p.matrix[0] = rx, p.matrix[1] = ry, p.matrix[2] = ox, p.matrix[3] = oy;
    }
    p.pixels = intersect(pixelsOf(covered), f.clipNow);
    f.paints->push_back(p);
  }
  if (!f.cr) return;
  // At whole pixels a raster in pieces is copied piece by piece, and a packed one laid on from its
  // runs (or written out band by band and copied); at a scale either is put together first.
  cairo_matrix_t userSpace;
  cairo_get_matrix(f.cr, &userSpace);
  const bool byPieces = raster.pieces && unit;
  const bool byBands = raster.packed && unit && userSpace.xx == 1 && userSpace.yy == 1 && userSpace.xy == 0 &&
                       userSpace.yx == 0 && userSpace.x0 == 0 && userSpace.y0 == 0;
  const render::SurfaceRef whole = byPieces || byBands ? render::SurfaceRef() : render::wholeSurface(raster);
  if (!byPieces && !byBands && !whole) return;
  cairo_matrix_t m;
  if (unit) {
    double sx = rx > 0 ? 1 : -1, sy = ry > 0 ? 1 : -1;
    double dx = std::round(ox), dy = std::round(oy);
    cairo_matrix_init(&m, sx, 0, 0, sy, -dx * sx, -dy * sy);
    ++stats_.fastPath;
  } else {
    cairo_matrix_init(&m, 1 / rx, 0, 0, 1 / ry, -ox / rx, -oy / ry);
  }
  // One paint of a surface that shows the raster's pixels from (x, y) on.
  auto paintFrom = [&](cairo_surface_t* surface, int x, int y) {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t at;
    cairo_matrix_init_translate(&at, -x, -y);
    cairo_matrix_multiply(&at, &m, &at);
    cairo_pattern_set_matrix(p, &at);
    // Set explicitly: cairo's default filter for scaled patterns is several times slower.
    cairo_pattern_set_filter(p, unit ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_set_source(f.cr, p);
    if (alpha < 1)
      cairo_paint_with_alpha(f.cr, alpha);
    else
      cairo_paint(f.cr);
    cairo_pattern_destroy(p);
  };
  if (byPieces) {
    for (const render::RasterPiece& piece : *raster.pieces) paintFrom(piece.surface.get(), piece.x, piece.y);
  } else if (byBands) {
    // An opaque backdrop first over the whole target replaces what lay there.
    const bool replace = f.firstAsSource && f.painted == 0;
    // At full alpha and neither way mirrored, the runs are laid straight onto the target's pixels.
    if (alpha >= 1 && rx > 0 && ry > 0 && paintRunsOnto(f.cr, raster, m, replace)) {
      ++f.painted;
      ++stats_.composited;
      return;
    }
    const bool clearAround = raster.packed->format == CAIRO_FORMAT_ARGB32 && !replace;
    cairo_matrix_t toUser = m;
    cairo_matrix_invert(&toUser);
    for (const PixelRect& area : repaintedOf(f.cr, m, raster.width, raster.height).areas) {
      const int rows = std::max(1, int(kBandBytes / (size_t(area.width) * 4)));
      for (int y = area.y; y < area.y + area.height; y += rows) {
        const int h = std::min(rows, area.y + area.height - y);
        // Clear pixels change nothing painted over: only the columns between the band's first
        // and last that are not clear are written out and painted.
        int x = area.x, w = area.width;
        if (clearAround) {
          int right = 0;
          render::inkColumns(raster, area.x, y, area.width, h, x, right);
          if (x == right) continue;
          w = right - x;
        }
        band_.resize(size_t(w) * size_t(h));
        auto* data = reinterpret_cast<unsigned char*>(band_.data());
        render::unpackRect(raster, x, y, w, h, data, w * 4);
        cairo_surface_t* s = cairo_image_surface_create_for_data(data, raster.packed->format, w, h, w * 4);
        cairo_surface_mark_dirty(s);
        // Only the band's own pixels: outside it the band shows nothing, which would clear them.
        cairo_save(f.cr);
        double x0 = x, y0 = y, x1 = x + w, y1 = y + h;
        cairo_matrix_transform_point(&toUser, &x0, &y0);
        cairo_matrix_transform_point(&toUser, &x1, &y1);
        cairo_rectangle(f.cr, std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
        cairo_clip(f.cr);
        if (replace) cairo_set_operator(f.cr, CAIRO_OPERATOR_SOURCE);
        paintFrom(s, x, y);
        cairo_restore(f.cr);
        cairo_surface_destroy(s);
      }
    }
  } else {
    // An opaque backdrop over the whole target replaces what lay there: no clear beneath it.
    bool replace = f.firstAsSource && f.painted == 0;
    if (replace) cairo_set_operator(f.cr, CAIRO_OPERATOR_SOURCE);
    paintFrom(whole.get(), 0, 0);
    if (replace) cairo_set_operator(f.cr, CAIRO_OPERATOR_OVER);
  }
  ++f.painted;
  ++stats_.composited;
}

}  // namespace plum
