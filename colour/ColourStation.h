#pragma once
// The colour station's operations that other screens and tests use.

#include "platform/core/ColorMatrix.h"
#include "platform/core/ScreenDrawings.h"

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
/// What the colour screen's entry changes of the figure (its head, hand, cloth and place), as
/// its entry makes the changes, so that its drawings can be made before it shows.
ScreenChanges colourForecast(GameRoot& root);

}  // namespace plum
