/*
 * Walks a symbol's placements on one frame, multiplying absolute scales down through child
 * symbols, and collects each pair of drawing and scale the first time it is met. One Walk serves
 * one call: it carries the result, the sets that drop repeats and the path that stops cycles.
 */
#include "ScreenDrawings.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace plum::web {

namespace {

struct Walk {
  const Library& library;
  std::vector<ScreenDrawing> out;
  std::set<std::tuple<const Art*, double, double>> seen;
  std::set<std::tuple<const Symbol*, int, double, double>> walked;  // a symbol shared by many holders is walked once
  std::vector<const Symbol*> path;  // the symbols being walked, outermost first

  void placement(const Placement& p, int holderFrame, double sx, double sy, int depth) {
    if (!p.visible || !(p.alpha > 0)) return;
    sx *= std::fabs(p.scaleX);
    sy *= std::fabs(p.scaleY);
    // Written as !(sx > 0) so that NaN is turned away along with zero.
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) return;
    if (p.kind == Placement::Kind::Art) {
      if (p.art && seen.insert({p.art, sx, sy}).second) out.push_back({p.art, sx, sy});
    } else if (p.kind == Placement::Kind::Child) {
      // A follower held on frame 7 whose symbol has 3 frames is read at frame 3.
      if (const Symbol* child = library.symbol(p.symbol))
        symbol(*child, p.follow ? std::min(holderFrame, child->frames) : 1, sx, sy, depth + 1);
    }
  }

  void symbol(const Symbol& s, int frame, double sx, double sy, int depth) {
    if (depth > kMaxDrawingDepth) return;
    for (const Symbol* on : path)
      if (on == &s) return;
    if (!walked.insert({&s, frame, sx, sy}).second) return;
    path.push_back(&s);
    for (const Placement& p : s.placements)
      if (p.spans(frame)) placement(p, frame, sx, sy, depth);
    path.pop_back();
  }
};

}  // namespace

std::vector<ScreenDrawing> drawingsOfFrame(const Library& library, const Symbol& symbol, int frame) {
  Walk walk{library, {}, {}, {}, {}};
  if (frame >= 1 && frame <= symbol.frames) walk.symbol(symbol, frame, 1, 1, 0);
  return walk.out;
}

}  // namespace plum::web
