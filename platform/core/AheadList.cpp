/*
 * Turns a list of screen drawings into entries, each flagged for the stage, the margins or both;
 * an item left with neither flag is dropped.
 */
#include "AheadList.h"

#include <cmath>

#include "StageFit.h"

namespace plum {

void AheadList::add(const ScreenDrawings& drawings, const Transform& rootToStage, const AheadRule& rule) {
  for (size_t i = 0; i < drawings.items.size(); ++i) {
    const ScreenDrawing& d = drawings.items[i];
    if (!d.art && (!rule.texts || d.text.empty())) continue;
    const Transform t = rootToStage * d.toRoot;
    const double sx = std::fabs(t.sx), sy = std::fabs(t.sy);
    const bool placed = sx > 0 && sy > 0 && std::isfinite(sx) && std::isfinite(sy);
    AheadDrawing a{&d, t, placed, false};
    if (d.art && coversStage(d.toRoot.apply(d.art->bounds)))
      a.margins = rule.backdrop == AheadRule::Backdrop::EachCovering ||
                  (rule.backdrop == AheadRule::Backdrop::First && i == 0);
    // Only a drawing with a usable scale enters seen_; a repeat at the same scale loses its stage
    // flag but can still be kept for its margins.
    if (a.stage && d.art && rule.dedupe) a.stage = seen_.insert({d.art, sx, sy}).second;
    if (a.stage || a.margins) entries_.push_back(a);
  }
}

}  // namespace plum
