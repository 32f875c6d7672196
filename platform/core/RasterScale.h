#pragma once
// The arithmetic every renderer shares: the stage's fit onto a target, inverting a transform,
// and the scale steps rasters are made at.

#include <algorithm>
#include <cmath>

#include "Geometry.h"
#include "Stage.h"

namespace plum {

/// A scale this close to 1 is 1: rounding in the transform chain must not push a picture off the
/// fast path.
inline constexpr double kUnitScaleSlack = 1e-6;

/// The mapping of the 800 x 600 stage onto a target of width x height pixels, stretched to fill
/// it in both directions.
inline Transform exactFit(int width, int height) {
  return {double(std::max(width, 0)) / Stage::kWidth, double(std::max(height, 0)) / Stage::kHeight, 0, 0};
}

/// True when every part of the transform is a finite number.
inline bool isFinite(const Transform& t) {
  return std::isfinite(t.sx) && std::isfinite(t.sy) && std::isfinite(t.tx) && std::isfinite(t.ty);
}

/// The overlap of two rectangles; an empty one when they do not overlap.
inline Rect intersect(const Rect& a, const Rect& b) {
  double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  double r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
  if (!(r > l) || !(btm > t)) return {};
  return {l, t, r - l, btm - t};
}

/// The inverse transform; a zero scale on an axis gives a zero scale and offset there.
inline Transform inverse(const Transform& t) {
  Transform r{0, 0, 0, 0};
  if (t.sx != 0) {
    r.sx = 1 / t.sx;
    r.tx = -t.tx / t.sx;
  }
  if (t.sy != 0) {
    r.sy = 1 / t.sy;
    r.ty = -t.ty / t.sy;
  }
  return r;
}

/// The scale at which a clip scaled by `s` (positive) is rasterised: `s` rounded up to eighths,
/// and below 1/8 up to a power of two (never below 1/1024). Zero or bad input gives 0.
inline double quantiseScale(double s) {
  if (!(s > 0) || !std::isfinite(s)) return 0;
  constexpr double kSteps = 8, kSmallest = 1.0 / 1024;
  if (s >= 1 / kSteps) return std::ceil(s * kSteps - kUnitScaleSlack) / kSteps;
  if (s <= kSmallest) return kSmallest;
  return std::exp2(std::ceil(std::log2(s) - kUnitScaleSlack));
}

/// The raster scales for content placed on the device by `t` when the stage is mapped onto the
/// device by `stageToDevice`: the content's own scale within the stage (the device scale divided
/// out) picks the step, so a window of any size reuses the same few steps.
inline Point rasterScales(const Transform& stageToDevice, const Transform& t) {
  double deviceX = std::fabs(stageToDevice.sx), deviceY = std::fabs(stageToDevice.sy);
  return {deviceX * quantiseScale(std::fabs(t.sx) / deviceX), deviceY * quantiseScale(std::fabs(t.sy) / deviceY)};
}

}  // namespace plum
