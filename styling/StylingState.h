#pragma once
// The styling station's fields, kept by the game root: a fade goes on while the figure moves to
// the next screen, and a stroke of the finger spans several pointer events.

#include "StyleFades.h"

namespace plum {

struct StylingState {
  StyleFades fades;
  /// The piece the finger's stroke last worked (1 to 10), 0 for none; see ToolStrokes.h.
  int strokePiece = 0;
  /// Next was refused with a piece held: the hint hand shows the release buttons until none is.
  bool finishHint = false;
};

}  // namespace plum
