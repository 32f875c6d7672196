/*
 * Drives the game from the browser's animation frames: waiting input goes to the stage, the shared
 * loop steps the game, the stage is drawn, and time left over goes to preparing art. Input is
 * placed with the width and height of the last frame drawn, so these are refreshed only after the
 * step. start() sets the first size, which input() needs before any frame has run.
 */
#include "WebLoop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <utility>

#include "Browser.h"
#include "platform/core/StageFit.h"

namespace plum::web {

namespace {
enum InputKind { kMove = 1, kDown = 2, kUp = 3, kBack = 4, kInactive = 5, kActive = 6, kDownBeforeSound = 7 };

EM_BOOL onAnimationFrame(double now, void* loop) {
  static_cast<WebLoop*>(loop)->frame(now);
  return EM_TRUE;
}
}  // namespace

void WebLoop::start() {
  pw_input_start();
  int size[2] = {1, 1};
  pw_screen_size(size);
  width_ = size[0];
  height_ = size[1];
  emscripten_request_animation_frame_loop(onAnimationFrame, this);
}

void WebLoop::input(int kind, double x, double y) {
  // Through the fit of the frame on show when the finger came.
  const Clip* root = stage_.root();
  const Point p = fitStage(width_, height_, root ? root->localTransform() : Transform{}).toStage({x, y});
  switch (kind) {
    case kMove: stage_.pointerMove(p); break;
    case kDownBeforeSound:
      if (pressBeforeSound_ && pressBeforeSound_(p)) {
        swallowRelease_ = true;
        break;
      }
      stage_.pointerDown(p);
      break;
    case kDown: stage_.pointerDown(p); break;
    case kUp:
      // The flag is cleared as it is read, so one swallowed press drops one release and the next
      // release reaches the stage.
      if (std::exchange(swallowRelease_, false)) break;
      stage_.pointerUp(p);
      break;
    case kBack: stage_.keyBack(); break;
    case kInactive:
    case kActive:
      if (active_ != (kind == kActive)) {
        active_ = kind == kActive;
        stage_.setActive(active_);
      }
      break;
    default: break;
  }
}

void WebLoop::frame(double nowMs) {
  double began = emscripten_get_now();
  // Room for 64 events of three numbers each: kind, x and y. The loop asks again until the page
  // has none left.
  double events[3 * 64];
  for (int n; (n = pw_input_take(events, 64)) > 0;)
    for (int i = 0; i < n; ++i) input(int(events[3 * i]), events[3 * i + 1], events[3 * i + 2]);
  if (started_) longestGapMs_ = std::max(longestGapMs_, nowMs - frameTime_);
  frameTime_ = nowMs;
  if (!started_) {
    started_ = true;
    // frameTime_ must be set by now, since loop_ reads it as its clock.
    loop_.restart();
  }
  loop_.frame(stage_, loop_.step());
  int size[2] = {1, 1};
  pw_screen_size(size);
  width_ = size[0];
  height_ = size[1];
  // With 10 MiB in the frame and 3 MiB unshown the budget is 2 x 10 + 3 = 23 MiB; with 2 and 1 it
  // is raised to 8.
  auto fitCache = [this] { renderer_.setCacheBudget(cacheBudget(renderer_.frameBytes(), renderer_.unshownBytes())); };
  if (Clip* root = stage_.root()) renderer_.renderFrame(*root, width_, height_);
  // The page's loading picture stays until a frame has drawn everything it shows.
  if (!shownWhole_ && renderer_.lastFrameWhole()) {
    shownWhole_ = true;
    pw_page_shown();
  }
  fitCache();
  if (frames_ > 0) {
    double drawn = emscripten_get_now();
    // The limit counts from the start of the whole frame and is tested before each slice, so the
    // last slice may run past it.
    while (renderer_.preparesQueued() > 0 && emscripten_get_now() - began < kPrepareWithinMs && renderer_.prepareNext())
      fitCache();
    preparingMs_ += emscripten_get_now() - drawn;
  }
  ++frames_;
  double took = emscripten_get_now() - began;
  busyMs_ += took;
  longestMs_ = std::max(longestMs_, took);
}

}  // namespace plum::web
