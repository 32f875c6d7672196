#pragma once
// Hash building blocks for the renderer's keys: one value folded into a running hash, and a
// double taken by its bits (so equal keys hash equally and no two scales collide by rounding).

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plum::render {

inline size_t hashMix(size_t h, size_t v) { return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2)); }

inline size_t bitsOf(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return size_t(b);
}

}  // namespace plum::render
