#pragma once
// The game clock: display frames at 30 per second and one-shot and repeating timers, all in one
// time order on one thread. The clock never reads a wall clock; it moves only when told.
//
// Time is kept in thirds of a millisecond so that frames (every 100 thirds) and whole-millisecond
// timers fall on exact ticks. At equal times, timers run before the frame.

#include <cstdint>
#include <functional>
#include <map>

namespace plum {

class Clock {
 public:
  static constexpr int kFrameRate = 30;
  using TimerId = unsigned;

  /// Milliseconds since the clock started.
  double now() const { return double(now_) / 3.0; }
  /// Display frames run so far.
  uint64_t frameCount() const { return frames_; }

  /// Runs `fn` once, `ms` milliseconds from now. Returns a handle that is never 0.
  TimerId after(double ms, std::function<void()> fn);
  /// Runs `fn` every `ms` milliseconds (at least 1) until cancelled.
  TimerId every(double ms, std::function<void()> fn);
  /// Cancels a timer; an unknown or finished handle is ignored.
  void cancel(TimerId id);
  bool pending(TimerId id) const { return timers_.count(id) > 0; }

  /// Called at each display frame.
  void onFrame(std::function<void()> fn) { onFrame_ = std::move(fn); }
  /// Called each time the clock reaches a new time, before what falls due then runs.
  void onTimeMoved(std::function<void(double ms)> fn) { onTimeMoved_ = std::move(fn); }

  /// Moves the clock on by `ms`; everything due at or before the new time has run on return.
  void advance(double ms);
  /// Moves the clock on by exactly `n` frame periods (n display frames run).
  void advanceFrames(int n) { advanceTicks(int64_t(n) * kTicksPerFrame); }

 private:
  static constexpr int64_t kTicksPerMs = 3;
  static constexpr int64_t kTicksPerFrame = 3000 / kFrameRate;

  struct Timer {
    int64_t due;
    int64_t interval;  // 0 for one-shot
    uint64_t order;
    std::function<void()> fn;
  };

  void advanceTicks(int64_t ticks);
  TimerId add(double ms, bool repeat, std::function<void()> fn);

  int64_t now_ = 0;
  uint64_t frames_ = 0;
  double carry_ = 0;  // fraction of a tick left over by advance()
  TimerId nextId_ = 1;
  uint64_t nextOrder_ = 0;
  std::map<TimerId, Timer> timers_;
  std::function<void()> onFrame_;
  std::function<void(double)> onTimeMoved_;
};

}  // namespace plum
