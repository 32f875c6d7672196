#pragma once
// How the 800 x 600 stage lies on a screen of any shape. It keeps its shape: one scale on both
// axes, as large as fits, centred, at whole device pixels. Whatever the screen has beyond it (the
// margins) shows the screen's own backdrop, scaled to cover the whole screen and cropped.
//
//   StageFit fit = fitStage(1920, 1080, gameRoot.localTransform());
//   // fit.area: {240, 0, 1440, 1080}; fit.scale: 1.8
//   renderer.draw(root through fit.stageToDevice, within fit.area);
//   stage.pointerDown(fit.toStage(devicePoint));
//
// The window, the page and their pointer mapping all take the fit from here, so what is drawn
// and what is touched can never disagree.
//
// The banner's squeeze moves the game's root down by the banner's height in stage units and
// scales it vertically by what is left (the root's own placement). That height came from the
// whole screen's height, and it is turned back into screen pixels the same way: the top strip of
// that many pixels is the banner's, and the stage fits, keeping its shape, in the rest. The
// root's own placement is divided out of stageToDevice, so the root lands on `area` exactly.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Clip.h"
#include "Geometry.h"
#include "Stage.h"

namespace plum {

struct StageFit {
  int width = 0, height = 0;  // the screen, in device pixels
  double scale = 0;           // device pixels per stage unit, on both axes; 0 on an empty screen
  Rect area;                  // where the game's root shows: whole device pixels, within the screen
  /// Stage units to device pixels: the display tree is drawn through it, the root's own
  /// placement applying inside it.
  Transform stageToDevice{0, 0, 0, 0};
  /// The root's own units to device pixels, scaled to cover the whole screen: the margins'
  /// backdrop is drawn through it.
  Transform coverToDevice{0, 0, 0, 0};

  bool hasMargins() const { return area.x > 0 || area.y > 0 || area.right() < width || area.bottom() < height; }
  /// The screen outside `area`: the strips above and below it, then those left and right of it
  /// (empty ones included, so that there are always four).
  std::array<Rect, 4> margins() const;
  /// The stage point under a device point. A point in a margin is taken to the nearest point of
  /// `area`'s edge first: the game never sees the pointer outside its own picture.
  Point toStage(Point device) const;
};

/// The stage fitted to a screen of width x height device pixels, below the banner's strip that the
/// root's own placement (`rootPlacement`: the squeeze, or none) stands for. A screen without
/// pixels gives scale 0 and an empty area; a placement that is not finite, or scales to nothing,
/// is taken as none.
StageFit fitStage(int width, int height, const Transform& rootPlacement = {});

/// Whether `box` (in the root's own units) takes in the whole stage, as a backdrop does.
inline bool coversStage(const Rect& box) {
  return box.x <= 0 && box.y <= 0 && box.right() >= Stage::kWidth && box.bottom() >= Stage::kHeight;
}

/// The margins' rasters are made at this fraction of the scale they are drawn at, and stretched:
/// soft enough that the backdrop scaled to cover (a shelf shown twice) reads as a blur around
/// the stage, and a twenty-fifth of the pixels to make.
inline constexpr double kMarginSoftness = 0.2;
/// The backdrop shows in the margins at this alpha over white: a gentle wash of light.
inline constexpr double kMarginBackdropAlpha = 0.65;

/// A drawing the margins show: the clip, its parent's units to the root's own units, and the
/// alpha its ancestors below the root give it.
struct MarginDrawing {
  const Clip* clip = nullptr;
  Transform parentToRoot;
  double alpha = 1;
};
/// What the margins show, bottom first: `root`'s backdrop (screenBackdrop), then every drawing
/// drawn above it that covers the whole stage in the root's own units, shown as the tree shows it
/// (visible, with alpha left, not a mask), leaving out what lies inside a clip with a mask or a
/// brightness (those draw only within their own bounds). Empty when the root has no backdrop.
std::vector<MarginDrawing> marginDrawings(const Clip& root);

/// The drawing that is `root`'s backdrop: its lowest visible child that is a drawing covering the
/// whole stage in the root's own units; null when it has none.
const Clip* screenBackdrop(const Clip& root);

}  // namespace plum
