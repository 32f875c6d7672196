/*
 * Works out from a screen's size and the root's placement one scale, one area and the transforms
 * built on them, then picks the drawings that fill the screen around that area. fitStage produces
 * the StageFit that margins and toStage read, so neither holds up without its area and transform.
 * marginDrawings starts from the clip screenBackdrop finds and walks what is painted after it.
 */
#include "StageFit.h"

#include "RasterScale.h"

namespace plum {

namespace {

// A zero scale is refused because fitStage inverts the placement.
bool placesSomething(const Transform& t) {
  return std::isfinite(t.sx) && std::isfinite(t.sy) && std::isfinite(t.tx) && std::isfinite(t.ty) && t.sx != 0 &&
         t.sy != 0;
}

}  // namespace

std::array<Rect, 4> StageFit::margins() const {
  const double w = width, h = height;
  // The side strips take only the area's height, so the corners belong to the top and bottom
  // strips and no pixel is covered twice.
  return {Rect{0, 0, w, area.y}, Rect{0, area.bottom(), w, h - area.bottom()}, Rect{0, area.y, area.x, area.height},
          Rect{area.right(), area.y, w - area.right(), area.height}};
}

Point StageFit::toStage(Point device) const {
  // NaN stays out: a point that is no number is taken to the area's corner.
  auto into = [](double v, double lo, double hi) { return v > lo ? (v < hi ? v : hi) : lo; };
  const Point onArea{into(device.x, area.x, area.right()), into(device.y, area.y, area.bottom())};
  return stageToDevice.invert(onArea);
}

StageFit fitStage(int width, int height, const Transform& rootPlacement) {
  StageFit fit;
  fit.width = std::max(width, 0);
  fit.height = std::max(height, 0);
  if (width < 1 || height < 1) return fit;
  const double w = width, h = height;
  const bool placed = placesSomething(rootPlacement);
  // The banner's strip, in whole pixels: the root's y is its height in stage units.
  const double down = placed ? std::clamp(rootPlacement.ty, 0.0, Stage::kHeight) : 0;
  // On a 1920 x 1080 screen a root y of 60 gives a strip of 108 pixels; 972 remain, so the scale
  // is min(2.4, 1.62) and the area starts at (312, 108).
  const double strip = std::round(down * h / Stage::kHeight);
  const double left = h - strip;
  const double s = std::min(w / Stage::kWidth, left / Stage::kHeight);
  const double x0 = std::round((w - Stage::kWidth * s) / 2), y0 = strip + std::round((left - Stage::kHeight * s) / 2);
  const double x1 = std::min(w, x0 + std::round(Stage::kWidth * s)), y1 = std::min(h, y0 + std::round(Stage::kHeight * s));
  fit.scale = s;
  fit.area = {x0, y0, std::max(x1 - x0, 0.0), std::max(y1 - y0, 0.0)};
  const Transform rootToDevice{s, s, x0, y0};
  fit.stageToDevice = placed ? rootToDevice * inverse(rootPlacement) : rootToDevice;
  // The larger ratio covers where the smaller one fits: 1920 x 1080 gives 2.4, a picture 1440 high
  // placed at y -180.
  const double c = std::max(w / Stage::kWidth, h / Stage::kHeight);
  fit.coverToDevice = {c, c, std::round((w - Stage::kWidth * c) / 2), std::round((h - Stage::kHeight * c) / 2)};
  return fit;
}

const Clip* screenBackdrop(const Clip& root) {
  for (const auto& child : root.children()) {
    const Art* art = child->art();
    if (!art || !child->visible || child->isMask() || !(child->alpha > 0)) continue;
    if (coversStage(child->localTransform().apply(art->bounds))) return child.get();
  }
  return nullptr;
}

namespace {

// The drawings in `c`'s subtree that cover the stage, in paint order, `parentToRoot` placing c's
// parent in the root's units.
void gatherCovering(const Clip& c, const Transform& parentToRoot, double parentAlpha, std::vector<MarginDrawing>& out) {
  if (!c.visible || c.isMask() || c.mask() || c.brightness > 0) return;
  // An alpha above 1 counts as 1, so a child cannot undo its parent's fading.
  const double alpha = parentAlpha * std::min(c.alpha, 1.0);
  if (!(alpha > 0)) return;
  const Transform t = parentToRoot * c.localTransform();
  if (!placesSomething(t)) return;
  if (const Art* art = c.art())
    if (coversStage(t.apply(art->bounds))) out.push_back({&c, parentToRoot, parentAlpha});
  for (const auto& child : c.children()) gatherCovering(*child, t, alpha, out);
}

}  // namespace

std::vector<MarginDrawing> marginDrawings(const Clip& root) {
  std::vector<MarginDrawing> out;
  const Clip* backdrop = screenBackdrop(root);
  if (!backdrop) return out;
  bool above = false;
  // Children come bottom first, so those met before the backdrop are hidden by it and left out.
  for (const auto& child : root.children()) {
    if (child.get() == backdrop) {
      out.push_back({backdrop, {}, kMarginBackdropAlpha});
      above = true;
    } else if (above) {
      gatherCovering(*child, {}, 1, out);
    }
  }
  return out;
}

}  // namespace plum
