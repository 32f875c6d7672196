/*
 * Flattens a clip tree into paint entries, depth first, in drawing order. Each clip is placed and
 * tested, then lists its content and children directly, or wrapped in a group when it has a mask
 * or brightness. Placement, alpha and chain travel down as arguments, so siblings do not affect
 * one another; the cover flag and the current group are state of the whole walk.
 */
#include "PaintList.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/RasterScale.h"

namespace plum {

namespace {

class Walker {
 public:
  Walker(const PaintWalk& walk, PaintList& out) : walk_(walk), out_(out), beforeCover_(walk.cover != nullptr) {}

  void clip(const Clip& c, const Transform& parentToDevice, double alpha, uint32_t chain, bool asMask) {
    const std::optional<ClipOnDevice> on = clipOnDevice(c, parentToDevice, alpha, asMask);
    if (!on) return;
    const Transform& t = on->toDevice;
    if (!c.filters.empty()) chain = chainInside(chain, c.filters);
    const Clip* mask = c.mask();
    if (mask && std::find(maskedNow_.begin(), maskedNow_.end(), &c) != maskedNow_.end())
      mask = nullptr;  // this clip lies inside its own mask: it is listed plainly there
    if (mask || on->brightness > 0) {
      if (beforeCover_) return;  // the cover never lies inside a group
      group(c, t, on->alpha, chain, on->brightness, mask);
      return;
    }
    ownContent(c, t, on->alpha, chain);
    for (auto& child : c.children()) clip(*child, t, on->alpha, chain, false);
  }

 private:
  // Equal chains share one slot in the table. The result is an index because push_back can move
  // the chains and break references to them.
  uint32_t chainInside(uint32_t outer, const std::vector<ColorMatrix>& own) {
    FilterChain inner = out_.chains[outer].inside(own);
    if (inner == out_.chains[outer]) return outer;  // identities only
    for (uint32_t i = 0; i < out_.chains.size(); ++i)
      if (out_.chains[i] == inner) return i;
    out_.chains.push_back(std::move(inner));
    return uint32_t(out_.chains.size() - 1);
  }

  PaintEntry entry(PaintEntry::Kind kind, const Clip& c, const Transform& t, double alpha) const {
    PaintEntry e;
    e.kind = kind;
    e.clip = &c;
    e.toDevice = t;
    e.alpha = alpha;
    e.group = groupNow_;
    return e;
  }

  void group(const Clip& c, const Transform& t, double alpha, uint32_t chain, double brightness, const Clip* mask) {
    // The group only needs the pixels the clip can cover.
    const Rect box = intersect(t.apply(c.localBounds()), walk_.cull);
    if (box.empty()) return;
    PaintEntry g = entry(PaintEntry::Kind::Group, c, t, alpha);
    g.brightness = brightness;
    g.masked = mask != nullptr;
    g.box = box;
    // The group's own entry already carries the outer group. With 5 entries listed so far, this
    // one becomes index 5, and its content carries 5.
    const int32_t outer = groupNow_;
    groupNow_ = int32_t(out_.entries.size());
    out_.entries.push_back(g);
    ownContent(c, t, alpha, chain);
    for (auto& child : c.children()) clip(*child, t, alpha, chain, false);
    if (mask) {
      out_.entries.push_back(entry(PaintEntry::Kind::Mask, c, t, alpha));
      // The mask stands where the stage has it, whatever clip the walk began at.
      const Transform maskParent = mask->parent() ? mask->parent()->stageTransform() : Transform{};
      maskedNow_.push_back(&c);
      // Undoing the clip's stage transform and then applying t maps stage to device. At scale 1, a
      // clip at stage x 100 drawn at device x 20, with the mask's parent at stage x 130, puts that
      // parent at 20 - 100 + 130 = 50.
      clip(*mask, t * inverse(c.stageTransform()) * maskParent, 1, 0, true);
      maskedNow_.pop_back();
    }
    // Restored first, so that GroupEnd carries the outer group as its Group entry does; Mask
    // carries the group itself.
    groupNow_ = outer;
    out_.entries.push_back(entry(PaintEntry::Kind::GroupEnd, c, t, alpha));
  }

  void ownContent(const Clip& c, const Transform& t, double alpha, uint32_t chain) {
    if (beforeCover_) {
      // Nothing is listed here, yet the caller still walks the children, where the cover may lie.
      if (&c != walk_.cover) return;
      beforeCover_ = false;
    }
    if (const Art* art = c.art()) {
      if (t.apply(art->bounds).overlaps(walk_.cull)) {
        PaintEntry e = entry(PaintEntry::Kind::Art, c, t, alpha);
        e.scale = rasterScales(walk_.stageToDevice, t);
        e.chain = chain;
        out_.entries.push_back(e);
      }
    }
    if (c.kind() == Clip::Kind::Text && !c.text().empty()) {
      PaintEntry e = entry(PaintEntry::Kind::Text, c, t, alpha);
      e.scale = rasterScales(walk_.stageToDevice, t);
      e.chain = chain;
      out_.entries.push_back(e);
    }
    if (auto& picture = c.bitmap()) {
      const Rect box{0, 0, double(picture->width), double(picture->height)};
      if (t.apply(box).overlaps(walk_.cull)) {
        PaintEntry e = entry(PaintEntry::Kind::Picture, c, t, alpha);
        e.chain = chain;
        out_.entries.push_back(e);
      }
    }
  }

  const PaintWalk& walk_;
  PaintList& out_;
  bool beforeCover_;
  int32_t groupNow_ = -1;
  std::vector<const Clip*> maskedNow_;  // clips whose masks are being walked (a mask loop guard)
};

}  // namespace

void walkPaints(const Clip& root, const Transform& parentToDevice, double alpha, const PaintWalk& walk,
                PaintList& out, bool asMask, const FilterChain& chain) {
  uint32_t first = 0;
  if (!chain.empty()) {
    // The list may hold chains from earlier walks, so the new one's index is the table's size: 1
    // on a fresh list.
    first = uint32_t(out.chains.size());
    out.chains.push_back(chain);
  }
  Walker(walk, out).clip(root, parentToDevice, alpha, first, asMask);
}

std::string textKey(const std::string& text, const TextStyle& style) {
  char head[96];
  // Size and width keep four significant digits, so 12.341 and 12.342 both give 12.34. The text
  // goes last, where a bar inside it cannot be taken for a separator.
  std::snprintf(head, sizeof head, "%.4g|%06X|%d|%d|%.4g|%d|", style.size, style.color & 0xFFFFFF,
                int(style.align), style.bold ? 1 : 0, style.width, style.shrink ? 1 : 0);
  return head + text;
}

FilterChain ancestorFilters(const Clip& clip) {
  std::vector<const Clip*> ancestors;
  for (const Clip* a = clip.parent(); a; a = a->parent()) ancestors.push_back(a);
  FilterChain chain;
  // Outermost first, because inside() adds an inner clip's filters to the chain around it. The
  // clip's own are left out: walkPaints adds them at its root.
  for (auto a = ancestors.rbegin(); a != ancestors.rend(); ++a)
    if (!(*a)->filters.empty()) chain = chain.inside((*a)->filters);
  return chain;
}

}  // namespace plum
