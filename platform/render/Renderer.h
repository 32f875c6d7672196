#pragma once
// Draws the display tree with cairo. Every drawing, text field and picture is turned into a raster
// once per scale and kept in a byte-bounded cache; a frame only composites cached rasters, so its
// cost is a few image copies rather than vector drawing.
//
// The tree is walked once per layer into a list of paints (platform/core/PaintList.h, the walk
// the page's renderer plays too); this renderer plays the list with cairo. What a frame shows,
// clip by clip (children bottom first, a clip's own content below them):
// - Invisible clips and clips that serve as a mask are left out with everything in them.
// - Position and scale compose down the tree; alpha multiplies down it (each picture is painted
//   once with the product, so overlapping children show through each other as they would alone).
// - `brightness` (0..1) mixes the clip's pixels toward white, keeping their alpha.
// - `filters` (colour matrices, in list order) act on every picture in the clip's subtree: the
//   filtered raster of each picture is made once and cached, so a standing colour costs nothing
//   per frame. Inner clips' filters apply before outer ones'.
// - A clip with a mask shows only where the mask clip draws, weighted by the alpha of the mask's
//   pixels. The mask is drawn where it stands on the stage even when it or its parent is hidden.
//
// Scales: a raster is made at the device scale times the clip's own scale rounded up to a step
// (quantiseScale), so that an animated scale reuses a few rasters. The small remaining scale is
// composited with bilinear filtering; a picture whose remaining scale is 1 is snapped to whole
// device pixels and copied without filtering.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AheadList.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Clip.h"
#include "platform/core/Geometry.h"
#include "platform/core/PaintList.h"
#include "platform/core/RasterBudget.h"
#include "platform/core/RasterScale.h"
#include "platform/core/ScreenDrawings.h"
#include "platform/core/StageFit.h"
#include "platform/render/AheadQueue.h"
#include "platform/render/Damage.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RasterMemory.h"

namespace plum {

namespace render {
class ArtRasteriser;
class TextRasteriser;
struct Raster;
}  // namespace render

/// Counts of the work the renderer has done since it was made, for tests and benchmarks.
struct RenderStats {
  size_t drawingsRasterised = 0;  // drawing rasters made from the vector files
  size_t drawingsParsed = 0;      // drawing files parsed, again after being let go included
  size_t textsRasterised = 0;     // text rasters set with pango
  size_t picturesWrapped = 0;     // pictures (Bitmaps) taken into the cache
  size_t rastersFiltered = 0;     // rasters passed through a filter chain
  size_t cacheHits = 0;           // pictures found ready in the cache
  size_t composited = 0;          // rasters painted onto a target
  size_t fastPath = 0;            // of those, copied at whole pixels without filtering
  size_t framesCleared = 0;       // renderFrame calls that cleared to white under the picture
};

inline constexpr size_t kDefaultRasterCacheBytes = size_t(192) << 20;


class Renderer {
 public:
  /// Drawings' `src` paths are read below `artDir`. The cache holds at most `cacheBytes` of
  /// pixels (one raster larger than that is still made and drawn, then dropped).
  explicit Renderer(std::filesystem::path artDir, size_t cacheBytes = kDefaultRasterCacheBytes);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Composites `root` (with its own position, scale, alpha and visibility, as the stage shows it)
  /// over what `target` already holds. `stageToDevice` maps stage units to target pixels, usually
  /// exactFit(width, height). To draw a clip in its own coordinates (a figure's picture), pass
  /// stageToDevice * inverse(clip.localTransform()).
  void render(const Clip& root, cairo_surface_t* target, Transform stageToDevice);

  /// At most this many damaged rectangles come from one renderFrame; more are joined.
  static constexpr size_t kMaxDamageRects = 8;

  /// Composes `root` into `target` as a window shows it, over white, recomposing only what changed
  /// since the last renderFrame into the same target: the target must still hold that frame.
  /// Where an opaque drawing at whole pixels covers the whole target (a screen's backdrop), it is
  /// copied in place of the white. The first call, and one with another target, size or mapping,
  /// or after forgetFrame(), recomposes everything. Returns the damaged rectangles in device
  /// pixels (at most kMaxDamageRects, within the target): the only pixels that may have changed,
  /// and so the only ones a window needs to send. Empty when nothing changed. Valid until the
  /// next call.
  const std::vector<PixelRect>& renderFrame(const Clip& root, cairo_surface_t* target, Transform stageToDevice);

  /// One layer of a frame: `root` drawn with its own placement inside `parentToDevice` (its
  /// parent's units to device pixels), its rasters made at the steps for `stageToDevice` (how the
  /// stage it belongs to lies on the device), and nothing of it outside `area`. A layer `over`
  /// what lies beneath is drawn over it; any other is drawn over white, or replaces the pixels
  /// with an opaque drawing over its whole area. `alpha` is what the root's ancestors give it;
  /// with `soft` below 1 its rasters are made at that fraction of their scale and stretched
  /// (bilinear, their edge pixels reaching on), as the margins draw.
  struct Layer {
    const Clip* root = nullptr;
    Transform parentToDevice;
    Transform stageToDevice;
    PixelRect area;
    bool over = false;
    double alpha = 1;
    double soft = 1;
    bool operator==(const Layer& o) const;  // the same root, placed the same
  };
  /// renderFrame above for a frame of layers, in order. A layer with no root, an empty area, or
  /// a mapping that is not finite or scales to nothing draws nothing (beneath it, white).
  const std::vector<PixelRect>& renderFrame(const std::vector<Layer>& layers, cairo_surface_t* target);
  /// The layers of a screen as the window shows it: the margins filled with what the margins
  /// show (marginDrawings of `root`: its backdrop and what covers the whole stage above it, each
  /// covering the whole screen, softened by kMarginSoftness), `root` fitted in the middle,
  /// and `overlay` (may be null) over the whole screen, stretched to it: it stands for what the
  /// device itself lays over the game (the ads), not for the game.
  static std::vector<Layer> screenLayers(const Clip& root, const Clip* overlay, const StageFit& fit);
  /// renderToBitmap for the layers of a frame (as renderFrame draws them, over `background`).
  Bitmap renderToBitmap(const std::vector<Layer>& layers, int width, int height, uint32_t background);
  /// The next renderFrame recomposes the whole target (its pixels were changed by someone else).
  void forgetFrame() { sent_.target = nullptr; }

  /// A width x height picture of `root` over `background` (premultiplied ARGB, 0xFFFFFFFF is
  /// white). Sizes outside 1..16384 give an empty Bitmap.
  Bitmap renderToBitmap(const Clip& root, int width, int height, Transform stageToDevice,
                        uint32_t background);

  /// Rasterises now whatever `clip` and its subtree would draw if the clip were shown, as on the
  /// stage: placed by its parent's stage transform mapped by `stageToDevice`, under its
  /// ancestors' filters, for a target of width x height pixels (what falls outside is skipped).
  /// The clip itself counts as visible; hidden clips inside it are skipped as drawing skips them.
  /// Nothing is painted. This is how art that will show soon (an overlay, the next screen) is
  /// made ready before the frame that first shows it.
  void prepare(const Clip& clip, Transform stageToDevice, int width, int height);
  /// Queues `clip` for prepare() at the stage's fit onto width x height (fitStage), to be done
  /// later, a slice at a
  /// time, with the clip as it is then; a clip gone by then is skipped.
  void prepareLater(std::weak_ptr<const Clip> clip, int width, int height);
  /// `drawings` is what the screens that may come next show (the library's walk,
  /// platform/core/ScreenDrawings.h): queued in place of any list still queued, to be rasterised
  /// later, a slice at a time, as drawing would make them for a target of width x height with
  /// the stage fitted to it (fitStage, the root placed by `rootToStage`), each item placed on the
  /// stage by `rootToStage * item.toRoot`, with no filter; items outside the stage's picture are
  /// skipped, and every drawing over the whole stage is made for the margins too (the list is
  /// an AheadList, platform/core/AheadList.h, by the window's rule). The cache keeps these rasters until they are drawn
  /// (RasterCache.h). With `newScreen` a screen has just begun: the cache keeps what it draws and
  /// drops what only the screens before it drew; without, the forecast of the same screen's next
  /// ones is renewed: what was made for the old one stays held until the new list has all been
  /// prepared, and then only what the new list holds (RasterCache::beginRenewal).
  void prepareLater(std::shared_ptr<const ScreenDrawings> drawings, Transform rootToStage, int width, int height,
                    bool newScreen = true);
  /// One slice of the queue: prepares the oldest queued clip that still exists (or list), making
  /// at most one new drawing or text raster; one with more left to make stays first in the queue.
  /// False when the queue had nothing.
  bool prepareNext();
  /// Clips and lists queued by prepareLater and not yet prepared.
  size_t preparesQueued() const { return queued_.size(); }
  /// Whether render() prepares one slice of the queue after each frame but the first (the
  /// default), so that queued work never delays the first frame. A loop that knows when it is
  /// idle turns this off and calls prepareNext() itself.
  void setPrepareWhileRendering(bool on) { prepareWhileRendering_ = on; }
  /// Whether large drawings' rasters are kept packed, or else without their clear tiles
  /// (RasterPieces.h; the default). The pixels drawn are the same either way.
  void setKeepCompact(bool on) { keepCompact_ = on; }
  /// Gives the system back, once rasters have been made or let go since the last call (and at
  /// every 120th call whatever), the mappings of rasters no new one took and the heap's free
  /// pages (see RasterMemory.h). render()
  /// and prepareNext() do it themselves; renderFrame() leaves it to the loop, for a pass with
  /// time over, since it can take milliseconds after a large frame.
  void returnScratchMemory();

  const RenderStats& stats() const { return stats_; }
  /// Bytes of pixels the cache holds now.
  size_t cachedBytes() const;
  /// Of those, the bytes made ready for a screen to come and not drawn yet.
  size_t cachedBytesAhead() const;
  /// Rasters the cache holds now.
  size_t cachedRasters() const;
  /// One cached raster, as a benchmark tells where the cache's bytes are.
  struct CachedRaster {
    std::string what;  // the drawing's src, the text, or "picture"
    double scaleX, scaleY;
    int width, height;  // pixels held
    size_t bytes;
    bool ahead;         // made ready for a screen to come and not drawn yet
  };
  /// Every raster the cache holds, largest first.
  std::vector<CachedRaster> cacheContents() const;
  /// Drops every cached raster (the drawings kept parsed stay parsed).
  void clearCache();
  /// How many lines `text` takes in a field of `style` (its size and wrap width).
  int textLines(const std::string& text, const TextStyle& style) const;
  /// Changes the cache's byte budget; rasters past it go at once, least recently used first.
  void setCacheBudget(size_t bytes);
  /// One line per drawing that could not be read or drawn, "src: why"; such drawings show nothing.
  const std::vector<std::string>& problems() const;

 private:
  struct Frame;

  // Plays the entries of `list` from `from` on: painted when the frame has a target, else
  // their rasters made (and, when noting, each paint noted).
  void play(Frame& f, const PaintList& list, size_t from);
  void playContent(Frame& f, const PaintList& list, const PaintEntry& e);
  // The content of an open group put together: mixed toward white by its brightness.
  cairo_pattern_t* endContent(Frame& f, const PaintEntry& group);
  void composite(Frame& f, const render::Raster& raster, const Transform& t, double alpha);
  // The index in `list` of the topmost drawing that is opaque, at whole pixels, and over the
  // whole of `area`, with nothing between it and the root that could let through what lies
  // beneath; 0 when there is none (all of the list is painted). Its raster is made to learn
  // whether it is opaque.
  size_t findCover(const PaintList& list, const Transform& stageToDevice, const PixelRect& area);

  const render::Raster* artRaster(const Art& art, double scaleX, double scaleY,
                                  const render::FilterChain& chain);
  static render::RasterKey artKey(const Art& art, double scaleX, double scaleY, const render::FilterChain& chain);
  // `art` at (scaleX, scaleY) softened, as the margins show it: made at `soft` of the scale and
  // stretched to it once, over the part of `area` where `t` puts it, so that each frame copies
  // it at whole pixels. Null while its raster cannot be made.
  const render::Raster* softRaster(const Art& art, double scaleX, double scaleY, double soft,
                                   const render::FilterChain& chain, const Transform& t, const PixelRect& area);
  // Whether `r` painted through `t` is copied at whole pixels (mirrored or not).
  static bool atWholePixels(const render::Raster& r, const Transform& t);
  // The packed raster cached under `key` opened into its own pixels, in its entry's place.
  const render::Raster* openPacked(const render::RasterKey& key, const render::FilterChain& chain);
  const render::Raster* textRaster(const std::string& text, const TextStyle& style, double scaleX,
                                   double scaleY, const render::FilterChain& chain);
  const render::Raster* pictureRaster(const std::shared_ptr<const Bitmap>& picture,
                                      const render::FilterChain& chain);

  std::unique_ptr<render::ArtRasteriser> arts_;
  std::unique_ptr<render::TextRasteriser> texts_;
  std::unique_ptr<render::RasterCache> cache_;
  RenderStats stats_;
  void prepareItems(render::AheadQueue::Queued& q);
  render::AheadQueue queued_;
  bool prepareWhileRendering_ = true;
  bool keepCompact_ = true;
  // A band of a packed raster's rows, written out to be painted (at most kBandBytes).
  static constexpr size_t kBandBytes = size_t(256) << 10;
  std::vector<uint32_t> band_;
  // One new raster a slice, no limit while drawing.
  RasterBudget rasters_;
  // Who the cache is asked for: a frame, or a slice of a screen's list.
  render::RasterCache::Use use_ = render::RasterCache::Use::Draw;
  size_t framesRendered_ = 0;
  // The last frame renderFrame sent, which the next is told apart from.
  struct SentFrame {
    const cairo_surface_t* target = nullptr;
    int width = 0, height = 0;
    std::vector<Layer> layers;
    std::vector<render::Paint> paints;
    bool sameAs(const cairo_surface_t* t, int w, int h, const std::vector<Layer>& l) const {
      return target == t && width == w && height == h && layers == l;
    }
  };
  SentFrame sent_;
  std::vector<PixelRect> damage_;  // what the last renderFrame returned
  std::vector<PaintList> lists_;  // each layer's paints this frame, kept to reuse their memory

  void afterFrame();
  render::MemoryTrim trim_;
};

}  // namespace plum
