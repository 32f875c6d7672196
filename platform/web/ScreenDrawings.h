#pragma once
// What a frame of a symbol shows when it is first entered, read from the library alone: the
// drawings placed on that frame and, down the tree, those of each child placed there on the
// child's first frame (a child that follows its holder on the holder's frame), each with the
// scale its placements stack up to. Hidden and transparent placements show nothing and are left
// out. The page uses it to fetch and rasterise a screen's drawings while the screen before it is
// on show.
//
// The scales are those of the placements (motion keys and what code does on entry left out):
// exact for the usual still placements, close for the rest.

#include <vector>

#include "platform/core/Library.h"

namespace plum::web {

struct ScreenDrawing {
  const Art* art = nullptr;
  double scaleX = 1, scaleY = 1;  // stage units per drawing unit, always positive
};

/// Each (drawing, scale) once, bottom first. A frame outside 1..frames, or a symbol placed
/// inside itself, adds nothing more; symbols nest at most kMaxDrawingDepth deep.
std::vector<ScreenDrawing> drawingsOfFrame(const Library& library, const Symbol& symbol, int frame);

inline constexpr int kMaxDrawingDepth = 32;

}  // namespace plum::web
