#pragma once
// Turns drawings into rasters with librsvg. Each drawing's file is read and parsed once, on first
// use, and kept parsed; rasterising one takes milliseconds, which is why the renderer caches the
// results and never draws vector art on a frame.

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Raster.h"
#include "platform/core/Symbol.h"

typedef struct _RsvgHandle RsvgHandle;

namespace plum::render {

/// The largest raster side and area made; content asked for at a larger scale is made at the
/// largest scale that fits and stretched when drawn.
inline constexpr int kMaxRasterSide = 8192;
inline constexpr double kMaxRasterPixels = 4096.0 * 4096.0;

/// Fits a raster of `units` x `unitsY` content units at (scaleX, scaleY) pixels per unit into the
/// limits above, lowering both scales by the same factor when needed.
void fitRasterScale(double unitsX, double unitsY, double& scaleX, double& scaleY);

class ArtRasteriser {
 public:
  explicit ArtRasteriser(std::filesystem::path artDir);
  ~ArtRasteriser();
  ArtRasteriser(const ArtRasteriser&) = delete;
  ArtRasteriser& operator=(const ArtRasteriser&) = delete;

  /// The drawing's viewBox (`art.bounds`) at (scaleX, scaleY) pixels per unit, premultiplied
  /// ARGB32 (RGB24 when it is opaque everywhere). A drawing that sets text, asked for at two
  /// different scales, is drawn at the larger one on both axes and stretched, so that its text
  /// lies where it lies at an even scale. A drawing that cannot be read gives a raster without a
  /// surface, and a line in problems().
  Raster rasterise(const Art& art, double scaleX, double scaleY);

  /// One line per drawing that could not be read or drawn, "src: why".
  const std::vector<std::string>& problems() const { return problems_; }
  /// Drawings parsed so far (each once).
  size_t parsedCount() const { return handles_.size(); }

 private:
  struct Parsed {
    RsvgHandle* handle = nullptr;  // null: the file could not be read
    bool setsText = false;         // the drawing holds text elements
  };
  RsvgHandle* handle(const Art& art);
  bool setsText(const Art& art);
  bool drawInto(const Art& art, RsvgHandle* h, cairo_t* cr);
  void report(const Art& art, const std::string& why);

  std::filesystem::path artDir_;
  std::unordered_map<const Art*, Parsed> handles_;
  std::vector<std::string> problems_;
  std::unordered_set<const Art*> reported_;  // each drawing's trouble is told once
};

}  // namespace plum::render
