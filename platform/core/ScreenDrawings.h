#pragma once
// What one frame of a symbol draws when it is first shown, read from the library alone: no clip
// is built and no frame action runs. A renderer can rasterise the list ahead of need (the next
// screen while the current one shows), so that the frame that shows it finds its pictures ready.
//
//   auto list = std::make_shared<const ScreenDrawings>(screenDrawings(library, "GameRoot", 4));
//   for (const ScreenDrawing& d : list->items) ...  // d.art or d.text, placed by d.toRoot
//
// The walk follows the timeline as a new instance shows it: every placement spanning the frame,
// bottom first; a child symbol at its frame 1 (a child marked `follow` at its holder's frame),
// placed and faded by its motion keys at that frame. Placements written invisible, or with no
// alpha left, are skipped with everything in them, as drawing skips them. What code does on
// entry (frames shown, children hidden, text or colours set, clips added) is not seen: the list
// is a forecast, and the frame that shows the screen makes whatever it missed.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Geometry.h"
#include "Symbol.h"

namespace plum {

class Library;

/// One drawing or text field of the list.
struct ScreenDrawing {
  /// The drawing; null for a text field.
  const Art* art = nullptr;
  /// A text field's initial text and style (empty text for a drawing).
  std::string text;
  TextStyle textStyle;
  /// From the drawing's (or field's) own coordinates to those of the walked symbol's instance.
  Transform toRoot;
};

struct ScreenDrawings {
  std::vector<ScreenDrawing> items;  // in drawing order, bottom first
};

/// The drawings and text fields that an instance of `symbol` draws on `frame` when it first shows
/// it. An unknown symbol or a frame outside 1..frames gives an empty list; a symbol that holds
/// itself (directly or not) is walked only as deep as the first repeat.
ScreenDrawings screenDrawings(const Library& library, std::string_view symbol, int frame);

/// Where the art a screen will show can be made ready before it shows: implemented by the
/// window (or the page) over its renderer, asked by the game.
class ArtPreparer {
 public:
  virtual ~ArtPreparer() = default;
  /// Rasterises `drawings` a little at a time when the loop has time over, as they would show
  /// with the walked symbol's instance placed on the stage by `rootToStage`. A later call queues
  /// behind the earlier ones.
  virtual void prepareSoon(std::shared_ptr<const ScreenDrawings> drawings, Transform rootToStage) = 0;
};

}  // namespace plum
