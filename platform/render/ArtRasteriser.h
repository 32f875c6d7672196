#pragma once
// Turns drawings into rasters with librsvg. A drawing's file is read and parsed on first use and
// kept parsed while it is among the drawings used last, up to a bound on their files' bytes (a
// parsed drawing holds several times its file); one used again after it was let go is parsed
// again. Rasterising one takes milliseconds, which is why the renderer caches the results and
// never draws vector art on a frame.

#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Raster.h"
#include "platform/core/RasterScale.h"  // the raster limits, fitRasterScale
#include "platform/core/Symbol.h"

typedef struct _RsvgHandle RsvgHandle;

namespace plum::render {

/// The files' bytes of the drawings kept parsed: a screen's drawings, about a tenth of the game's.
inline constexpr size_t kDefaultParsedSourceBytes = size_t(192) << 10;
/// A drawing with a blur whose raster is larger than this is drawn in bands of rows: librsvg holds
/// several surfaces of the whole drawing's size while it blurs, and a band's are a band's size.
inline constexpr size_t kDefaultBlurBandAboveBytes = size_t(512) << 10;
/// The same for a drawing with a mask (two such surfaces), only when its raster is this large (a
/// hair outline zoomed in a large window): each band parses the drawing again.
inline constexpr size_t kDefaultMaskBandAboveBytes = size_t(4) << 20;
/// A drawing that sets text, under an uneven scale, is drawn at an even scale and stretched; that
/// picture is made a band at a time when it would be larger than this (a full-screen card).
inline constexpr size_t kDefaultEvenBandAboveBytes = size_t(4) << 20;

class ArtRasteriser {
 public:
  /// Drawings' `src` paths are read below `artDir`; the drawings kept parsed hold at most
  /// `parsedSourceBytes` of file bytes (the one being drawn always stays parsed).
  /// A raster with a blur above `blurBandAboveBytes`, or with a mask and no filter above
  /// `maskBandAboveBytes`, and an even picture above `evenBandAboveBytes`, are drawn in bands
  /// (SIZE_MAX: never).
  explicit ArtRasteriser(std::filesystem::path artDir, size_t parsedSourceBytes = kDefaultParsedSourceBytes,
                         size_t blurBandAboveBytes = kDefaultBlurBandAboveBytes,
                         size_t maskBandAboveBytes = kDefaultMaskBandAboveBytes,
                         size_t evenBandAboveBytes = kDefaultEvenBandAboveBytes);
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
  /// Drawings kept parsed now.
  size_t parsedCount() const { return parsedOrder_.size(); }
  /// Files' bytes of the drawings kept parsed now.
  size_t parsedSourceBytes() const { return parsedBytes_; }
  /// Times a drawing was parsed since this was made, again after being let go included.
  size_t parses() const { return parses_; }
  /// Rasters drawn in bands (or from an even picture made in bands) since this was made.
  size_t bandedRasters() const { return banded_; }

 private:
  struct Drawing {
    RsvgHandle* handle = nullptr;  // null while not parsed
    bool unreadable = false;       // the file could not be read or parsed: never tried again
    bool setsText = false;         // the drawing holds text elements
    double blurReach = 0;          // units its blurs reach; 0: none, negative: cannot be told
    bool masked = false;           // it holds a mask
    size_t sourceBytes = 0;
    std::list<const Art*>::iterator use;  // its place in parsedOrder_ while parsed
  };
  RsvgHandle* handle(const Art& art);
  bool drawInto(const Art& art, RsvgHandle* h, cairo_t* cr);
  void report(const Art& art, const std::string& why);
  void letGoBeyondBudget();
  bool drawInBands(const Art& art, double reach, double scaleX, double scaleY, cairo_surface_t* raster);

  std::filesystem::path artDir_;
  size_t parsedBudget_;
  size_t blurBandAbove_, maskBandAbove_, evenBandAbove_;
  size_t banded_ = 0;
  std::unordered_map<const Art*, Drawing> drawings_;
  std::list<const Art*> parsedOrder_;  // most recently used first
  size_t parsedBytes_ = 0;
  size_t parses_ = 0;
  std::vector<std::string> problems_;
  std::unordered_set<const Art*> reported_;  // each drawing's trouble is told once
};

}  // namespace plum::render
