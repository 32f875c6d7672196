/*
 * Draws clip trees onto page canvases through the pw_ calls and keeps the rasters in a cache. A
 * frame or a picture is walked into list_, whose entries are then played in order; each piece of
 * content finds its raster by key or makes it, then is composited. prepareNext sends queued work
 * down the same raster functions with painting off and a budget of one raster, so a later frame
 * finds the same keys. loadsLeft_ carries word of a drawing still loading from artRaster up to the
 * caller. WebPainter, at the end, retries its pictures until they are whole.
 */
#include "WebRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Browser.h"
#include "platform/core/PaintList.h"
#include "platform/core/RasterScale.h"
#include "platform/core/StageFit.h"
#include "platform/core/Stage.h"

namespace plum::web {

namespace {

// The bytes of a filter's band of rows read into the program at once.
constexpr size_t kFilterBandBytes = size_t(256) << 10;

// The free text goes last, so a "|" inside it cannot be taken for a field of the head. The filters
// enter only as a hash, which is why find and insert are handed the chain as well.
std::string keyOf(char kind, const void* object, double sx, double sy, uint64_t filters, const std::string& detail) {
  char head[96];
  std::snprintf(head, sizeof head, "%c%p|%.9g|%.9g|%llx|", kind, object, sx, sy,
                static_cast<unsigned long long>(filters));
  return head + detail;
}

// How the page names a drawing: its file, and for a recoloured one its swaps after a "#"
// ("figure/head/head_calm.svg#F2C9A0:8D5A3C,E0AE82:6E4027"), which the page applies to the
// file's text before the browser draws it.
std::string pageSource(const Art& art) {
  if (!art.recolour) return art.src;
  std::string source = art.src + "#";
  // The longest swap is a comma, six digits, a colon and six digits: 14 characters and the
  // terminator. Masking off the top byte keeps each colour to six digits.
  char swap[16];
  for (size_t i = 0; i < art.recolour->swaps.size(); ++i) {
    const auto& s = art.recolour->swaps[i];
    std::snprintf(swap, sizeof swap, "%s%06X:%06X", i ? "," : "", s.from & 0xFFFFFFu, s.to & 0xFFFFFFu);
    source += swap;
  }
  return source;
}

// 0 becomes 1 and 5000 becomes 1000; NaN and the infinities become 24, since clamp would let NaN
// through.
double safeTextSize(double size) { return std::isfinite(size) ? std::clamp(size, 1.0, 1000.0) : 24; }
// Zero, negative, NaN and infinite widths all come out as 0.
double safeWidth(double width) { return width > 0 && std::isfinite(width) ? std::min(width, 1e6) : 0; }

}  // namespace

void PageRasters::release(Raster& r) {
  pw_release(r.canvas);
  r.canvas = 0;
}

// A canvas with bands still to come belongs to no cache entry, so it is released here.
WebRenderer::~WebRenderer() { pw_release(band_.canvas); }

void WebRenderer::setCacheBudget(size_t bytes) {
  cache_.setBudget(bytes);
  stats_.evicted = cache_.evicted();
}

const Raster* WebRenderer::find(const std::string& key, const FilterChain& chain) {
  const Raster* hit = cache_.find(key, chain, use());
  if (hit) ++stats_.cacheHits;
  return hit;
}

const Raster* WebRenderer::insert(std::string key, const FilterChain& chain, Raster r,
                                  std::shared_ptr<const void> keepAlive) {
  const Raster* stored = cache_.insert(std::move(key), chain, r, std::move(keepAlive), use());
  stats_.evicted = cache_.evicted();
  return stored;
}

// The orphans are dropped even when the mapping is unusable and nothing is walked.
void WebRenderer::drawTree(const Clip& root, Frame& f) {
  if (isFinite(f.stageToDevice) && f.stageToDevice.sx != 0 && f.stageToDevice.sy != 0)
    walkAndPlay(f, root, f.stageToDevice, 1, false);
  cache_.dropOrphans();
}

void WebRenderer::renderFrame(const Clip& root, int width, int height) {
  width = std::clamp(width, 1, kMaxTargetSide);
  height = std::clamp(height, 1, kMaxTargetSide);
  pw_frame_begin(width, height);
  const StageFit fit = fitStage(width, height, root.localTransform());
  // Kept for prepareNext, which works out its raster scales from the last frame's fit and size.
  lastFit_ = fit.stageToDevice;
  lastWidth_ = width;
  lastHeight_ = height;
  // Comes before the drawing, so that the rasters looked up below count toward this frame.
  cache_.nextFrame();
  loadsLeft_ = false;
  drawFitted(root, fit, width, height);
  lastFrameWhole_ = !loadsLeft_;
  loadsLeft_ = false;
}

void WebRenderer::drawFitted(const Clip& root, const StageFit& fit, int width, int height) {
  if (!fit.hasMargins()) {
    Frame f;
    f.stageToDevice = fit.stageToDevice;
    f.cull = {0, 0, double(width), double(height)};
    drawTree(root, f);
    return;
  }
  // The margins: the screen's backdrop covering the whole page over the page's white, then what
  // covers the whole stage above it, softened (StageFit.h), drawn margin by margin (a
  // rectangle's clip costs the browser only the pixels within it).
  if (isFinite(fit.coverToDevice)) {
    const std::vector<MarginDrawing> drawings = marginDrawings(root);
    for (const Rect& m : fit.margins()) {
      if (m.empty() || drawings.empty()) continue;
      pw_clip_begin(m.x, m.y, m.width, m.height);
      for (const MarginDrawing& d : drawings) {
        Frame f;
        f.stageToDevice = fit.coverToDevice;
        // Only the raster shrinks, not the drawing: with a softness of 0.5, a drawing shown at
        // scale 2 is rasterised at 1, and composite stretches it by 2 / 1. Text and pictures
        // ignore this value.
        f.soft = kMarginSoftness;
        f.cull = m;
        walkAndPlay(f, *d.clip, fit.coverToDevice * d.parentToRoot, d.alpha, false);
      }
      pw_clip_end();
    }
  }
  // The stage, nothing of it outside its own picture.
  const Rect& a = fit.area;
  pw_clip_begin(a.x, a.y, a.width, a.height);
  Frame f;
  f.stageToDevice = fit.stageToDevice;
  f.cull = a;
  // The margins above call walkAndPlay directly, so the orphans are dropped once a frame, here,
  // after both parts are drawn.
  drawTree(root, f);
  pw_clip_end();
}

Bitmap WebRenderer::renderToBitmap(const Clip& root, int width, int height, Transform stageToDevice,
                                   uint32_t background, bool* whole) {
  if (whole) *whole = true;
  // A size out of range gives an empty picture with whole left true, so pump delivers it at once
  // and does not wait for loads.
  if (width < 1 || height < 1 || width > kMaxTargetSide || height > kMaxTargetSide) return {};
  Bitmap picture(width, height, background);
  pw_bitmap_begin(width, height, background);
  Frame f;
  f.stageToDevice = stageToDevice;
  f.cull = {0, 0, double(width), double(height)};
  loadsLeft_ = false;
  drawTree(root, f);
  if (whole) *whole = !loadsLeft_;
  loadsLeft_ = false;
  pw_bitmap_end(picture.pixels.data());
  return picture;
}

// Size and width pass through the same limits as in textRaster, so the count is for the text as it
// is drawn.
int WebRenderer::textLines(const std::string& text, const TextStyle& style) const {
  return pw_text_lines(text.c_str(), safeTextSize(style.size), style.bold ? 1 : 0, safeWidth(style.width),
                       style.shrink ? 1 : 0);
}

// Hidden clips are visited too. The name is the one artRaster asks for, so a recoloured drawing is
// loaded with its swaps.
void WebRenderer::prefetch(const Clip& clip) {
  if (const Art* art = clip.art()) pw_art_prefetch(pageSource(*art).c_str());
  for (auto& child : clip.children()) prefetch(*child);
}

void WebRenderer::prepareLater(std::weak_ptr<const Clip> clip) {
  Queued q;
  q.clip = std::move(clip);
  queued_.push_back(std::move(q));
}

// A mirrored drawing shares the raster of the plain one: -2 is queued as 2, and the sign comes
// back in composite. Only the address of the art is kept, so it must outlive the queue entry.
void WebRenderer::prepareLater(const Art& art, double stageScaleX, double stageScaleY) {
  Queued q;
  q.art = &art;
  q.scaleX = std::fabs(stageScaleX);
  q.scaleY = std::fabs(stageScaleY);
  queued_.push_back(std::move(q));
}

// The placement is stored unscaled and joined to the page's fit in prepare, so a page resized
// meanwhile still gets the right raster.
void WebRenderer::prepareBackdropLater(const Art& art, const Transform& toRoot) {
  Queued q;
  q.art = &art;
  q.backdrop = true;
  q.toRoot = toRoot;
  queued_.push_back(std::move(q));
}

void WebRenderer::preparePictureLater(std::weak_ptr<const Clip> clip, Transform toDevice, int width, int height) {
  std::erase_if(queued_, [](const Queued& q) { return q.pictureToDevice.has_value(); });
  Queued q;
  q.clip = std::move(clip);
  q.pictureToDevice = toDevice;
  q.pictureWidth = width;
  q.pictureHeight = height;
  queued_.push_back(std::move(q));
}

// Backdrops have art set as well, so they go along with the plain drawings; clips and pictures
// stay.
void WebRenderer::dropQueuedDrawings() {
  std::erase_if(queued_, [](const Queued& q) { return q.art != nullptr; });
}

bool WebRenderer::prepareNext() {
  if (lastWidth_ < 1 || lastHeight_ < 1) return false;
  // The count is taken before the loop, so entries put back at the end are not tried twice in one
  // call.
  for (size_t tries = queued_.size(); tries > 0 && !queued_.empty(); --tries) {
    Queued q = std::move(queued_.front());
    queued_.pop_front();
    if (!q.art && q.clip.expired()) continue;
    size_t before = stats_.prepared;
    preparing_ = true;
    rasters_.limitTo(1);
    loadsLeft_ = false;
    prepare(q);
    preparing_ = false;
    // Read before unlimited() lifts the limit. A band uses up the budget without counting as
    // prepared, so the counter alone would miss it.
    bool worked = rasters_.left == 0;  // the slice made its raster, or a band of one
    rasters_.unlimited();
    // Refused means the budget ran out with more to make. An unfiltered clip needing three rasters
    // makes one and returns to the front, finds it cached and makes the second, then makes the
    // third and leaves the queue.
    if (rasters_.refused)
      queued_.push_front(std::move(q));
    else if (loadsLeft_)
      queued_.push_back(std::move(q));
    if (worked || stats_.prepared != before) return true;
  }
  return false;
}

void WebRenderer::prepare(const Queued& q) {
  Frame f;
  f.paint = false;
  f.stageToDevice = lastFit_;
  f.cull = {0, 0, double(lastWidth_), double(lastHeight_)};
  if (q.art && q.backdrop) {
    // As the margins draw it: the root's units covering the page.
    const StageFit fit = fitStage(lastWidth_, lastHeight_);
    if (!fit.hasMargins()) return;
    f.stageToDevice = fit.coverToDevice;
    const Transform t = fit.coverToDevice * q.toRoot;
    if (!isFinite(t) || t.sx == 0 || t.sy == 0) return;
    // Scale and softness must be combined exactly as playContent does it; otherwise the key
    // differs and the margins make their own raster again.
    Point scale = rasterScales(fit.coverToDevice, t);
    artRaster(*q.art, scale.x * kMarginSoftness, scale.y * kMarginSoftness, FilterChain{});
    return;
  }
  if (q.art) {
    // The scales drawing will ask for, worked out the way drawing works them out.
    Point scale = rasterScales(lastFit_, lastFit_ * Transform{q.scaleX, q.scaleY, 0, 0});
    artRaster(*q.art, scale.x, scale.y, FilterChain{});
    return;
  }
  auto clip = q.clip.lock();
  if (!clip) return;
  if (q.pictureToDevice) {
    // As renderToBitmap draws it: from the clip down, in the picture's own pixels.
    f.stageToDevice = *q.pictureToDevice;
    f.cull = {0, 0, double(q.pictureWidth), double(q.pictureHeight)};
    walkAndPlay(f, *clip, f.stageToDevice, 1, true);
    return;
  }
  Transform parentToDevice = lastFit_ * (clip->parent() ? clip->parent()->stageTransform() : Transform{});
  // Walked as a mask is: whether or not the clip itself is shown now, under its ancestors'
  // filters as drawing down from the root gathers them.
  walkAndPlay(f, *clip, parentToDevice, 1, true, ancestorFilters(*clip));
}

// Each raster is counted twice: under its kind, and by whether it was made ahead or while a frame
// or picture was being drawn.
void WebRenderer::made(size_t& kind) {
  ++kind;
  ++(preparing_ ? stats_.prepared : stats_.madeWhileDrawing);
}

// list_ is shared by every walk and the open groups point into its entries, so nothing called
// while playing may start another walk.
void WebRenderer::walkAndPlay(Frame& f, const Clip& c, const Transform& parentToDevice, double alpha, bool asMask,
                              const FilterChain& chain) {
  list_.clear();
  walkPaints(c, parentToDevice, alpha, PaintWalk{f.stageToDevice, f.cull}, list_, asMask, chain);
  std::vector<const PaintEntry*> open;  // the groups open now
  for (const PaintEntry& e : list_.entries) {
    switch (e.kind) {
      case PaintEntry::Kind::Art:
      case PaintEntry::Kind::Text:
      case PaintEntry::Kind::Picture:
        playContent(f, e);
        break;
      case PaintEntry::Kind::Group: {
        open.push_back(&e);
        if (!f.paint) break;
        // Drawn apart over the pixels the clip can cover, then mixed toward white or masked.
        double l = std::floor(e.box.x), top = std::floor(e.box.y);
        // Rounded outward to whole pixels: a box from 10.4 to 20.2 starts at 10 and is 11 wide. An
        // empty box still gets one pixel, so that each begin has its end.
        int w = int(std::ceil(e.box.right()) - l), h = int(std::ceil(e.box.bottom()) - top);
        pw_group_begin(l, top, std::max(w, 1), std::max(h, 1));
        break;
      }
      case PaintEntry::Kind::Mask:
        if (!f.paint) break;
        // A masked group is brightened before its mask starts, which is why GroupEnd brightens
        // only groups without a mask.
        if (!open.empty() && open.back()->brightness > 0) pw_group_brighten(open.back()->brightness);
        pw_mask_begin();
        break;
      case PaintEntry::Kind::GroupEnd: {
        if (open.empty()) break;
        const PaintEntry& g = *open.back();
        // Popped even when nothing is painted, so the nesting stays right; g refers to the list's
        // entry and outlives the pop.
        open.pop_back();
        if (!f.paint) break;
        if (g.masked)
          pw_mask_end();
        else if (g.brightness > 0)
          pw_group_brighten(g.brightness);
        pw_group_end();
        break;
      }
    }
  }
}

void WebRenderer::playContent(Frame& f, const PaintEntry& e) {
  const FilterChain& chain = list_.chainOf(e);
  const Point scale = e.scale;
  // Null means there is nothing to show yet or at all, and the entry is passed over. With paint
  // off, making the raster is the whole job.
  const Raster* r = makeContent(
      e, [&](const Art& art) { return artRaster(art, scale.x * f.soft, scale.y * f.soft, chain); },
      [&](const std::string& text, const TextStyle& style) { return textRaster(text, style, scale.x, scale.y, chain); },
      [&](const std::shared_ptr<const Bitmap>& picture) { return pictureRaster(picture, chain); });
  if (r && f.paint) composite(*r, e.toDevice, e.alpha);
}

// Places the raster by its own origin and scale. With tx 100, sx 2, originX -5 and scaleX 2, it
// lands at 90 with rx 1. A mirrored clip gives rx -1, which also counts as unit scale.
void WebRenderer::composite(const Raster& r, const Transform& t, double alpha) {
  if (r.canvas <= 0) return;
  double ox = t.tx + t.sx * r.originX, oy = t.ty + t.sy * r.originY;
  double rx = t.sx / r.scaleX, ry = t.sy / r.scaleY;
  bool unit = std::fabs(std::fabs(rx) - 1) < kUnitScaleSlack && std::fabs(std::fabs(ry) - 1) < kUnitScaleSlack;
  if (unit) ++stats_.fastPath;
  pw_composite(r.canvas, ox, oy, rx, ry, alpha, unit ? 1 : 0);
  ++stats_.composited;
}

const Raster* WebRenderer::filtered(const std::string& key, const Raster* base, const FilterChain& chain,
                                    std::shared_ptr<const void> keepAlive) {
  if (!base) return nullptr;
  // Copied because base points into the cache, and the insert below may evict entries. A base
  // without a canvas is stored under the filtered key as it is, at no cost to the budget.
  Raster r = *base;
  if (r.canvas > 0) {
    if (!rasters_.take()) return nullptr;
    r.canvas = pw_filter_copy(base->canvas);
    if (r.canvas > 0 && r.width > 0 && r.height > 0) {
      // A band of rows at a time, so that a large raster never grows the program's heap.
      int rows = std::max(1, int(kFilterBandBytes / (size_t(r.width) * 4)));
      std::vector<uint8_t> band(size_t(r.width) * 4 * size_t(std::min(rows, r.height)));
      for (int top = 0; top < r.height; top += rows) {
        int n = std::min(rows, r.height - top);
        pw_filter_read(r.canvas, top, r.width, n, band.data());
        filterStraightPixels(band.data(), size_t(r.width) * n, chain);
        pw_filter_write(r.canvas, top, r.width, n, band.data());
      }
    }
    made(stats_.rastersFiltered);
  }
  return insert(key, chain, r, std::move(keepAlive));
}

const Raster* WebRenderer::artRaster(const Art& art, double sx, double sy, const FilterChain& chain) {
  // Written as a negation so that NaN is refused too.
  if (!(sx > 0) || !(sy > 0) || art.bounds.empty()) return nullptr;
  std::string key = keyOf('A', &art, sx, sy, chain.hash(), {});
  if (const Raster* hit = find(key, chain)) return hit;
  // The plain raster is cached under its own key, so different filters share it. In a slice it
  // uses up the budget, and the filtered copy follows in the next one.
  if (!chain.empty()) return filtered(key, artRaster(art, sx, sy, FilterChain{}), chain);
  // A drawing still loading is asked for again next frame (or next slice); a slice starts
  // only a few loads at a time, a frame every one it needs.
  const std::string source = pageSource(art);
  int state = pw_art_state(source.c_str(), preparing_ ? kPrepareLoads : 0);
  if (state == 0) {
    loadsLeft_ = true;
    return nullptr;
  }
  // Taken only once the load is settled, so a drawing still on its way costs the slice nothing.
  if (!rasters_.take()) return nullptr;
  // The key already holds the scale asked for, so the same request hits again even if this call
  // changes sx and sy. The raster records the scale used, and composite makes up the difference.
  fitRasterScale(art.bounds.width, art.bounds.height, sx, sy);
  int canvas = -1;
  // Bands are only for work made ahead; a frame needs the drawing now and has it made in one go.
  if (state > 0 && preparing_ && std::ceil(art.bounds.width * sx) * std::ceil(art.bounds.height * sy) > kBandPixels) {
    canvas = artBand(key, art, sx, sy);
    if (canvas == 0) {
      rasters_.refused = true;  // more bands to go
      return nullptr;
    }
  } else if (state > 0) {
    canvas = pw_art(source.c_str(), art.bounds.width, art.bounds.height, sx, sy);
  }
  if (canvas == 0) return nullptr;
  made(stats_.drawingsRasterised);
  Raster r;
  // A negative state or a failed band leaves -1, stored as an empty raster, so the drawing is not
  // tried again while that entry lasts. A 0 from pw_art returned above and is not cached.
  r.canvas = std::max(canvas, 0);
  r.originX = art.bounds.x;
  r.originY = art.bounds.y;
  r.scaleX = sx;
  r.scaleY = sy;
  r.width = canvas > 0 ? int(std::ceil(art.bounds.width * sx)) : 0;
  r.height = canvas > 0 ? int(std::ceil(art.bounds.height * sy)) : 0;
  return insert(key, chain, r);
}

int WebRenderer::artBand(const std::string& key, const Art& art, double sx, double sy) {
  int width = int(std::ceil(art.bounds.width * sx)), height = int(std::ceil(art.bounds.height * sy));
  // Only one drawing is in bands at a time; starting another throws away the rows made so far.
  if (band_.key != key) {
    pw_release(band_.canvas);
    band_ = Band{key, pw_art_begin(width, height), 0};
  }
  // At width 1024 a band has 256 rows, so a height of 700 takes three slices: 0 to 256, 256 to
  // 512, 512 to 700. The first two return 0.
  int rows = std::max(1, int(kBandPixels / std::max(width, 1)));
  int top = band_.nextRow, bottom = std::min(height, top + rows);
  if (band_.canvas <= 0 ||
      !pw_art_band(band_.canvas, pageSource(art).c_str(), art.bounds.width, art.bounds.height, sx, sy, top, bottom)) {
    pw_release(band_.canvas);
    band_ = Band{};
    return -1;
  }
  ++stats_.bands;
  band_.nextRow = bottom;
  if (bottom < height) return 0;
  // The canvas passes to the caller, and band_ forgets it without releasing it.
  int canvas = band_.canvas;
  band_ = Band{};
  return canvas;
}

const Raster* WebRenderer::textRaster(const std::string& text, const TextStyle& style, double sx, double sy,
                                      const FilterChain& chain) {
  if (!(sx > 0) || !(sy > 0)) return nullptr;
  // Text has no object to point to, so its key is made of the words and the style: equal texts
  // share one raster.
  std::string key = keyOf('T', nullptr, sx, sy, chain.hash(), textKey(text, style));
  if (const Raster* hit = find(key, chain)) return hit;
  if (!chain.empty()) return filtered(key, textRaster(text, style, sx, sy, FilterChain{}), chain);
  if (!rasters_.take()) return nullptr;
  // Filled in by the page: the origin first, then the size in pixels.
  double info[4] = {0, 0, 0, 0};
  int canvas = pw_text(text.c_str(), safeTextSize(style.size), style.color, int(style.align), style.bold ? 1 : 0,
                       safeWidth(style.width), style.shrink ? 1 : 0, sx, sy, info);
  made(stats_.textsRasterised);
  Raster r;
  r.canvas = canvas;
  r.originX = info[0];
  r.originY = info[1];
  r.scaleX = sx;
  r.scaleY = sy;
  r.width = int(info[2]);
  r.height = int(info[3]);
  return insert(key, chain, r);
}

const Raster* WebRenderer::pictureRaster(const std::shared_ptr<const Bitmap>& picture, const FilterChain& chain) {
  const Bitmap& b = *picture;
  if (!drawablePicture(b)) return nullptr;
  // The bitmap's address is its identity, so the bitmap is handed to the cache along with the
  // raster: were it freed, another at the same address would match the old key. The scale is fixed
  // at 1, and composite does any scaling.
  std::string key = keyOf('B', &b, 1, 1, chain.hash(), {});
  if (const Raster* hit = find(key, chain)) return hit;
  if (!chain.empty()) return filtered(key, pictureRaster(picture, FilterChain{}), chain, picture);
  if (!rasters_.take()) return nullptr;
  Raster r;
  r.canvas = pw_picture(b.pixels.data(), b.width, b.height);
  r.width = b.width;
  r.height = b.height;
  made(stats_.picturesWrapped);
  return insert(key, chain, r, picture);
}

namespace {
// The clip's origin at the picture's top left, one unit a pixel.
Transform pictureMapping(const Clip& clip) { return Transform{1, 1, 0, 0} * inverse(clip.localTransform()); }
}  // namespace

Bitmap WebPainter::paintNow(const Clip& clip, int width, int height, uint32_t background, bool& whole) {
  return renderer_.renderToBitmap(clip, width, height, pictureMapping(clip), background, &whole);
}

// Does not wait: drawings still loading are simply absent from the result.
Bitmap WebPainter::paint(const Clip& clip, int width, int height, uint32_t background) {
  bool whole = true;
  return paintNow(clip, width, height, background, whole);
}

// Uses the mapping paintNow will use, so the rasters made ahead have the keys the picture looks
// up.
void WebPainter::prepareLater(const Clip& clip, int width, int height) {
  renderer_.preparePictureLater(clip.weak_from_this(), pictureMapping(clip), width, height);
}

// done must be callable, and may run before this returns. While an earlier picture waits, a new
// one only joins the line, which keeps the order.
void WebPainter::paintWhole(const Clip& clip, int width, int height, uint32_t background,
                            std::function<void(Bitmap)> done) {
  waiting_.push_back(Waiting{clip.weak_from_this(), width, height, background, std::move(done)});
  // Painted at once when nothing is missing and no earlier picture waits.
  if (waiting_.size() == 1) pump();
}

void WebPainter::pump() {
  while (!waiting_.empty()) {
    Waiting& w = waiting_.front();
    auto clip = w.clip.lock();
    // The picture is dropped without calling done.
    if (!clip) {
      waiting_.pop_front();
      continue;
    }
    bool whole = true;
    Bitmap picture = paintNow(*clip, w.width, w.height, w.background, whole);
    // Only the first in line is painted and counted, and those behind it wait. The 600th
    // incomplete painting is delivered as it is.
    if (!whole && ++w.waits < kMaxWaits) return;  // the loads are started; tried again next pump
    // Moved out first because w dies with the pop. Calling it after the pop lets it ask for
    // another picture while the queue is in order.
    auto done = std::move(w.done);
    waiting_.pop_front();
    done(std::move(picture));
  }
}

}  // namespace plum::web
