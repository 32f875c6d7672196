/*
 * Finds the pixels that differ between two frames from their lists of paints. damageBetween()
 * pairs equal paints, collects the rectangles of those left unpaired or reordered, and clips them
 * to the bounds. mergeRects() then reduces them to a short list, using intersect() to find
 * overlaps and unite() to join.
 */
#include "Damage.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "HashMix.h"

namespace plum {

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  int r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
  // Rectangles that only share an edge do not overlap: spans 0..10 and 10..15 give l = r = 10,
  // hence empty.
  if (r <= l || btm <= t) return {};
  return {l, t, r - l, btm - t};
}

namespace render {


// opaque and wholePixels are left out: paints differing only there share a hash, and operator==
// tells them apart.
size_t PaintHash::operator()(const Paint& p) const {
  size_t h = size_t(p.raster);
  for (int v : {p.pixels.x, p.pixels.y, p.pixels.width, p.pixels.height}) h = hashMix(h, size_t(v));
  h = hashMix(h, bitsOf(p.alpha));
  h = hashMix(h, bitsOf(p.brightness));
  for (double m : p.matrix) h = hashMix(h, bitsOf(m));
  return h;
}

std::vector<PixelRect> mergeRects(std::vector<PixelRect> rects, size_t maxRects) {
  rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }), rects.end());
  // Overlapping rectangles become one, until none overlap.
  for (bool joined = true; joined;) {
    // Each join restarts the scan, since the larger rectangle may now overlap one already passed.
    // Every join shortens the list, so this ends.
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i)
      for (size_t j = i + 1; j < rects.size() && !joined; ++j)
        if (!intersect(rects[i], rects[j]).empty()) {
          rects[i] = unite(rects[i], rects[j]);
          rects.erase(rects.begin() + long(j));
          joined = true;
        }
  }
  // The loop below needs a pair to join, so it must stop at one rectangle even when maxRects is 0.
  maxRects = std::max<size_t>(maxRects, 1);
  while (rects.size() > maxRects) {
    size_t bi = 0, bj = 1;
    long long best = -1;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        // The extra pixels a join would repaint: two 10x10 squares with a gap of 10 between them
        // unite to 30x10, so 300 - 200 = 100.
        long long added = unite(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
        if (best < 0 || added < best) best = added, bi = i, bj = j;
      }
    rects[bi] = unite(rects[bi], rects[bj]);
    rects.erase(rects.begin() + long(bj));
  }
  return rects;
}

std::vector<PixelRect> damageBetween(const std::vector<Paint>& before, const std::vector<Paint>& after,
                                     PixelRect bounds, size_t maxRects) {
  // The earlier frame's paints by value, each value's indices in order, so that the n-th equal
  // paint of one frame matches the n-th of the other.
  std::unordered_map<Paint, std::vector<size_t>, PaintHash> earlier;
  for (size_t i = 0; i < before.size(); ++i) earlier[before[i]].push_back(i);
  // How many earlier copies of each value are used up; a copy beyond the earlier frame's count is
  // damage.
  std::unordered_map<Paint, size_t, PaintHash> taken;
  std::vector<bool> matched(before.size(), false);
  std::vector<PixelRect> damage;
  size_t lastMatched = 0;
  bool any = false;
  for (const Paint& p : after) {
    auto found = earlier.find(p);
    size_t& n = taken[p];
    if (found == earlier.end() || n >= found->second.size()) {
      damage.push_back(p.pixels);
      continue;
    }
    // With A, B before and B, A after, B matches index 1 and A then matches 0. As 0 < 1, A's
    // pixels are damage, and lastMatched stays 1 for the paints that follow.
    size_t old = found->second[n++];
    matched[old] = true;
    // A paint now above one it lay below changes the pixels where both lie.
    if (any && old < lastMatched) damage.push_back(p.pixels);
    else lastMatched = old;
    any = true;
  }
  // Paints that are gone uncover whatever lay beneath them.
  for (size_t i = 0; i < before.size(); ++i)
    if (!matched[i]) damage.push_back(before[i].pixels);
  // A rectangle wholly outside the bounds becomes empty here, and mergeRects() drops it.
  for (PixelRect& r : damage) r = intersect(r, bounds);
  return mergeRects(std::move(damage), maxRects);
}

}  // namespace render
}  // namespace plum
