#pragma once
// Draws the display tree onto the page's canvas (Canvas 2D) the way the desktop renderer draws it
// with cairo: the same tree walk, the same raster scale steps (quantiseScale), a byte-bounded
// cache of rasters (canvases on the page) and the same filter chain, made once per raster.
//
// - Drawings are the page's images of the SVG files, drawn into a canvas at the raster's scale.
//   A drawing still loading draws nothing and is not cached, so it shows once it has arrived.
// - Colour-matrix filters run as one pass over the raster's straight-alpha pixels.
// - Brightness and masks draw the clip as a group on a canvas over the pixels it can cover, then
//   mix it toward white (source-atop) or keep it where the mask drew (destination-in).
// - Text is set by the page in the game's font, lines broken as the desktop breaks them.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Clip.h"
#include "platform/core/ColorMatrix.h"
#include "platform/core/Geometry.h"
#include "platform/services/Services.h"

namespace plum::web {

/// The matrices a picture passes through, innermost clip's first, with a hash for cache keys.
struct FilterChain {
  std::vector<ColorMatrix> matrices;
  uint64_t hash = 0;
  bool empty() const { return matrices.empty(); }
  /// The chain of a clip with `own` filters inside this one (identity matrices left out).
  FilterChain inside(const std::vector<ColorMatrix>& own) const;
};

/// A raster on the page: canvas pixel (u, v) shows content point (originX + u / scaleX, ...).
struct Raster {
  int canvas = 0;  // 0: nothing to draw
  double originX = 0, originY = 0, scaleX = 1, scaleY = 1;
  int width = 0, height = 0;
};

struct WebRenderStats {
  size_t drawingsRasterised = 0, textsRasterised = 0, picturesWrapped = 0, rastersFiltered = 0;
  size_t cacheHits = 0, composited = 0, fastPath = 0;
};

class WebRenderer {
 public:
  static constexpr size_t kDefaultCacheBytes = size_t(192) << 20;
  explicit WebRenderer(size_t cacheBytes = kDefaultCacheBytes) : budget_(cacheBytes) {}
  ~WebRenderer();
  WebRenderer(const WebRenderer&) = delete;
  WebRenderer& operator=(const WebRenderer&) = delete;

  /// Clears the page's canvas to white at width x height pixels and draws `root` over it.
  void renderFrame(const Clip& root, int width, int height);
  /// A width x height picture of `root` over `background` (premultiplied ARGB).
  Bitmap renderToBitmap(const Clip& root, int width, int height, Transform stageToDevice, uint32_t background);
  int textLines(const std::string& text, const TextStyle& style) const;

  /// Starts loading every drawing below `clip` that is not loaded yet.
  void prefetch(const Clip& clip);

  void setCacheBudget(size_t bytes);
  size_t cachedBytes() const { return bytes_; }
  const WebRenderStats& stats() const { return stats_; }

 private:
  struct Frame {
    Transform stageToDevice;
    Rect cull;
    std::vector<const Clip*> maskedNow;
  };
  struct Entry {
    std::string key;
    Raster raster;
    size_t bytes = 0;
    std::shared_ptr<const void> keepAlive;
  };

  void drawTree(const Clip& root, Frame& f);
  void drawClip(Frame& f, const Clip& c, const Transform& parentToDevice, double alpha, const FilterChain& chain,
                bool asMask);
  void drawGroup(Frame& f, const Clip& c, const Transform& t, double alpha, const FilterChain& chain,
                 double brightness, const Clip* mask);
  void drawOwnContent(Frame& f, const Clip& c, const Transform& t, double alpha, const FilterChain& chain);
  void composite(const Raster& r, const Transform& t, double alpha);

  const Raster* artRaster(const Art& art, double sx, double sy, const FilterChain& chain);
  const Raster* textRaster(const std::string& text, const TextStyle& style, double sx, double sy,
                           const FilterChain& chain);
  const Raster* pictureRaster(const std::shared_ptr<const Bitmap>& picture, const FilterChain& chain);
  const Raster* filtered(const std::string& key, const Raster* base, const FilterChain& chain,
                         std::shared_ptr<const void> keepAlive = {});

  const Raster* find(const std::string& key);
  const Raster* insert(std::string key, Raster r, std::shared_ptr<const void> keepAlive = {});
  void trim();
  void dropOrphans();

  size_t budget_;
  size_t bytes_ = 0;
  std::list<Entry> lru_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> map_;
  WebRenderStats stats_;
};

/// The web renderer as the game's painter of single clips (the saved picture).
class WebPainter final : public ClipPainter {
 public:
  explicit WebPainter(WebRenderer& renderer) : renderer_(renderer) {}
  Bitmap paint(const Clip& clip, int width, int height, uint32_t background) override;
  int textLines(const std::string& text, const TextStyle& style) override { return renderer_.textLines(text, style); }

 private:
  WebRenderer& renderer_;
};

}  // namespace plum::web
