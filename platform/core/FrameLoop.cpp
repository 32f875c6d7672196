/*
 * Measures clamped time steps and spends each one in a fixed order, with the overlay ahead of the
 * game for time and for pointers alike.
 */
#include "FrameLoop.h"

#include <algorithm>

#include "Stage.h"

namespace plum {

FrameLoop::FrameLoop(std::function<double()> nowMs) : now_(std::move(nowMs)) { last_ = now_(); }

void FrameLoop::restart() { last_ = now_(); }

double FrameLoop::step() {
  double t = now_();
  double elapsed = t - last_;
  // The raw reading is kept, so time beyond the clamp is dropped and not owed: after a 1000 ms
  // stall this step is 250, and the next counts from here.
  last_ = t;
  return std::clamp(elapsed, 0.0, kMaxStepMs);
}

void FrameLoop::addBetweenFrames(std::function<void()> work) { betweenFrames_.push_back(std::move(work)); }

Stage& FrameLoop::targetFor(Point p, Stage& game) const {
  return overlay_ && overlay_->takesPointer(p) ? overlay_->stage() : game;
}

bool FrameLoop::cursorShown(const Stage& game) const {
  return game.cursorShown() || (overlay_ && overlay_->wantsCursor());
}

void FrameLoop::setSurface(int pixelWidth, int pixelHeight, double density) {
  surfaceWidth_ = pixelWidth;
  surfaceHeight_ = pixelHeight;
  density_ = density;
}

void FrameLoop::frame(Stage& game, double stepMs) {
  for (auto& work : betweenFrames_) work();
  if (overlay_) {
    overlay_->setSurface(surfaceWidth_, surfaceHeight_, density_);
    overlay_->advance(stepMs);
  }
  game.advance(stepMs);
}

}  // namespace plum
