#pragma once
// The page's loop: on every animation frame of the browser, hand the waiting input to the stage,
// then one frame of the shared FrameLoop (the work between frames added to loop(), then the
// stage advanced by the time since the last frame, at most FrameLoop::kMaxStepMs, so a tab that
// slept does not fast-forward the game), and draw the stage fitted to the whole page (its shape
// kept, centred, the screen's backdrop in the margins).
// Steps are measured on the animation frames' own timestamps; the first frame is a step of 0.
// The page lays no overlay over the game. After each frame but the first, the renderer's queued
// art (WebRenderer::prepareLater) is made a slice at a time while the frame has taken less than
// kPrepareWithinMs, so that it never holds up the first frame and a slice starts only with time
// left before the next.
//
//   web::WebLoop loop(renderer, game.stage);
//   loop.loop().addBetweenFrames([&] { http.pump(); });
//   loop.start();
//
// Input, in the canvas's pixels taken through the stage's fit (platform/core/StageFit.h), the one
// the last frame was drawn by: the first finger (or the mouse's left button) is the pointer, a move to
// it then a press; further fingers are ignored until it lifts. Escape and the browser's Back
// call stage.keyBack(); the page hidden or shown calls stage.setActive(false / true), each only
// when the state really changes. Sound can start only in the release of the player's first tap;
// a press made before then is offered to a filter (setPressBeforeSound), which may keep it and
// its release from the game: the tap that starts sound on the sound toggle must not turn the
// sound off.

#include <algorithm>
#include <functional>

#include "WebRenderer.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Stage.h"

namespace plum::web {

class WebLoop {
 public:
  static constexpr double kMaxStepMs = FrameLoop::kMaxStepMs;
  // The raster cache holds what the screen draws twice over (room for what its animations bring
  // in) and what is made ahead for the screens it leads to, at least kMinCacheBytes.
  static constexpr size_t kWorkingSets = 2;
  static constexpr size_t kMinCacheBytes = size_t(8) << 20;
  static constexpr double kPrepareWithinMs = 6;

  WebLoop(WebRenderer& renderer, Stage& stage) : renderer_(renderer), stage_(stage) {}

  /// The platform-neutral part of each frame: add the work between frames here.
  FrameLoop& loop() { return loop_; }
  /// Starts the loop on the browser's animation frames; returns at once.
  void start();
  /// One frame at `nowMs` (the browser's clock).
  void frame(double nowMs);
  /// Hands one input event (kinds as the page queues them, at a point of the canvas's pixels) to
  /// the stage, in stage units.
  void input(int kind, double x, double y);
  /// A press made before the player's first release (which starts sound) is kept from the game,
  /// with its release, when `swallow` says so for its point (stage units).
  void setPressBeforeSound(std::function<bool(Point)> swallow) { pressBeforeSound_ = std::move(swallow); }
  /// The raster cache's budget for what the renderer holds now (see kWorkingSets).
  static size_t cacheBudget(size_t frameBytes, size_t unshownBytes) {
    return std::max(kMinCacheBytes, kWorkingSets * frameBytes + unshownBytes);
  }
  int frames() const { return frames_; }
  /// Milliseconds the frames took in this program (input, game, drawing), summed and at most.
  double busyMs() const { return busyMs_; }
  double longestMs() const { return longestMs_; }
  /// The longest time between two animation frames' timestamps (what the page showed as a stall).
  double longestGapMs() const { return longestGapMs_; }
  /// Milliseconds of the frames spent making queued art, summed.
  double preparingMs() const { return preparingMs_; }

 private:
  WebRenderer& renderer_;
  Stage& stage_;
  double frameTime_ = 0;  // the animation frame's timestamp, the clock the steps are taken on
  FrameLoop loop_{[this] { return frameTime_; }};
  bool started_ = false;
  bool active_ = true;
  std::function<bool(Point)> pressBeforeSound_;
  bool swallowRelease_ = false;
  bool shownWhole_ = false;
  int width_ = 0, height_ = 0;
  int frames_ = 0;
  double busyMs_ = 0, longestMs_ = 0, longestGapMs_ = 0, preparingMs_ = 0;
};

}  // namespace plum::web
