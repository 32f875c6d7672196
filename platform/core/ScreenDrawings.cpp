#include "ScreenDrawings.h"

#include <algorithm>

#include "Clip.h"
#include "Library.h"

namespace plum {

namespace {

// Where a clip lies below the walked instance: its path of names, or none when some clip on the
// way has no name (Clip::find cannot reach it, so no change names it).
struct Path {
  std::string names;
  bool reachable = true;

  Path below(const std::string& name) const {
    if (!reachable || name.empty()) return {{}, false};
    return {names.empty() ? name : names + "/" + name, true};
  }
};

// What the changes do to one clip, later changes over earlier ones.
struct Effect {
  int frame = 0;
  std::optional<bool> visible;
  std::optional<Transform> place;
};

struct Walk {
  const Library& library;
  const ScreenChanges& changes;
  ScreenDrawings out;
  std::vector<const Symbol*> holders;  // the symbols being walked, outermost first

  Effect effectOn(const Path& path) const {
    Effect e;
    if (!path.reachable) return e;
    for (const ScreenChange& c : changes) {
      if (c.path != path.names) continue;
      if (c.frame > 0) e.frame = c.frame;
      if (c.visible) e.visible = c.visible;
      if (c.place) e.place = c.place;
    }
    return e;
  }

  void drawing(const Art* art, const std::string& text, const TextStyle& style, const Transform& t) {
    if (art) out.items.push_back({art, {}, {}, t});
    else if (!text.empty()) out.items.push_back({nullptr, text, style, t});
  }

  // A new instance of `s` showing `frame`, placed in the walked instance by `toRoot`.
  // `recolour`: the colours the instance draws with (Library::setSymbolRecolour).
  void symbolAt(const Symbol& s, int frame, const Transform& toRoot, double alpha, const Path& path,
                const Recolour* recolour, const Clip* live = nullptr) {
    if (std::find(holders.begin(), holders.end(), &s) != holders.end()) return;
    holders.push_back(&s);
    for (const Placement& p : s.placements) {
      if (!p.spans(frame)) continue;
      Path at = path.below(p.name);
      Effect e = effectOn(at);
      if (!e.visible.value_or(p.visible)) continue;
      Placed placed = movedByKeys(p, frame, {p.x, p.y, p.scaleX, p.scaleY, p.alpha});
      double a = alpha * std::min(placed.alpha, 1.0);
      if (!(a > 0)) continue;
      Transform t = toRoot * e.place.value_or(Transform{placed.scaleX, placed.scaleY, placed.x, placed.y});
      if (p.kind != Placement::Kind::Child) {
        drawing(library.recolouredArt(p.art, recolour), p.kind == Placement::Kind::Text ? p.text : std::string(), p.textStyle, t);
        continue;
      }
      const Symbol* child = library.symbol(p.symbol);
      if (!child) continue;
      // A child the live instance holds now and keeps on this frame draws as it stands.
      const Clip* kept = live && !p.name.empty() && p.spans(live->currentFrame()) ? live->child(p.name) : nullptr;
      if (kept && kept->symbol() == child) {
        liveClip(*kept, toRoot, alpha, at, movedByKeys(p, frame, ownValues(*kept)));
        continue;
      }
      int childFrame = e.frame > 0 ? e.frame : p.follow ? frame : 1;
      const Recolour* own = library.symbolRecolour(p.symbol);
      symbolAt(*child, std::clamp(childFrame, 1, child->frames), t, a, at, own ? own : recolour);
    }
    holders.pop_back();
  }

  static Placed ownValues(const Clip& c) { return {c.x, c.y, c.scaleX, c.scaleY, c.alpha}; }

  // A clip that exists now, standing in its parent by `own`, its parent placed in the walked
  // instance by `toParent`.
  void liveClip(const Clip& c, const Transform& toParent, double alpha, const Path& path, const Placed& own) {
    Effect e = effectOn(path);
    if (!e.visible.value_or(c.visible) || c.isMask()) return;
    double a = alpha * std::min(own.alpha, 1.0);
    if (!(a > 0)) return;
    Transform t = toParent * e.place.value_or(Transform{own.scaleX, own.scaleY, own.x, own.y});
    if (e.frame > 0 && c.symbol() && std::clamp(e.frame, 1, c.totalFrames()) != c.currentFrame()) {
      // Sent to another frame: what it shows there, as a new instance would show it.
      symbolAt(*c.symbol(), std::clamp(e.frame, 1, c.totalFrames()), t, a, path, c.recolour());
      return;
    }
    drawing(c.art(), c.kind() == Clip::Kind::Text ? c.text() : std::string(), c.textStyle(), t);
    for (const auto& child : c.children()) liveClip(*child, t, a, path.below(child->name()), ownValues(*child));
  }
};

}  // namespace

void applyScreenChanges(Clip& root, const ScreenChanges& changes) {
  for (const ScreenChange& c : changes) {
    Clip* clip = root.find(c.path);
    if (!clip) continue;
    if (c.frame > 0) clip->showFrame(c.frame);
    if (c.visible) clip->visible = *c.visible;
    if (c.place) {
      clip->scaleX = c.place->sx;
      clip->scaleY = c.place->sy;
      clip->x = c.place->tx;
      clip->y = c.place->ty;
    }
  }
}

ScreenDrawings screenDrawings(const Library& library, std::string_view symbol, int frame, const ScreenChanges& changes,
                              const Clip* live) {
  Walk walk{library, changes, {}, {}};
  const Symbol* s = library.symbol(symbol);
  if (live && live->symbol() != s) live = nullptr;
  if (s && frame >= 1 && frame <= s->frames) walk.symbolAt(*s, frame, Transform{}, 1, Path{}, library.symbolRecolour(symbol), live);
  return std::move(walk.out);
}

}  // namespace plum
