#include "ScreenDrawings.h"

#include <algorithm>

#include "Library.h"

namespace plum {

namespace {

struct Walk {
  const Library& library;
  ScreenDrawings out;
  std::vector<const Symbol*> holders;  // the symbols being walked, outermost first

  void symbolAt(const Symbol& s, int frame, const Transform& toRoot, double alpha) {
    if (std::find(holders.begin(), holders.end(), &s) != holders.end()) return;
    holders.push_back(&s);
    for (const Placement& p : s.placements) {
      if (!p.spans(frame) || !p.visible) continue;
      Placed at = movedByKeys(p, frame, {p.x, p.y, p.scaleX, p.scaleY, p.alpha});
      double a = alpha * std::min(at.alpha, 1.0);
      if (!(a > 0)) continue;
      Transform t = toRoot * Transform{at.scaleX, at.scaleY, at.x, at.y};
      switch (p.kind) {
        case Placement::Kind::Art:
          if (p.art) out.items.push_back({p.art, {}, {}, t});
          break;
        case Placement::Kind::Text:
          if (!p.text.empty()) out.items.push_back({nullptr, p.text, p.textStyle, t});
          break;
        case Placement::Kind::Child:
          if (const Symbol* child = library.symbol(p.symbol))
            symbolAt(*child, p.follow ? std::clamp(frame, 1, child->frames) : 1, t, a);
          break;
      }
    }
    holders.pop_back();
  }
};

}  // namespace

ScreenDrawings screenDrawings(const Library& library, std::string_view symbol, int frame) {
  Walk walk{library, {}, {}};
  const Symbol* s = library.symbol(symbol);
  if (s && frame >= 1 && frame <= s->frames) walk.symbolAt(*s, frame, Transform{}, 1);
  return std::move(walk.out);
}

}  // namespace plum
