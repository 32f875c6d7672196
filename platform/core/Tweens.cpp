/*
 * Changes clips over time: each tween holds a function of eased progress and a weak reference to
 * its clip, so it never keeps the clip alive. start and photoFlash build such tweens and hand them
 * to add, and update works progress out afresh from the time it is given, so uneven steps do not
 * accumulate error.
 */
#include "Tweens.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Clip.h"

namespace plum {

double ease(Easing easing, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (easing) {
    case Easing::Linear: return t;
    case Easing::StrongOut: return 1 - std::pow(1 - t, 5);
    // Two full swings that die away to 0, so the value ends back at `from`: 0.875 at t = 1/8,
    // -0.625 at t = 3/8.
    case Easing::Wobble: return std::sin(4 * std::numbers::pi * t) * (1 - t);
  }
  return t;
}

namespace {
double& field(Clip& c, TweenProperty p) {
  switch (p) {
    case TweenProperty::X: return c.x;
    case TweenProperty::Y: return c.y;
    case TweenProperty::ScaleX: return c.scaleX;
    case TweenProperty::ScaleY: return c.scaleY;
    case TweenProperty::Alpha: return c.alpha;
  }
  return c.x;
}
}  // namespace

Tweens::TweenId Tweens::add(Tween tween, double now) {
  TweenId id = nextId_++;
  // Sets the starting value at once, without waiting for the next update.
  if (auto c = tween.clip.lock()) tween.apply(*c, ease(tween.easing, 0));
  // A tween without length jumps to its end and is not stored, which also keeps update from
  // dividing by zero.
  if (tween.durationMs <= 0) {
    if (auto c = tween.clip.lock()) tween.apply(*c, ease(tween.easing, 1));
    return id;
  }
  tweens_.emplace(id, std::move(tween));
  return id;
}

Tweens::TweenId Tweens::start(const std::shared_ptr<Clip>& clip, TweenProperty property, double from,
                              double to, double seconds, Easing easing, double now) {
  return add(Tween{clip, [=](Clip& c, double k) { field(c, property) = from + (to - from) * k; }, easing,
                   now, seconds * 1000},
             now);
}

Tweens::TweenId Tweens::photoFlash(const std::shared_ptr<Clip>& clip, double seconds, double now) {
  // Brightens to white over the first third while coming into view, then settles to its colours.
  auto apply = [](Clip& c, double k) {
    c.alpha = std::min(1.0, k * 3);
    // Both branches meet at brightness 1 when k is 1/3; at 2/3 it is down to 0.5.
    c.brightness = k < 1.0 / 3 ? k * 3 : (1 - k) * 1.5;
    if (k >= 1) c.brightness = 0;
  };
  return add(Tween{clip, apply, Easing::Linear, now, seconds * 1000}, now);
}

void Tweens::update(double now) {
  std::vector<TweenId> done;
  // A snapshot of ids: nothing here runs game code, but be safe if a clip's removal frees another.
  for (auto& [id, t] : tweens_) {
    auto c = t.clip.lock();
    if (!c) {
      done.push_back(id);
      continue;
    }
    double progress = std::clamp((now - t.start) / t.durationMs, 0.0, 1.0);
    t.apply(*c, ease(t.easing, progress));
    if (progress >= 1) done.push_back(id);
  }
  // Erased only after the loop, since erasing inside it would invalidate the iterator.
  for (auto id : done) tweens_.erase(id);
}

}  // namespace plum
