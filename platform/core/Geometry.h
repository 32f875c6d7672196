#pragma once
// Points, rectangles and the scale-and-translate transform of the display tree.
// Clips never rotate, so a transform is a scale per axis followed by a translation.

#include <algorithm>
#include <cmath>

namespace plum {

struct Point {
  double x = 0;
  double y = 0;
};

/// An axis-aligned rectangle; `empty()` when it has no area (width or height not positive).
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool empty() const { return !(width > 0) || !(height > 0); }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  Point centre() const { return {x + width / 2, y + height / 2}; }
  bool contains(Point p) const {
    return !empty() && p.x >= x && p.x < right() && p.y >= y && p.y < bottom();
  }
  /// True when the two rectangles share some area (touching edges do not count).
  bool overlaps(const Rect& o) const {
    return !empty() && !o.empty() && x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  /// The smallest rectangle holding both; an empty side is ignored.
  Rect united(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
};

/// p' = (sx * p.x + tx, sy * p.y + ty).
struct Transform {
  double sx = 1, sy = 1, tx = 0, ty = 0;

  Point apply(Point p) const { return {sx * p.x + tx, sy * p.y + ty}; }
  /// The inverse mapping; a zero scale maps everything to the origin of the other space.
  Point invert(Point p) const {
    return {sx != 0 ? (p.x - tx) / sx : 0, sy != 0 ? (p.y - ty) / sy : 0};
  }
  Rect apply(const Rect& r) const {
    if (r.empty()) return {};
    Point a = apply(Point{r.x, r.y}), b = apply(Point{r.right(), r.bottom()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  }
  /// This transform applied after `inner`: (this * inner)(p) = this(inner(p)).
  Transform operator*(const Transform& inner) const {
    return {sx * inner.sx, sy * inner.sy, sx * inner.tx + tx, sy * inner.ty + ty};
  }
};

}  // namespace plum
