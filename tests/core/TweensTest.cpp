// Tweens on clips: their easing from start to target, and their end with the clip.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Tweens.h"
#include "CoreFixture.h"

namespace plum::test {
namespace {

// Starts tweens on bare clips without drawings and steps them by explicit times, so that the
// results do not depend on a real clock. Durations are in seconds while updates are in
// milliseconds, and starting a tween writes its first value at once.
class TweenTest : public CoreFixture {};

TEST_F(TweenTest, StrongEaseOutWritesItsStartValueAndEndsOnItsTarget) {
  symbols(R"(<symbol name="S" frames="1"/>)");
  auto clip = library_.create("S");
  Tweens tweens;
  auto id = tweens.start(clip, TweenProperty::X, 1000, 780, 1.0, Easing::StrongOut, 0);
  EXPECT_DOUBLE_EQ(clip->x, 1000);
  tweens.update(500);
  // Halfway through, 0.5 to the fifth power is 0.03125 of the way left: 1000 - 220 * 0.96875 =
  // 786.875.
  EXPECT_NEAR(clip->x, 1000 - 220 * (1 - 0.5 * 0.5 * 0.5 * 0.5 * 0.5), 1e-9);
  tweens.update(1500);
  EXPECT_DOUBLE_EQ(clip->x, 780);
  EXPECT_FALSE(tweens.running(id));
}

// A wobble swings to both sides of where it began, never further than its target, and comes to
// rest exactly where it began, also when it has no time at all.
TEST_F(TweenTest, AWobbleSwingsBothWaysAndEndsWhereItBegan) {
  symbols(R"(<symbol name="S" frames="1"/>)");
  auto clip = library_.create("S");
  Tweens tweens;
  auto id = tweens.start(clip, TweenProperty::X, 10, 16, 0.4, Easing::Wobble, 0);
  EXPECT_DOUBLE_EQ(clip->x, 10);
  double least = 10, most = 10;
  for (int ms = 0; ms <= 400; ms += 5) {
    tweens.update(ms);
    least = std::min(least, clip->x);
    most = std::max(most, clip->x);
  }
  // sin(4 pi t) (1 - t) peaks first at about t = 0.12 (0.87 of the way), the other way at 0.62.
  EXPECT_GT(most, 15) << "got " << most;
  EXPECT_LE(most, 16);
  EXPECT_LT(least, 8.5) << "got " << least;
  EXPECT_GT(least, 4);
  EXPECT_DOUBLE_EQ(clip->x, 10);
  EXPECT_FALSE(tweens.running(id));
  tweens.start(clip, TweenProperty::Y, 3, 9, 0, Easing::Wobble, 500);
  EXPECT_DOUBLE_EQ(clip->y, 3);
}

TEST_F(TweenTest, ATweenEndsWithItsClip) {
  symbols(R"(<symbol name="S" frames="1"/>)");
  auto clip = library_.create("S");
  Tweens tweens;
  auto id = tweens.start(clip, TweenProperty::Alpha, 0, 1, 1.0, Easing::Linear, 0);
  // This drops the test's only hold on the clip. Had the tween kept it alive, it would still be
  // running at 100 ms of its 1000.
  clip.reset();
  tweens.update(100);
  EXPECT_FALSE(tweens.running(id));
}

TEST_F(TweenTest, PhotoFlashEndsFullyVisibleWithoutWhiteness) {
  symbols(R"(<symbol name="S" frames="1"/>)");
  auto clip = library_.create("S");
  Tweens tweens;
  tweens.photoFlash(clip, 1.0, 0);
  EXPECT_DOUBLE_EQ(clip->alpha, 0);
  tweens.update(300);
  EXPECT_GT(clip->brightness, 0.5);
  tweens.update(1000);
  EXPECT_DOUBLE_EQ(clip->alpha, 1);
  EXPECT_DOUBLE_EQ(clip->brightness, 0);
}

}  // namespace
}  // namespace plum::test
