#pragma once
// What to make ahead of a screen from its list of drawings (ScreenDrawings.h), in the order to
// make it, with no device in sight: each renderer turns an entry into its own rasters, one entry
// a slice, at the scales its frames will then ask for.
//
//   AheadList ahead;
//   ahead.add(drawings, rootToStage, AheadRule{.backdrop = AheadRule::Backdrop::EachCovering});
//   while (const AheadDrawing* d = ahead.front()) { make(*d); ahead.pop(); }
//
// A drawing over the whole stage (the screen's backdrop, the figure's, the gate's progress
// screen) also fills the margins, softened: the window makes that for every such drawing of the
// list, the page for the list's first alone (its screen's backdrop). The page makes text as it
// draws it and asks for each drawing once per stage scale across the lists it queues together;
// the window asks for every text field and leaves repeats to its cache.

#include <cstddef>
#include <set>
#include <tuple>
#include <vector>

#include "Geometry.h"
#include "ScreenDrawings.h"

namespace plum {

struct AheadRule {
  enum class Backdrop {
    None,          // no margins made from this list
    First,         // the list's first item, when it covers the stage
    EachCovering,  // every drawing that covers the stage
  };
  Backdrop backdrop = Backdrop::EachCovering;
  bool texts = true;   // text fields are listed too
  bool dedupe = false; // a drawing at a stage scale already listed is not listed again
};

/// One item of a screen's list to make ahead.
struct AheadDrawing {
  /// The item in its list, which must outlive the entry: its art, or its text and style.
  const ScreenDrawing* item = nullptr;
  /// From the item's own coordinates to the stage's.
  Transform toStage;
  /// The item as the stage draws it (not set for a drawing already listed at its stage scale).
  bool stage = true;
  /// The drawing as the margins draw it, covering the device, softened.
  bool margins = false;
};

class AheadList {
 public:
  /// Appends what `drawings`, the root placed on the stage by `rootToStage`, asks to be made,
  /// bottom first, by `rule`. Items with no drawing nor text, or a stage scale of zero or not
  /// finite, are passed over.
  void add(const ScreenDrawings& drawings, const Transform& rootToStage, const AheadRule& rule);
  /// The next entry to make; null when none is left.
  const AheadDrawing* front() const { return next_ < entries_.size() ? &entries_[next_] : nullptr; }
  void pop() { if (next_ < entries_.size()) ++next_; }
  bool done() const { return next_ >= entries_.size(); }
  /// Entries not yet popped.
  size_t left() const { return entries_.size() - next_; }
  const std::vector<AheadDrawing>& entries() const { return entries_; }

 private:
  std::vector<AheadDrawing> entries_;
  size_t next_ = 0;
  std::set<std::tuple<const Art*, double, double>> seen_;  // (drawing, |stage scale x|, |y|)
};

}  // namespace plum
