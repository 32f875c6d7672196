#pragma once
// The display tree as a flat list of paints, with no device behind it: what the renderers walk
// the tree for, once, and then play on their own device (cairo for the window and the saved
// picture, Canvas 2D for the page), or read (the damage between frames, the art to make ahead).
//
// The walk follows the tree as the stage shows it (children bottom first, a clip's own content
// below them):
// - Invisible clips and clips that serve as a mask are left out with everything in them (a clip
//   walked as a mask, or as art made ready ahead, counts as shown itself).
// - Position and scale compose down the tree; alpha multiplies down it, and each content entry
//   carries the product.
// - `filters` gather down the tree into a chain, inner clips' first (FilterChain.h); each content
//   entry names its chain in the list's table of chains.
// - A clip with `brightness` or a mask is a group: a Group entry, its content and children, then
//   for a mask a Mask entry and the mask's own entries (where the mask stands on the stage, at full
//   alpha, with no filter), then GroupEnd. The group covers the clip's bounds within the cull.
// - Drawings and pictures wholly outside the cull are left out; so is everything before the cover
//   (a drawing known to hide all that lies beneath it), groups included.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Clip.h"
#include "platform/core/FilterChain.h"
#include "platform/core/Geometry.h"

namespace plum {

/// One entry of a paint list.
struct PaintEntry {
  enum class Kind : uint8_t {
    Art,       // the clip's drawing
    Text,      // the clip's text, in its style
    Picture,   // the clip's picture (Bitmap)
    Group,     // the clip's pixels gathered apart, to be mixed toward white or masked
    Mask,      // the group's content is done: what follows, up to GroupEnd, is its mask
    GroupEnd,  // the group is put down where it stands
  };
  Kind kind = Kind::Art;
  const Clip* clip = nullptr;  // whose content or group
  Transform toDevice;          // the clip's own units to device pixels
  double alpha = 1;            // the clip's alpha times its ancestors'
  Point scale;                 // Art, Text: the raster scale step (rasterScales)
  uint32_t chain = 0;          // Art, Text, Picture: its filter chain in PaintList::chains (0: none)
  int32_t group = -1;          // the innermost Group entry it lies in (its index), -1 for none
  double brightness = 0;       // Group: its mix toward white, in [0, 1]
  bool masked = false;         // Group: a Mask entry follows its content
  Rect box;                    // Group: the device pixels it can reach, within the cull
};

struct PaintList {
  std::vector<PaintEntry> entries;
  std::vector<FilterChain> chains{FilterChain{}};  // chains[0] is the empty chain

  const FilterChain& chainOf(const PaintEntry& e) const { return chains[e.chain]; }
  void clear() {
    entries.clear();
    chains.resize(1);
  }
};

/// How one tree is walked onto a device.
struct PaintWalk {
  Transform stageToDevice;      // how the stage lies on the device: picks the raster scale steps
  Rect cull;                    // the device pixels wanted; drawings and pictures outside are left out
  const Clip* cover = nullptr;  // nothing before this drawing's own content is listed
};

/// Appends the paints of `root` (with its own position, alpha and visibility) placed by
/// `parentToDevice`, under `alpha` and `chain` from above it. `asMask`: the root counts as
/// shown whether or not it is (a mask, or art made ready before it shows).
void walkPaints(const Clip& root, const Transform& parentToDevice, double alpha, const PaintWalk& walk,
                PaintList& out, bool asMask = false, const FilterChain& chain = {});

/// The cache key part that tells one text field's look from another's: its style and its text.
std::string textKey(const std::string& text, const TextStyle& style);

/// Hands what a content entry shows to the maker of its kind: `art(const Art&)`,
/// `text(const std::string&, const TextStyle&)` or `picture(const std::shared_ptr<const Bitmap>&)`,
/// and returns what it made; a default result for an entry that is no content.
template <class MakeArt, class MakeText, class MakePicture>
auto makeContent(const PaintEntry& e, MakeArt&& art, MakeText&& text, MakePicture&& picture)
    -> decltype(art(*e.clip->art())) {
  switch (e.kind) {
    case PaintEntry::Kind::Art: return art(*e.clip->art());
    case PaintEntry::Kind::Text: return text(e.clip->text(), e.clip->textStyle());
    case PaintEntry::Kind::Picture: return picture(e.clip->bitmap());
    default: return {};
  }
}

/// The filters of `clip`'s ancestors as one chain, as walking down from the root gathers them.
FilterChain ancestorFilters(const Clip& clip);

}  // namespace plum
