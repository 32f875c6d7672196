/*
 * Runs timers and display frames in one time order by moving now_ from event to event up to a
 * target tick. Each pass of the loop in advanceTicks() searches the timers afresh, so a timer that
 * a timer's callback adds still runs in the same advance if it falls due by the target.
 */
#include "Clock.h"

#include <cmath>

namespace plum {

Clock::TimerId Clock::add(double ms, bool repeat, std::function<void()> fn) {
  int64_t ticks = std::max<int64_t>(0, std::llround(ms * kTicksPerMs));
  // A repeat is at least 3 ticks, as an interval of 0 marks a one-shot and would hold the loop at
  // one tick.
  if (repeat) ticks = std::max<int64_t>(ticks, kTicksPerMs);
  TimerId id = nextId_++;
  timers_[id] = Timer{now_ + ticks, repeat ? ticks : 0, nextOrder_++, std::move(fn)};
  return id;
}

Clock::TimerId Clock::after(double ms, std::function<void()> fn) { return add(ms, false, std::move(fn)); }
Clock::TimerId Clock::every(double ms, std::function<void()> fn) { return add(ms, true, std::move(fn)); }
void Clock::cancel(TimerId id) { timers_.erase(id); }

void Clock::advance(double ms) {
  // At 16.7 ms the product is 50.1: 50 ticks pass and about 0.1 is carried.
  double exact = ms * kTicksPerMs + carry_;
  int64_t whole = int64_t(std::floor(exact));
  carry_ = exact - double(whole);
  advanceTicks(whole);
}

void Clock::advanceTicks(int64_t ticks) {
  const int64_t target = now_ + std::max<int64_t>(0, ticks);
  for (;;) {
    int64_t nextFrame = int64_t(frames_ + 1) * kTicksPerFrame;
    // The earliest timer, first-made first among equals.
    auto soonest = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (soonest == timers_.end() || it->second.due < soonest->second.due ||
          (it->second.due == soonest->second.due && it->second.order < soonest->second.order))
        soonest = it;
    bool timerFirst = soonest != timers_.end() && soonest->second.due <= nextFrame;
    int64_t next = timerFirst ? soonest->second.due : nextFrame;
    if (next > target) break;
    if (next > now_) {
      now_ = next;
      if (onTimeMoved_) onTimeMoved_(now());
    }
    if (timerFirst) {
      TimerId id = soonest->first;
      auto fn = soonest->second.fn;  // a copy: the timer may cancel itself
      if (soonest->second.interval > 0) {
        soonest->second.due += soonest->second.interval;
        // A fresh order number puts the repeat behind timers already waiting for the same tick.
        soonest->second.order = nextOrder_++;
      } else {
        timers_.erase(soonest);
      }
      (void)id;
      fn();
    } else {
      ++frames_;
      if (onFrame_) onFrame_();
    }
  }
  if (target > now_) {
    now_ = target;
    if (onTimeMoved_) onTimeMoved_(now());
  }
}

}  // namespace plum
