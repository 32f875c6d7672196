/*
 * Turns four adjustment values into one colour matrix and applies such a matrix to a colour. Each
 * step is an affine map on RGB, and chaining them with after() folds them into one map, the last
 * in the chain acting first. The result is stored row by row, five entries to a row, with the
 * offset last.
 */
#include "ColourAdjust.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace plum {

namespace {

// An affine colour map: out = m * in + offset, over R, G, B (alpha untouched).
struct Affine {
  std::array<std::array<double, 3>, 3> m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<double, 3> offset{0, 0, 0};

  // This map applied after `inner`.
  Affine after(const Affine& inner) const {
    Affine r;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        r.m[i][j] = 0;
        for (int k = 0; k < 3; ++k) r.m[i][j] += m[i][k] * inner.m[k][j];
      }
      r.offset[i] = offset[i];
      // The inner offset goes through this map's matrix too: factor 2 and offset -128 after an
      // inner offset of 10 give -108.
      for (int k = 0; k < 3; ++k) r.offset[i] += m[i][k] * inner.offset[k];
    }
    return r;
  }
};

constexpr double kLuma[3] = {0.299, 0.587, 0.114};

Affine hueTurn(double degrees) {
  // Rodrigues' rotation about the unit grey axis k = (1, 1, 1) / sqrt(3):
  // R = cos a * I + sin a * [k]x + (1 - cos a) * k k^T.
  double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  double k = 1 / std::sqrt(3.0), kk = (1 - c) / 3;
  Affine r;
  // Each row sums to c + 3 * kk = 1, which is what keeps greys fixed.
  r.m = {{{c + kk, kk - s * k, kk + s * k}, {kk + s * k, c + kk, kk - s * k}, {kk - s * k, kk + s * k, c + kk}}};
  return r;
}

Affine saturate(double amount) {
  double t = 1 + amount / 100;  // 0 grey, 1 unchanged, 2 twice as colourful
  Affine r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = (1 - t) * kLuma[j] + (i == j ? t : 0);
  return r;
}

Affine contrast(double amount) {
  // The two slopes meet at k = 1 for 0; 100 gives 3 and -100 gives 0.
  double k = amount >= 0 ? 1 + amount / 50 : 1 + amount / 100;
  Affine r;
  for (int i = 0; i < 3; ++i) {
    r.m[i][i] = k;
    // Keeps 128 in place: k = 3 gives offset -256, and 3 * 128 - 256 = 128.
    r.offset[i] = 128 * (1 - k);
  }
  return r;
}

Affine brighten(double amount) {
  Affine r;
  for (int i = 0; i < 3; ++i) r.offset[i] = 255 * amount / 100;
  return r;
}

}  // namespace

ColorMatrix colourAdjustMatrix(const ColourAdjust& a) {
  Affine total = brighten(std::clamp(a.brightness, -100.0, 100.0))
                     .after(contrast(std::clamp(a.contrast, -100.0, 100.0)))
                     .after(saturate(std::clamp(a.saturation, -100.0, 100.0)))
                     .after(hueTurn(std::clamp(a.hue, -180.0, 180.0)));
  ColorMatrix m{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[size_t(i * 5 + j)] = float(total.m[i][j]);
    m[size_t(i * 5 + 4)] = float(total.offset[i]);
  }
  // Row 3, column 3; the rest of the alpha row stays zero from m{}.
  m[18] = 1;  // alpha
  return m;
}

void applyColourMatrix(const ColorMatrix& m, double rgba[4]) {
  // Every row needs the original channels, while the loop overwrites rgba.
  double in[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
  for (int i = 0; i < 4; ++i) {
    double v = m[size_t(i * 5 + 4)];
    for (int j = 0; j < 4; ++j) v += m[size_t(i * 5 + j)] * in[j];
    rgba[i] = std::clamp(v, 0.0, 255.0);
  }
}

}  // namespace plum
