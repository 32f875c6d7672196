// The stage's fit onto screens of every shape: one scale on both axes, centred, at whole pixels,
// below the banner's strip when the game is squeezed; the pointer mapped back through the same fit.

#include "platform/core/StageFit.h"

#include <climits>
#include <cmath>
#include <limits>

#include "CoreFixture.h"

namespace plum::test {
namespace {

// Runs a table of screen sizes and root placements through the fit and checks that its parts
// agree: scale, area, margins, the covering backdrop and the way back from pixels to stage units.
// The later tests take the edges one by one: screens of the stage's own shape, touches outside the
// picture, and sizes of zero, below zero or near the integer limit. The last one searches a built
// clip tree for the drawing that can fill the margins.
struct FitCase {
  const char* what;
  int width, height;
  Transform placement;  // the game root's own placement (the squeeze)
  double scale;
  Rect area;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The scale is the smaller of the two axes' ratios: at 1920 x 1080, min(2.4, 1.8) = 1.8 makes the
// picture 1440 wide and leaves 240 on each side. A squeeze lowers the height first: 0.8 of 600
// leaves 480 pixels, so the width shrinks to 640 as well.
const FitCase kCases[] = {
    {"4:3 at the stage's own size", 800, 600, {}, 1, {0, 0, 800, 600}},
    {"4:3 larger", 1024, 768, {}, 1.28, {0, 0, 1024, 768}},
    {"16:9", 1920, 1080, {}, 1.8, {240, 0, 1440, 1080}},
    {"portrait tablet", 768, 1024, {}, 0.96, {0, 224, 768, 576}},
    {"phone, half pixels rounded", 390, 844, {}, 0.4875, {0, 276, 390, 293}},
    // A 180-pixel banner on a screen 1920 high: 56.25 stage units; the rest is 1740 pixels.
    {"portrait phone squeezed", 1080, 1920, {1, 543.75 / 600, 0, 56.25}, 1.35, {0, 645, 1080, 810}},
    {"4:3 squeezed: the stage narrows too", 800, 600, {1, 0.8, 0, 120}, 0.8, {80, 120, 640, 480}},
    {"one pixel", 1, 1, {}, 1.0 / 800, {0, 0, 1, 1}},
    {"a squeeze past the screen is the whole screen's strip", 800, 600, {1, 0.5, 0, 5000}, 0, {400, 600, 0, 0}},
    {"a placement that is no number is none", 1920, 1080, {1, kNaN, 0, 56}, 1.8, {240, 0, 1440, 1080}},
    {"a placement that scales to nothing is none", 1920, 1080, {1, 0, 0, 56}, 1.8, {240, 0, 1440, 1080}},
};

TEST(StageFitTest, TheStageKeepsItsShapeCentredInWhatTheScreenLeaves) {
  for (const FitCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const StageFit fit = fitStage(c.width, c.height, c.placement);
    EXPECT_DOUBLE_EQ(fit.scale, c.scale);
    EXPECT_DOUBLE_EQ(fit.area.x, c.area.x);
    EXPECT_DOUBLE_EQ(fit.area.y, c.area.y);
    EXPECT_DOUBLE_EQ(fit.area.width, c.area.width);
    EXPECT_DOUBLE_EQ(fit.area.height, c.area.height);
    // An empty area comes with scale 0, and the tolerances below divide by the scale.
    if (fit.area.empty()) continue;
    // The root, placed as it is, lands on the area, one scale on both axes.
    const bool placed = std::isfinite(c.placement.sy) && c.placement.sy != 0;
    // The placement applies first, then the fit, which has to undo the squeeze: with sy 0.8 and a
    // final scale of 0.8, the fit itself has sx 0.8 but sy 1.
    const Transform rootToDevice = fit.stageToDevice * (placed ? c.placement : Transform{});
    EXPECT_DOUBLE_EQ(rootToDevice.sx, rootToDevice.sy) << "her shape is kept";
    const Rect drawn = rootToDevice.apply(Rect{0, 0, Stage::kWidth, Stage::kHeight});
    EXPECT_NEAR(drawn.x, fit.area.x, 1e-9);
    EXPECT_NEAR(drawn.y, fit.area.y, 1e-9);
    // The area is rounded to whole pixels but the scale is not: on the 390-wide phone the drawing
    // is 292.5 high and the area 293.
    EXPECT_NEAR(drawn.right(), fit.area.right(), 0.5);
    EXPECT_NEAR(drawn.bottom(), fit.area.bottom(), 0.5);
    // A touch in the middle of the picture is the middle of the root.
    const Point middle = fit.toStage(fit.area.centre());
    const Point rootMiddle = (placed ? c.placement : Transform{}).apply(Point{400, 300});
    EXPECT_NEAR(middle.x, rootMiddle.x, 1 / fit.scale) << "within a pixel";
    EXPECT_NEAR(middle.y, rootMiddle.y, 1 / fit.scale);
    // The margins' backdrop covers the whole screen, keeping its shape.
    const Rect cover = fit.coverToDevice.apply(Rect{0, 0, Stage::kWidth, Stage::kHeight});
    EXPECT_DOUBLE_EQ(fit.coverToDevice.sx, fit.coverToDevice.sy);
    EXPECT_LE(cover.x, 0);
    EXPECT_LE(cover.y, 0);
    EXPECT_GE(cover.right(), c.width);
    EXPECT_GE(cover.bottom(), c.height);
    // The area and its margins tile the screen.
    double total = fit.area.width * fit.area.height;
    // A margin with a negative side counts as nothing, so two negative sides cannot multiply into
    // a false positive area.
    for (const Rect& m : fit.margins()) total += std::max(m.width, 0.0) * std::max(m.height, 0.0);
    EXPECT_DOUBLE_EQ(total, double(c.width) * c.height);
  }
}

TEST(StageFitTest, AtTheStagesOwnShapeTheFitIsTheStretchItReplaces) {
  for (auto [w, h] : {std::pair{800, 600}, {1024, 768}, {1600, 1200}}) {
    const StageFit fit = fitStage(w, h);
    EXPECT_FALSE(fit.hasMargins()) << w << " x " << h;
    EXPECT_EQ(fit.stageToDevice.sx, w / Stage::kWidth);
    EXPECT_EQ(fit.stageToDevice.sy, h / Stage::kHeight);
    EXPECT_EQ(fit.stageToDevice.tx, 0);
    EXPECT_EQ(fit.stageToDevice.ty, 0);
  }
  EXPECT_TRUE(fitStage(1920, 1080).hasMargins());
}

// The picture spans x 240 to 1680 here, so 10 and 1910 clamp to 0 and 800, while y still goes
// through the scale: 540 / 1.8 = 300.
TEST(StageFitTest, ATouchInAMarginIsTakenToTheStagesEdge) {
  const StageFit wide = fitStage(1920, 1080);
  const Point left = wide.toStage({10, 540}), right = wide.toStage({1910, 540});
  EXPECT_DOUBLE_EQ(left.x, 0);
  EXPECT_DOUBLE_EQ(left.y, 300);
  EXPECT_DOUBLE_EQ(right.x, 800);
  const StageFit tall = fitStage(768, 1024);
  EXPECT_DOUBLE_EQ(tall.toStage({384, 5}).y, 0);
  EXPECT_DOUBLE_EQ(tall.toStage({384, 1020}).y, 600);
  EXPECT_DOUBLE_EQ(tall.toStage({384, 224 + 96}).y, 100) << "inside the picture: through the scale";
  // Comparisons with NaN are false, so a plain clamp can let it through.
  const Point nowhere = tall.toStage({kNaN, kNaN});
  EXPECT_TRUE(std::isfinite(nowhere.x) && std::isfinite(nowhere.y)) << "a point that is no number stays on the stage";
}

TEST(StageFitTest, AScreenWithoutPixelsDrawsNothingAndMapsEveryTouchSomewhereFinite) {
  for (auto [w, h] : {std::pair{0, 0}, {0, 600}, {800, 0}, {-5, -5}}) {
    const StageFit fit = fitStage(w, h);
    EXPECT_EQ(fit.scale, 0) << w << " x " << h;
    EXPECT_TRUE(fit.area.empty());
    const Point p = fit.toStage({100, 100});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  // The widest int against a single row: the centring has to stay within range, and the one-pixel
  // height must not round away to zero.
  const StageFit huge = fitStage(INT_MAX, 1);
  EXPECT_TRUE(std::isfinite(huge.area.x) && huge.area.right() <= double(INT_MAX));
  EXPECT_DOUBLE_EQ(huge.area.height, 1);
}

class ScreenBackdropTest : public CoreFixture {};

// The small drawing covers too little, and the one at x 10 leaves a strip bare on the left. The
// third fits exactly; the last, twice as wide from -400, reaches 1200 and so covers the stage too.
TEST_F(ScreenBackdropTest, TheLowestVisibleDrawingOverTheWholeStage) {
  art("small.svg", "0 0 100 100");
  art("full.svg", "0 0 800 600");
  symbols(R"(<symbol name="Root" frames="2">
               <art src="small.svg"/>
               <art src="full.svg" frames="1" x="10"/>
               <art src="full.svg" frames="1-2"/>
               <art src="full.svg" frames="1-2" scaleX="2" x="-400"/>
             </symbol>)");
  auto root = library_.create("Root");
  const Clip* backdrop = screenBackdrop(*root);
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop->x, 0) << "the one moved off the stage's corner is not it";
  // The search hands back a const clip; the const is cast off to hide that clip in the tree
  // itself, so that the second search passes over it.
  const_cast<Clip*>(backdrop)->visible = false;
  backdrop = screenBackdrop(*root);
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop->x, -400) << "a hidden one is not, the next one is";
  auto bare = std::make_shared<Clip>(library_, nullptr);
  EXPECT_EQ(screenBackdrop(*bare), nullptr);
}

}  // namespace
}  // namespace plum::test
