// Tweens on clips: their easing from start to target, and their end with the clip.

#include <gtest/gtest.h>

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
