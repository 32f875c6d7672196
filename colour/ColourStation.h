#pragma once
// The colour station's operations that other screens and tests use.

#include "platform/core/ColorMatrix.h"

namespace plum {

class GameRoot;

/// The last colour built, kept by the root (nothing reads it back).
struct ColourState {
  ColorMatrix lastMatrix = kIdentityMatrix;
};

/// The matrix of colour option 1..6 (identity for any other number).
ColorMatrix colourOptionMatrix(int option);
/// Puts option 1..6's colour on the ten hair pieces, replacing any colour they had.
void applyColourOption(GameRoot& root, int option);
/// Takes the colour off the ten hair pieces.
void removeColour(GameRoot& root);

/// The colour screen's entry action.
void colourEntry(GameRoot& root);

}  // namespace plum
