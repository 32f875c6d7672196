// Frames and timers in one time order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Clock.h"

namespace plum::test {
namespace {

// Moves a Clock by hand and checks when its callbacks run, which goes first on a tie, and how
// partial waits add up. Frames fall every 33⅓ ms, and the int casts cut 66.67 to 66 in the log. At
// 100 ms the timer runs before the frame due at the same moment.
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
    // The callback holds id by reference, so it cancels with the value assigned after every()
    // returned.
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
  // The inner timer is due at 10, where the clock already stands, so advance must look for due
  // timers again before it returns.
  clock.after(10, [&] { clock.after(0, [&] { ran = true; }); });
  clock.advance(10);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace plum::test
