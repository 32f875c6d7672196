#pragma once
// The colour adjustment that dyes the hair: one 4 x 5 colour matrix built from four values.
//
// The four steps act on the colour in this order: hue, then saturation, then contrast, then
// brightness (the matrix is Brightness x Contrast x Saturation x Hue).
// - Hue (degrees, -180..180) turns every colour around the grey axis (1, 1, 1): greys stay.
// - Saturation (-100..100) moves each colour toward its own grey (-100: grey) or away from it
//   (100: twice as far). Grey is the luma 0.299 R + 0.587 G + 0.114 B.
// - Contrast (-100..100) draws the channels toward mid-grey 128 (-100: flat grey) or spreads them
//   from it (100: three times as far).
// - Brightness (-100..100) shifts the channels by up to 255 down or up.
// Alpha passes through unchanged.

#include "platform/core/ColorMatrix.h"

namespace plum {

struct ColourAdjust {
  double brightness = 0;
  double contrast = 0;
  double saturation = 0;
  double hue = 0;
};

/// The matrix of the adjustment (values outside their ranges are clamped).
ColorMatrix colourAdjustMatrix(const ColourAdjust& adjust);

/// The matrix applied to one unpremultiplied colour (0..255 each, results clamped), as the
/// renderer applies it.
void applyColourMatrix(const ColorMatrix& m, double rgba[4]);

}  // namespace plum
