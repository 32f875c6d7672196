#pragma once
// The arithmetic every renderer shares: the stage's fit onto a target, inverting a transform,
// and the scale steps rasters are made at.

#include <algorithm>
#include <cmath>
#include <optional>

#include "Geometry.h"
#include "Clip.h"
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

/// The largest target side a renderer draws onto, and the largest picture it takes in.
inline constexpr int kMaxTargetSide = 16384;

/// Whether `b` can be drawn: each side within 1..kMaxTargetSide and every pixel there. A
/// malformed picture shows nothing.
inline bool drawablePicture(const Bitmap& b) {
  return b.width >= 1 && b.height >= 1 && b.width <= kMaxTargetSide && b.height <= kMaxTargetSide &&
         b.pixels.size() >= size_t(b.width) * size_t(b.height);
}

/// The largest raster side and area made; content asked for at a larger scale is made at the
/// largest scale that fits and stretched when drawn.
inline constexpr int kMaxRasterSide = 8192;
inline constexpr double kMaxRasterPixels = 4096.0 * 4096.0;

/// Fits a raster of `unitsX` x `unitsY` content units at (scaleX, scaleY) pixels per unit into
/// the limits above, lowering both scales by the same factor when needed.
inline void fitRasterScale(double unitsX, double unitsY, double& scaleX, double& scaleY) {
  double w = unitsX * scaleX, h = unitsY * scaleY;
  double k = 1;
  if (w > kMaxRasterSide) k = std::min(k, kMaxRasterSide / w);
  if (h > kMaxRasterSide) k = std::min(k, kMaxRasterSide / h);
  if (w * h * k * k > kMaxRasterPixels) k = std::min(k, std::sqrt(kMaxRasterPixels / (w * h)));
  scaleX *= k;
  scaleY *= k;
}

/// How a clip stands on the device as a renderer walks down to it.
struct ClipOnDevice {
  Transform toDevice;  // the clip's own coordinates to device pixels
  double alpha;        // its alpha times its ancestors', in (0, 1]
  double brightness;   // its mix toward white, in [0, 1]
};

/// Where and how `c` shows under a parent placed by `parentToDevice` with `parentAlpha`; nothing
/// when it draws nothing: hidden or a mask (unless walked as a mask), no alpha left (a NaN alpha
/// too), or a transform that is not finite or has a zero scale.
inline std::optional<ClipOnDevice> clipOnDevice(const Clip& c, const Transform& parentToDevice, double parentAlpha,
                                                bool asMask) {
  if (!asMask && (!c.visible || c.isMask())) return std::nullopt;
  double alpha = parentAlpha * std::min(c.alpha, 1.0);
  if (!(alpha > 0)) return std::nullopt;
  Transform t = parentToDevice * c.localTransform();
  if (!isFinite(t) || t.sx == 0 || t.sy == 0) return std::nullopt;
  return ClipOnDevice{t, alpha, c.brightness > 0 ? std::min(c.brightness, 1.0) : 0};
}

/// The raster scales for content placed on the device by `t` when the stage is mapped onto the
/// device by `stageToDevice`: the content's own scale within the stage (the device scale divided
/// out) picks the step, so a window of any size reuses the same few steps.
inline Point rasterScales(const Transform& stageToDevice, const Transform& t) {
  double deviceX = std::fabs(stageToDevice.sx), deviceY = std::fabs(stageToDevice.sy);
  return {deviceX * quantiseScale(std::fabs(t.sx) / deviceX), deviceY * quantiseScale(std::fabs(t.sy) / deviceY)};
}

}  // namespace plum
