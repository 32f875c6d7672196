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
// entry is seen only as far as it is given as a list of changes (frames shown, clips hidden or
// shown, clips placed), the same list the entry applies with applyScreenChanges; anything else
// (text or colours set, clips added) is not seen: the list is a forecast, and the frame that
// shows the screen makes whatever it missed.
//
// A live instance of the symbol can be given: a child it holds now under the same name and
// symbol, which the frame keeps (its placement spans both frames), is listed as it draws now,
// with its own frames and state, rather than as a new one.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Geometry.h"
#include "Symbol.h"

namespace plum {

class Clip;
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

/// One thing a screen's entry does to a clip that changes what the screen draws.
struct ScreenChange {
  /// Instance names below the symbol's instance, joined by '/'.
  std::string path;
  /// The frame the clip shows (0 leaves its frame alone).
  int frame = 0;
  /// Whether the clip shows (unset leaves it).
  std::optional<bool> visible;
  /// Where the clip stands in its parent: position and scale (unset leaves them).
  std::optional<Transform> place;
};
using ScreenChanges = std::vector<ScreenChange>;

inline ScreenChange frameChange(std::string path, int frame) { return {std::move(path), frame, {}, {}}; }
inline ScreenChange visibilityChange(std::string path, bool visible) { return {std::move(path), 0, visible, {}}; }
inline ScreenChange placeChange(std::string path, Transform place) { return {std::move(path), 0, {}, place}; }
/// Appends `more` to `changes`.
inline void append(ScreenChanges& changes, const ScreenChanges& more) {
  changes.insert(changes.end(), more.begin(), more.end());
}

/// Applies the changes in order to the clips below `root` (each by Clip::find; a missing clip is
/// passed over): the frame by showFrame (its action runs), then visibility, then the place.
void applyScreenChanges(Clip& root, const ScreenChanges& changes);

/// The drawings and text fields that an instance of `symbol` draws on `frame` when it first shows
/// it, after `changes`; `live`, when given, is the instance as it stands now (see above). An
/// unknown symbol or a frame outside 1..frames gives an empty list; a symbol that holds itself
/// (directly or not) is walked only as deep as the first repeat.
ScreenDrawings screenDrawings(const Library& library, std::string_view symbol, int frame,
                              const ScreenChanges& changes = {}, const Clip* live = nullptr);

/// Where the art a screen will show can be made ready before it shows: implemented by the
/// window (or the page) over its renderer, asked by the game.
class ArtPreparer {
 public:
  virtual ~ArtPreparer() = default;
  /// `drawings` are what the screens that may come next show: rasterises them a little at a time
  /// when the loop has time over, as they would show with the walked symbol's instance placed on
  /// the stage by `rootToStage`, and keeps them until they show. The list replaces any earlier
  /// one. `newScreen`: a screen has just begun, and what only the screens before it drew may go;
  /// false when the screen shown has changed what comes next.
  virtual void prepareSoon(std::shared_ptr<const ScreenDrawings> drawings, Transform rootToStage, bool newScreen) = 0;
};

}  // namespace plum
