/*
 * Builds chains of colour matrices with a hash, and runs pixels through them. inside() puts a
 * clip's own matrices before the inherited ones and hashes the result; filterStraightPixels then
 * applies them in that order.
 */
#include "FilterChain.h"

#include <cmath>
#include <cstring>

namespace plum {

namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Chains that compare equal must hash equal, since operator== checks the hash first. Bytes are
// taken by shifting, lowest first, so the result does not depend on the machine's byte order.
uint64_t hashMatrix(uint64_t h, const ColorMatrix& m) {
  for (float f : m) {
    if (f == 0) f = 0;  // -0 and 0 are the same filter
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xFF)) * kFnvPrime;
  }
  return h;
}

float clamp255(float v) {
  // NaN from a bad matrix becomes 0 rather than spreading through the picture.
  return v > 0 ? (v < 255 ? v : 255) : 0;
}

}  // namespace

FilterChain FilterChain::inside(const std::vector<ColorMatrix>& own) const {
  FilterChain out;
  out.matrices_.reserve(own.size() + matrices_.size());
  for (auto& m : own)
    if (m != kIdentityMatrix) out.matrices_.push_back(m);
  out.matrices_.insert(out.matrices_.end(), matrices_.begin(), matrices_.end());
  if (!out.matrices_.empty()) {
    uint64_t h = kFnvOffset;
    for (auto& m : out.matrices_) h = hashMatrix(h, m);
    // 0 is kept for the empty chain, so a computed 0 becomes 1.
    out.hash_ = h ? h : 1;
  }
  return out;
}

void applyMatrix(const ColorMatrix& m, float p[4]) {
  // Copied first, because p is overwritten row by row and each row needs the original channels.
  float r = p[0], g = p[1], b = p[2], a = p[3];
  for (int row = 0; row < 4; ++row) {
    const float* k = &m[size_t(row) * 5];
    p[row] = clamp255(k[0] * r + k[1] * g + k[2] * b + k[3] * a + k[4]);
  }
}

void filterStraightPixels(uint8_t* rgba, size_t count, const FilterChain& chain) {
  // Many neighbouring pixels share a colour (flat fills), so the last one is remembered.
  uint8_t lastIn[4] = {}, lastOut[4] = {};
  bool haveLast = false;
  for (size_t i = 0; i < count; ++i) {
    uint8_t* px = rgba + i * 4;
    if (haveLast && std::memcmp(px, lastIn, 4) == 0) {
      std::memcpy(px, lastOut, 4);
      continue;
    }
    std::memcpy(lastIn, px, 4);
    float p[4] = {float(px[0]), float(px[1]), float(px[2]), float(px[3])};
    for (const ColorMatrix& m : chain.matrices()) applyMatrix(m, p);
    // Values are already within 0..255 here, so the rounded result fits a byte: 254.6 becomes 255.
    for (int c = 0; c < 4; ++c) px[c] = uint8_t(std::lround(p[c]));
    std::memcpy(lastOut, px, 4);
    haveLast = true;
  }
}

}  // namespace plum
