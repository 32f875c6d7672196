#pragma once
// The styling station's fields that outlive its screen, kept by the game root: a fade goes on
// while the figure moves to the next screen.

#include "StyleFades.h"

namespace plum {

struct StylingState {
  StyleFades fades;
};

}  // namespace plum
