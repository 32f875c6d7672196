// The stage's mapping onto a target and the few scale steps rasters are made at.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "platform/core/RasterScale.h"

namespace plum::test {
namespace {

// Checks the fit that stretches each axis on its own, its inverse, and the rounding of scales up
// to steps; 1920 / 800 gives 2.4 and 1080 / 600 gives 1.8.
TEST(StageMapping, ExactFitStretchesTheStageOverTheTarget) {
  Transform t = exactFit(1920, 1080);
  EXPECT_DOUBLE_EQ(t.sx, 2.4);
  EXPECT_DOUBLE_EQ(t.sy, 1.8);
  Point corner = t.apply(Point{800, 600});
  EXPECT_DOUBLE_EQ(corner.x, 1920);
  EXPECT_DOUBLE_EQ(corner.y, 1080);
  Transform back = inverse(Transform{2, 4, 10, 20});
  Point p = back.apply(Point{30, 60});
  EXPECT_DOUBLE_EQ(p.x, 10);
  EXPECT_DOUBLE_EQ(p.y, 10);
  // An axis scaled to zero cannot be undone, so its inverse is zero, not a division by zero.
  Transform flat = inverse(Transform{0, 2, 5, 5});
  EXPECT_EQ(flat.sx, 0);
  EXPECT_EQ(flat.tx, 0);
}

// Above an eighth the steps are eighths (2.3 gives 2.375), below it halvings down to 1/1024; a
// hair over a step stays on it.
TEST(StageMapping, ScalesAreRoundedUpToAFewSteps) {
  const std::pair<double, double> cases[] = {
      {1, 1},          {1.0000000001, 1}, {0.9999999, 1},  {1.01, 1.125},  {0.7, 0.75},
      {1.5, 1.5},      {2.3, 2.375},      {0.125, 0.125},  {0.1, 0.125},   {0.05, 0.0625},
      {0.03, 0.03125}, {1e-6, 1.0 / 1024}, {0, 0},         {-1, 0},        {NAN, 0},
      {INFINITY, 0},
  };
  for (auto [in, want] : cases) EXPECT_DOUBLE_EQ(quantiseScale(in), want) << "scale " << in;
}

}  // namespace
}  // namespace plum::test
