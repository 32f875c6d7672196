// Frames, timers and tweens in one time order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Tweens.h"
#include "CoreFixture.h"

namespace plum::test {
namespace {

TEST(ClockTest, FramesAndTimersInterleaveInTimeOrder) {
  Clock clock;
  std::vector<std::string> log;
  clock.onFrame([&] { log.push_back("frame" + std::to_string(clock.frameCount()) + "@" + std::to_string(int(clock.now()))); });
  clock.after(50, [&] { log.push_back("timer@" + std::to_string(int(clock.now()))); });
  clock.after(100, [&] { log.push_back("tie@" + std::to_string(int(clock.now()))); });
  clock.advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"frame1@33", "timer@50", "frame2@66", "tie@100", "frame3@100"}));
}

TEST(ClockTest, RepeatingTimersAndCancellingFromInside) {
  Clock clock;
  int ticks = 0;
  Clock::TimerId id = 0;
  id = clock.every(1000, [&] {
    if (++ticks == 3) clock.cancel(id);
  });
  clock.advance(10000);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(clock.pending(id));
}

TEST(ClockTest, WaitsAccumulateFractionsAndFramesAreExact) {
  Clock clock;
  clock.advance(10);
  clock.advanceFrames(30);
  EXPECT_EQ(clock.frameCount(), 30u);
  EXPECT_NEAR(clock.now(), 1010, 0.01);
  for (int i = 0; i < 3; ++i) clock.advance(1.0 / 3);
  EXPECT_NEAR(clock.now(), 1011, 0.01);
}

TEST(ClockTest, ATimerAddedForNowRunsBeforeTheWaitEnds) {
  Clock clock;
  bool ran = false;
  clock.after(10, [&] { clock.after(0, [&] { ran = true; }); });
  clock.advance(10);
  EXPECT_TRUE(ran);
}

class TweenTest : public CoreFixture {};

TEST_F(TweenTest, StrongEaseOutWritesItsStartValueAndEndsOnItsTarget) {
  symbols(R"(<symbol name="S" frames="1"/>)");
  auto clip = library_.create("S");
  Tweens tweens;
  auto id = tweens.start(clip, TweenProperty::X, 1000, 780, 1.0, Easing::StrongOut, 0);
  EXPECT_DOUBLE_EQ(clip->x, 1000);
  tweens.update(500);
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
