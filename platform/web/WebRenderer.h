#pragma once
// Draws the display tree onto the page's canvas (Canvas 2D) the way the desktop renderer draws it
// with cairo: the same walk of the tree (platform/core/PaintList.h, played here on the canvas), the
// same raster scale steps (quantiseScale), a byte-bounded
// cache of rasters (canvases on the page) and the same filter chain, made once per raster.
//
// - Drawings are the page's images of the SVG files, drawn into a canvas at the raster's scale.
//   A drawing still loading draws nothing and is not cached, so it shows once it has arrived.
// - Colour-matrix filters run as one pass over the raster's straight-alpha pixels.
// - Brightness and masks draw the clip as a group on a canvas over the pixels it can cover, then
//   mix it toward white (source-atop) or keep it where the mask drew (destination-in).
// - Text is set by the page in the game's font, lines broken as the desktop breaks them.
// - Art that will show soon (an overlay, the next screen's drawings) is queued with
//   prepareLater and made by prepareNext, one raster a slice, in the time a frame leaves over,
//   so that its first showing draws from rasters already made.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Clip.h"
#include "platform/core/FilterChain.h"
#include "platform/core/Geometry.h"
#include "platform/core/PaintList.h"
#include "platform/core/RasterBudget.h"
#include "platform/core/RasterCacheOf.h"
#include "platform/core/StageFit.h"
#include "platform/services/Services.h"

namespace plum::web {

/// The filter chain is the core's (platform/core/FilterChain.h), as the desktop's renderer has it.
using plum::FilterChain;

/// A raster on the page: canvas pixel (u, v) shows content point (originX + u / scaleX, ...).
struct Raster {
  int canvas = 0;  // 0: nothing to draw
  double originX = 0, originY = 0, scaleX = 1, scaleY = 1;
  int width = 0, height = 0;
};

/// The page's rasters in the cache both renderers keep (platform/core/RasterCacheOf.h): a canvas
/// weighs its pixels, is let go when its entry goes, and one made ahead is held until shown
/// (RasterHold::UntilShown).
struct PageRasters {
  using Key = std::string;
  using Hash = std::hash<std::string>;
  using Raster = web::Raster;
  static constexpr RasterHold kHold = RasterHold::UntilShown;
  static size_t bytes(const Raster& r) { return size_t(std::max(r.width, 0)) * size_t(std::max(r.height, 0)) * 4; }
  static void release(Raster& r);
  static void stamp(Raster&, uint64_t) {}
};

struct WebRenderStats {
  size_t drawingsRasterised = 0, textsRasterised = 0, picturesWrapped = 0, rastersFiltered = 0;
  size_t cacheHits = 0, composited = 0, fastPath = 0;
  /// Rasters made by prepareNext (counted in the kinds above as well).
  size_t prepared = 0;
  /// Rasters made while drawing a frame: what a first showing had to wait for.
  size_t madeWhileDrawing = 0;
  /// Rasters dropped to keep within the budget.
  size_t evicted = 0;
  /// Bands of large drawings made ahead.
  size_t bands = 0;
};

class WebRenderer {
 public:
  static constexpr size_t kDefaultCacheBytes = size_t(192) << 20;
  explicit WebRenderer(size_t cacheBytes = kDefaultCacheBytes) : cache_(cacheBytes) {}
  ~WebRenderer();
  WebRenderer(const WebRenderer&) = delete;
  WebRenderer& operator=(const WebRenderer&) = delete;

  /// Clears the page's canvas to white at width x height pixels and draws `root` over it, fitted
  /// to it (platform/core/StageFit.h: its shape kept, centred, below the banner's strip), with
  /// what the margins show (marginDrawings: the screen's backdrop and what covers the whole stage
  /// above it) covering them, softened.
  void renderFrame(const Clip& root, int width, int height);
  /// Whether the last renderFrame drew every drawing it showed (none was still on its way).
  bool lastFrameWhole() const { return lastFrameWhole_; }
  /// A width x height picture of `root` over `background` (premultiplied ARGB). `whole`, when
  /// given, is set false if a drawing it shows was still on its way (its load is started) and so
  /// is missing from the picture.
  Bitmap renderToBitmap(const Clip& root, int width, int height, Transform stageToDevice, uint32_t background,
                        bool* whole = nullptr);
  int textLines(const std::string& text, const TextStyle& style) const;

  /// Starts loading every drawing below `clip` that is not loaded yet.
  void prefetch(const Clip& clip);

  /// Queues what `clip` and its subtree would draw if the clip were shown (placed by its
  /// parent's stage transform, under its ancestors' filters; hidden clips inside it skipped), to
  /// be made by prepareNext at the size of the frames then. A clip gone by then is skipped.
  void prepareLater(std::weak_ptr<const Clip> clip);
  /// Queues `art` as a clip at stage scale (stageScaleX, stageScaleY) draws it, unfiltered.
  /// The art is the library's record, which lives as long as the library.
  void prepareLater(const Art& art, double stageScaleX, double stageScaleY);
  /// Queues `art`, a screen's backdrop placed by `toRoot` in the root's units, as the margins
  /// draw it (covering the page, softened); nothing is made when the frames then have no margins.
  void prepareBackdropLater(const Art& art, const Transform& toRoot);
  /// Queues what a picture of `clip` (renderToBitmap with this `toDevice`, width x height) will
  /// draw, made in its own pixels whatever the page's size. It replaces the picture queued before.
  void preparePictureLater(std::weak_ptr<const Clip> clip, Transform toDevice, int width, int height);
  /// Takes back every drawing queued by the call above and not made yet (queued clips stay).
  void dropQueuedDrawings();
  /// One slice of the queue: makes at most one raster (or one band of a large drawing, see
  /// kBandPixels) for the oldest entry that can make one. An entry with more to make stays
  /// first; one waiting only for drawings still on their way goes last (the loads are started,
  /// at most kPrepareLoads at a time). False when nothing was made: the queue is empty, waits
  /// for loads, or no frame has been drawn yet.
  bool prepareNext();
  size_t preparesQueued() const { return queued_.size(); }
  static constexpr int kPrepareLoads = 4;
  /// A drawing made ahead with more pixels than this is made in bands of about this many pixels,
  /// one band a slice, so that no slice is much longer than another.
  static constexpr double kBandPixels = 256.0 * 1024;

  void setCacheBudget(size_t bytes);
  size_t cachedBytes() const { return cache_.bytes(); }
  /// Bytes of the rasters the last renderFrame drew (each once).
  size_t frameBytes() const { return cache_.frameBytes(); }
  /// Bytes of the rasters prepareNext made (or found wanted ahead) that no frame has drawn since.
  /// The cache drops them only when nothing else is left to drop.
  size_t unshownBytes() const { return cache_.bytesAhead(); }
  /// Rasters made ahead and not shown become ordinary cache entries (a screen came and did not
  /// draw them: they were guessed wrong).
  void settlePrepared() { cache_.settleAhead(); }
  const WebRenderStats& stats() const { return stats_; }

 private:
  struct Frame {
    Transform stageToDevice;
    Rect cull;
    bool paint = true;  // false: rasters are made, nothing is drawn
    double soft = 1;    // drawings' rasters made at this fraction of their scale (the margins)
  };
  struct Band {
    std::string key;  // the raster being made ahead a band at a time
    int canvas = 0;
    int nextRow = 0;
  };
  struct Queued {
    std::weak_ptr<const Clip> clip;
    const Art* art = nullptr;  // set: a drawing at a stage scale instead of a clip
    double scaleX = 1, scaleY = 1;
    bool backdrop = false;     // the art is a backdrop for the margins, placed by (scale, offset)
    Transform toRoot;
    // A picture's clip: drawn by this mapping into pictureWidth x pictureHeight pixels.
    std::optional<Transform> pictureToDevice;
    int pictureWidth = 0, pictureHeight = 0;
  };
  void drawTree(const Clip& root, Frame& f);
  // The frame fitted to the page: the margins from the screen's backdrop, then the stage.
  void drawFitted(const Clip& root, const StageFit& fit, int width, int height);
  // Walks `c` (platform/core/PaintList.h) and plays its paints: drawn when the frame paints,
  // else their rasters made.
  void walkAndPlay(Frame& f, const Clip& c, const Transform& parentToDevice, double alpha, bool asMask,
                   const FilterChain& chain = {});
  void playContent(Frame& f, const PaintEntry& e);
  void composite(const Raster& r, const Transform& t, double alpha);

  const Raster* artRaster(const Art& art, double sx, double sy, const FilterChain& chain);
  /// The next band of the drawing being made ahead under `key` (started if it is not that one):
  /// its canvas once the last band is in, 0 while bands are left, -1 when it cannot be drawn.
  int artBand(const std::string& key, const Art& art, double sx, double sy);
  const Raster* textRaster(const std::string& text, const TextStyle& style, double sx, double sy,
                           const FilterChain& chain);
  const Raster* pictureRaster(const std::shared_ptr<const Bitmap>& picture, const FilterChain& chain);
  const Raster* filtered(const std::string& key, const Raster* base, const FilterChain& chain,
                         std::shared_ptr<const void> keepAlive = {});

  void prepare(const Queued& q);
  void made(size_t& kind);

  using Cache = RasterCacheOf<PageRasters>;
  Cache::Use use() const { return preparing_ ? Cache::Use::Ahead : Cache::Use::Draw; }
  const Raster* find(const std::string& key, const FilterChain& chain);
  const Raster* insert(std::string key, const FilterChain& chain, Raster r,
                       std::shared_ptr<const void> keepAlive = {});

  Cache cache_;
  WebRenderStats stats_;
  std::deque<Queued> queued_;
  Transform lastFit_{0, 0, 0, 0};  // the last frame's stage-to-device mapping
  int lastWidth_ = 0, lastHeight_ = 0;
  bool preparing_ = false;
  Band band_;
  RasterBudget rasters_;  // one new raster a slice, no limit while drawing
  bool loadsLeft_ = false;
  bool lastFrameWhole_ = false;
  PaintList list_;  // the paints being played, kept to reuse their memory
};

/// The web renderer as the game's painter of single clips (the saved picture). The page fetches
/// its drawings and lets their images go once rasterised, so a picture asked for may find some
/// still on their way: paintWhole then waits for them, painting between frames (pump) once
/// every drawing has come. The picture has its own pixels, one per unit, whatever the page's size.
class WebPainter final : public ClipPainter {
 public:
  /// A picture waits at most this many pumps (about 10 s of frames) for its drawings, then is
  /// painted with what has come: a press on Save always gives a picture.
  static constexpr int kMaxWaits = 600;

  explicit WebPainter(WebRenderer& renderer) : renderer_(renderer) {}
  Bitmap paint(const Clip& clip, int width, int height, uint32_t background) override;
  void prepareLater(const Clip& clip, int width, int height) override;
  void paintWhole(const Clip& clip, int width, int height, uint32_t background,
                  std::function<void(Bitmap)> done) override;
  int textLines(const std::string& text, const TextStyle& style) override { return renderer_.textLines(text, style); }
  /// Between frames: paints the waiting pictures, in the order asked, each once its drawings
  /// have all come; a picture whose clip is gone is dropped.
  void pump();
  size_t waiting() const { return waiting_.size(); }

 private:
  struct Waiting {
    std::weak_ptr<const Clip> clip;
    int width, height;
    uint32_t background;
    std::function<void(Bitmap)> done;
    int waits = 0;
  };
  /// The picture of `clip` and whether every drawing in it had come.
  Bitmap paintNow(const Clip& clip, int width, int height, uint32_t background, bool& whole);

  WebRenderer& renderer_;
  std::deque<Waiting> waiting_;
};

}  // namespace plum::web
