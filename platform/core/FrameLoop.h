#pragma once
// What every frame of the game does, whatever draws it: the time step, the work between frames,
// and an overlay layer above the game. The desktop window (platform/sdl) and the browser's frame
// driver each wrap their own event loop around one of these.
//
//   plum::FrameLoop loop(nowMs);               // nowMs: a monotonic clock in milliseconds
//   loop.addBetweenFrames([&] { http.pump(); pictures.pump(); });
//   loop.setOverlay(&houseAds);                // optional
//   loop.restart();                            // the first step counts from here
//   for (;;) {
//     double step = loop.step();               // real time since the last step, clamped
//     ... hand the pending input to loop.targetFor(point, game) ...
//     loop.frame(game, step);                  // between-frame work, overlay, then the game
//     ... draw game's root with loop.overlay()'s root above it ...
//   }
//
// The step is clamped to [0, kMaxStepMs], so a stall (a dragged window, a debugger, a tab in the
// background) does not fast-forward the game, and a clock that goes back does not rewind it.
// The overlay moves on before the game within a frame, so that what it raises now (an ad that
// arrived) reaches the game before the frame is drawn and the game can hide it unseen.

#include <functional>
#include <memory>
#include <vector>

#include "Geometry.h"
#include "StageSize.h"

namespace plum {

class Clip;
class Stage;

/// A layer drawn over the game with a stage of its own (the house ads). It is not part of the
/// game's display tree, so the game's squeeze never moves or scales it.
class OverlayLayer {
 public:
  virtual ~OverlayLayer() = default;
  /// The layer's stage: its root is drawn above the game's, its 800 x 600 units stretched over
  /// the whole surface (the game's stage is fitted inside it, keeping its shape), and the pointer
  /// events the layer takes go to it.
  virtual Stage& stage() = 0;
  /// Whether the pointer at `p` (the layer's units) belongs to the layer rather than the game.
  virtual bool takesPointer(Point p) const = 0;
  /// Offers the Back key to the layer first; true when the layer used it (the game then does
  /// not see it).
  virtual bool takeBack() = 0;
  /// Whether the layer wants the system cursor shown whatever the game says.
  virtual bool wantsCursor() const = 0;
  /// The drawing surface's size in pixels and its pixels per density-independent point (1/160
  /// inch), told every frame before the layer moves on.
  virtual void setSurface(int pixelWidth, int pixelHeight, double density) = 0;
  /// Moves the layer's own time on by `ms` and raises what that time brought.
  virtual void advance(double ms) = 0;
};

class FrameLoop {
 public:
  static constexpr double kMaxStepMs = 250;

  /// `nowMs` is the clock the steps are measured on (monotonic, in milliseconds).
  explicit FrameLoop(std::function<double()> nowMs);

  /// The clock's time now.
  double now() const { return now_(); }
  /// Starts counting the next step from now.
  void restart();
  /// The time since the last step (or restart), clamped to [0, kMaxStepMs].
  double step();

  /// Adds work done once every frame before anything moves on (a network pump, the picture
  /// decoder's pump, a look at an open save dialog), run in the order added.
  void addBetweenFrames(std::function<void()> work);
  /// Lays `layer` over the game (null for none). It must outlive its use here.
  void setOverlay(OverlayLayer* layer) { overlay_ = layer; }
  OverlayLayer* overlay() const { return overlay_; }

  /// Where a pointer event at `p` goes: the overlay's stage when the overlay takes it, else the
  /// game's.
  Stage& targetFor(Point p, Stage& game) const;
  /// Offers the Back key to the overlay; false when the game should have it.
  bool overlayTakesBack() const { return overlay_ && overlay_->takeBack(); }
  /// Whether the cursor shows: when the game or the overlay wants it.
  bool cursorShown(const Stage& game) const;

  /// The drawing surface as the overlay is told it in each frame.
  void setSurface(int pixelWidth, int pixelHeight, double density);

  /// One frame's moving on: the between-frame work, the overlay told the surface and moved on by
  /// `stepMs`, then the game.
  void frame(Stage& game, double stepMs);

 private:
  std::function<double()> now_;
  double last_ = 0;
  std::vector<std::function<void()>> betweenFrames_;
  OverlayLayer* overlay_ = nullptr;
  int surfaceWidth_ = kStageWidth, surfaceHeight_ = kStageHeight;
  double density_ = 1;
};

}  // namespace plum
