// The four-step colour adjustment that dyes the hair.

#include <gtest/gtest.h>

#include <cmath>

#include "colour/ColourAdjust.h"

namespace plum {
namespace {

struct Rgb {
  double r, g, b;
};

// Runs one colour through the matrix built from a. Listed in braces, the settings come in the
// order brightness, contrast, saturation, hue, and {} changes nothing.
Rgb apply(const ColourAdjust& a, Rgb in) {
  double px[4] = {in.r, in.g, in.b, 200};
  applyColourMatrix(colourAdjustMatrix(a), px);
  EXPECT_DOUBLE_EQ(px[3], 200) << "alpha passes through";
  return {px[0], px[1], px[2]};
}

constexpr Rgb kHairBrown{0x8B, 0x5A, 0x2B};

TEST(ColourAdjustTest, EachStepDoesWhatItsNameSays) {
  Rgb same = apply({}, kHairBrown);
  EXPECT_NEAR(same.r, kHairBrown.r, 1e-3);
  EXPECT_NEAR(same.b, kHairBrown.b, 1e-3);

  Rgb grey = apply({0, 0, -100, 0}, kHairBrown);
  EXPECT_NEAR(grey.r, grey.g, 1e-3);
  EXPECT_NEAR(grey.g, grey.b, 1e-3);
  EXPECT_NEAR(grey.r, 0.299 * 0x8B + 0.587 * 0x5A + 0.114 * 0x2B, 1e-3) << "the luma of the colour";

  Rgb turnedGrey = apply({0, 0, 0, 120}, {90, 90, 90});
  EXPECT_NEAR(turnedGrey.r, 90, 1e-3) << "a hue turn leaves greys alone";
  Rgb turned = apply({0, 0, 0, 120}, {200, 40, 40});
  EXPECT_GT(turned.g, turned.r) << "red turned a third of the way round is green";

  // Contrast 50 doubles the distance from 128: 148 is 20 above and goes to 168, 108 is 20 below
  // and goes to 88.
  Rgb spread = apply({0, 50, 0, 0}, {148, 108, 128});
  EXPECT_NEAR(spread.r, 128 + 2 * 20, 1e-3);
  EXPECT_NEAR(spread.g, 128 - 2 * 20, 1e-3);
  // At -100 the factor is 0, so 10 and 250 both collapse onto 128. The 1 + c / 50 of the positive
  // side would give -1 here, so the negative side needs a gentler slope.
  Rgb flat = apply({0, -100, 0, 0}, {10, 250, 128});
  EXPECT_NEAR(flat.r, 128, 1e-3);

  // Brightness is a percentage of 255, so 20 adds 51.
  Rgb brighter = apply({20, 0, 0, 0}, {10, 20, 30});
  EXPECT_NEAR(brighter.r, 10 + 51, 1e-3);
  Rgb clamped = apply({100, 0, 0, 0}, {200, 200, 200});
  EXPECT_DOUBLE_EQ(clamped.r, 255);
}

TEST(ColourAdjustTest, GreyWithContrastStillSpreadsTheGreys) {
  // Option 6 of the colour screen: no colour left, but light and dark hair stay apart, further
  // apart than without the contrast.
  constexpr Rgb kHighlight{0xB0, 0x7A, 0x45};
  Rgb light = apply({0, 55, -100, -35}, kHighlight);
  Rgb dark = apply({0, 55, -100, -35}, kHairBrown);
  Rgb lightFlat = apply({0, 0, -100, -35}, kHighlight);
  Rgb darkFlat = apply({0, 0, -100, -35}, kHairBrown);
  EXPECT_NEAR(light.r, light.b, 1e-3);
  EXPECT_NEAR(dark.g, dark.b, 1e-3);
  // The midpoint 128 cancels in the subtraction, leaving the flat gap times 1 + 55 / 50 = 2.1.
  // This holds only while neither lock is clamped at 0 or 255.
  EXPECT_NEAR(light.r - dark.r, (lightFlat.r - darkFlat.r) * (1 + 55.0 / 50), 1e-3);
}

TEST(ColourAdjustTest, ValuesOutsideTheirRangesAreClamped) {
  Rgb over = apply({0, 0, -500, 0}, kHairBrown);
  Rgb grey = apply({0, 0, -100, 0}, kHairBrown);
  EXPECT_NEAR(over.r, grey.r, 1e-3);
}

}  // namespace
}  // namespace plum
