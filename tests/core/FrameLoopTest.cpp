// The frame loop on a clock the test moves: steps clamped both ways, the work between frames, and
// the overlay moved on before the game, told the surface first, offered the pointer and the Back key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Stage.h"

namespace plum::test {
namespace {

// Runs a FrameLoop against a hand-set time source and an overlay that writes each call it receives
// to a shared log, so that one list shows the order of pumps, overlay and game. The overlay
// borrows the log by reference, which therefore has to outlive it. Its own Stage stands apart from
// the game's, and the tests tell the two by address and by clock time. The flags for the Back key
// and the cursor start false and are switched on midway through a test.
struct RecordingOverlay final : OverlayLayer {
  explicit RecordingOverlay(std::vector<std::string>& log) : log(log) {}
  Stage& stage() override { return own; }
  // Splits the surface at x 400: a point at 600 belongs to the overlay, one at 100 to the game.
  bool takesPointer(Point p) const override { return p.x >= 400; }
  bool takeBack() override {
    log.push_back("back");
    return usesBack;
  }
  bool wantsCursor() const override { return cursor; }
  void setSurface(int w, int h, double density) override {
    log.push_back("surface " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(int(density * 10)));
  }
  void advance(double ms) override {
    log.push_back("overlay " + std::to_string(int(ms)));
    own.advance(ms);
  }
  std::vector<std::string>& log;
  Stage own;
  bool usesBack = false;
  bool cursor = false;
};

TEST(FrameLoopTest, StepsAreTheClocksTimeClampedToTheMaximumAndNeverBack) {
  double t = 1000;
  FrameLoop loop([&] { return t; });
  struct Case {
    double advanceBy;
    double step;
  } cases[] = {{16, 16}, {0, 0}, {FrameLoop::kMaxStepMs + 5000, FrameLoop::kMaxStepMs}, {-300, 0}, {33.5, 33.5}};
  // The cases share one running time, so their order matters. After the move back by 300 the loop
  // must count from the lower reading, or the following 33.5 would give a step of 0.
  for (const auto& c : cases) {
    t += c.advanceBy;
    EXPECT_DOUBLE_EQ(loop.step(), c.step) << "after the clock moved " << c.advanceBy;
  }
  t += 100;
  // Restarting drops the 100 ms that passed before it, leaving only the 10 added afterwards.
  loop.restart();
  t += 10;
  EXPECT_DOUBLE_EQ(loop.step(), 10) << "a restart counts from itself";
}

TEST(FrameLoopTest, AFrameDoesTheWorkBetweenFramesThenTheOverlayThenTheGame) {
  std::vector<std::string> log;
  FrameLoop loop([] { return 0.0; });
  Stage game;
  // A timer due after 1 ms marks the point in the frame at which the game's clock moves.
  game.clock().after(1, [&] { log.push_back("game"); });
  loop.addBetweenFrames([&] { log.push_back("pump net"); });
  loop.addBetweenFrames([&] { log.push_back("pump pictures"); });
  loop.frame(game, 20);
  EXPECT_EQ(log, (std::vector<std::string>{"pump net", "pump pictures", "game"})) << "without an overlay";
  EXPECT_DOUBLE_EQ(game.clock().now(), 20);

  log.clear();
  RecordingOverlay overlay(log);
  loop.setOverlay(&overlay);
  // The size is kept until the next frame: the log has the surface entry after both pumps, not
  // ahead of them. The density of 2 is logged times ten, as 20.
  loop.setSurface(1600, 1200, 2);
  // The first timer ran once and is spent, so the second frame needs a new one.
  game.clock().after(1, [&] { log.push_back("game"); });
  loop.frame(game, 30);
  EXPECT_EQ(log, (std::vector<std::string>{"pump net", "pump pictures", "surface 1600x1200 20", "overlay 30", "game"}));
  EXPECT_DOUBLE_EQ(overlay.own.clock().now(), 30);
  EXPECT_DOUBLE_EQ(game.clock().now(), 50);
}

TEST(FrameLoopTest, TheOverlayIsOfferedThePointerTheBackKeyAndTheCursor) {
  std::vector<std::string> log;
  FrameLoop loop([] { return 0.0; });
  Stage game;
  EXPECT_EQ(&loop.targetFor({600, 10}, game), &game) << "no overlay: everything is the game's";
  EXPECT_FALSE(loop.overlayTakesBack());

  RecordingOverlay overlay(log);
  loop.setOverlay(&overlay);
  EXPECT_EQ(&loop.targetFor({600, 10}, game), &overlay.own);
  EXPECT_EQ(&loop.targetFor({100, 10}, game), &game);
  // Asking is logged even when the answer is no, hence two "back" entries below.
  EXPECT_FALSE(loop.overlayTakesBack()) << "an overlay that does not use the key leaves it to the game";
  overlay.usesBack = true;
  EXPECT_TRUE(loop.overlayTakesBack());
  EXPECT_EQ(log, (std::vector<std::string>{"back", "back"}));

  game.hideCursor();
  EXPECT_FALSE(loop.cursorShown(game));
  overlay.cursor = true;
  EXPECT_TRUE(loop.cursorShown(game)) << "the overlay's card wants the cursor whatever the game says";
}

}  // namespace
}  // namespace plum::test
