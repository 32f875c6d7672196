#pragma once
// The 800 x 600 stage: the root clip, the game clock, pointer dispatch, dragging, the cursor,
// stage-wide handlers, the Back key and activation. The window (or a scenario) hands events in;
// nothing here reads a device or a wall clock.
//
// How a pointer event travels: the stage finds the target, the topmost visible element under the
// point (a clip whose children do not take the pointer is itself the target; drawings are never
// targets, their clip is). The event runs the handlers of the target and then of each ancestor up
// to the root, then the stage-wide handlers. A click is a press and a release on the same target.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Clip.h"
#include "Clock.h"
#include "Events.h"
#include "PointerHandlers.h"
#include "StageSize.h"
#include "Tweens.h"

namespace plum {

class Stage {
 public:
  static constexpr double kWidth = kStageWidth;
  static constexpr double kHeight = kStageHeight;

  Stage();

  void setRoot(std::shared_ptr<Clip> root);
  Clip* root() const { return root_.get(); }
  const std::shared_ptr<Clip>& rootPtr() const { return root_; }

  Clock& clock() { return clock_; }
  Tweens& tweens() { return tweens_; }
  /// Moves time on: frames, timers and tweens in time order.
  void advance(double ms) { clock_.advance(ms); }

  // Pointer input, in stage units.
  void pointerMove(Point p);
  void pointerDown(Point p);
  void pointerUp(Point p);
  Point pointer() const { return pointer_; }
  /// True from a pointer-down to its pointer-up (the finger on the glass, the button held).
  bool pointerIsDown() const { return pointerIsDown_; }
  /// While the pointer is down: what the press landed on (null when it landed on nothing or that
  /// element has gone), or what a carry made the press's target since.
  Clip* pressTarget() const { return pressTarget_.lock().get(); }
  /// How far the pointer may wander, down, before the press is a carry instead of a tap.
  static constexpr double kCarrySlop = 8;
  /// True once the pointer, down, has gone further than `kCarrySlop` from where it was pressed;
  /// it stays true, even if the pointer comes back, until the release's handlers have run.
  bool pressIsCarry() const { return carrying_; }
  /// The press now counts as made on `clip`: its release on `clip` is a click on `clip`, as the
  /// second tap of a tap-to-take, tap-to-drop game piece would be.
  void retargetPress(Clip& clip) { pressTarget_ = clip.weak_from_this(); }
  /// The pointer is up again without a release: the press ends in no release and no click.
  void forgetPress() {
    pressTarget_.reset();
    pointerIsDown_ = false;
    carrying_ = false;
  }
  /// The topmost element under `p` that can be a pointer target, or null.
  Clip* targetAt(Point p) const;

  // Stage-wide pointer handlers; registering a key already registered for that event does nothing.
  void addHandler(PointerEventType type, std::string key, PointerHandler handler) {
    handlers_.add(type, std::move(key), std::move(handler));
  }
  void removeHandler(PointerEventType type, std::string_view key) { handlers_.remove(type, key); }
  bool hasHandler(PointerEventType type, std::string_view key) const { return handlers_.has(type, key); }

  // Dragging with the clip's origin locked under the pointer.
  void startDrag(Clip& clip);
  void stopDrag();
  /// The dragged clip, or null.
  Clip* dragged() const { return dragged_.lock().get(); }

  // The system cursor.
  void showCursor() { cursorShown_ = true; }
  void hideCursor() { cursorShown_ = false; }
  bool cursorShown() const { return cursorShown_; }

  // App-wide key and activation handlers (registering a key twice does nothing).
  void addKeyHandler(std::string key, KeyHandler handler);
  void addActivationHandler(std::string key, ActivationHandler handler);
  /// Hands the Back key to the key handlers; it is always consumed.
  void keyBack();
  void setActive(bool active);

  /// Advances every playing clip by one frame, parents before children; clips created during
  /// this frame start moving on the next one.
  void advanceClips();

 private:
  void dispatch(PointerEventType type, Clip* target);
  void updateHover(Clip* target);
  void followDrag();
  void noteCarry();

  std::shared_ptr<Clip> root_;
  Clock clock_;
  Tweens tweens_;
  Point pointer_{-1, -1};
  std::weak_ptr<Clip> pressTarget_;
  bool pointerIsDown_ = false;
  Point pressPoint_;
  bool carrying_ = false;
  std::vector<std::weak_ptr<Clip>> hoverChain_;
  PointerHandlers handlers_;
  std::weak_ptr<Clip> dragged_;
  bool cursorShown_ = true;
  std::vector<std::pair<std::string, KeyHandler>> keyHandlers_;
  std::vector<std::pair<std::string, ActivationHandler>> activationHandlers_;
};

}  // namespace plum
