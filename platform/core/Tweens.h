#pragma once
// Tweens: a numeric property of a clip animated over a duration in seconds, and the two
// transitions built on them (fade and photo flash). A tween writes its start value when it
// starts; it ends by itself, or when its clip goes away, or when stopped.

#include <functional>
#include <map>
#include <memory>

namespace plum {

class Clip;

enum class TweenProperty { X, Y, ScaleX, ScaleY, Alpha };

enum class Easing {
  Linear,
  StrongOut,  // 1 - (1 - t/d)^5 of the way at time t of duration d
  // Out towards the target and back past the start, twice, dying away: sin(4 pi t/d) (1 - t/d)
  // of the way. It ends on the start value, not on the target (a shake that ends where it began).
  Wobble,
};

double ease(Easing easing, double t);  // t in 0..1

class Tweens {
 public:
  using TweenId = unsigned;

  /// Animates `property` of `clip` from `from` to `to` over `seconds`, starting at `now` (ms).
  TweenId start(const std::shared_ptr<Clip>& clip, TweenProperty property, double from, double to,
                double seconds, Easing easing, double now);
  /// The photo-flash reveal: the clip comes into view through a burst of white, over `seconds`
  /// at constant speed.
  TweenId photoFlash(const std::shared_ptr<Clip>& clip, double seconds, double now);
  void stop(TweenId id) { tweens_.erase(id); }
  bool running(TweenId id) const { return tweens_.count(id) > 0; }
  size_t count() const { return tweens_.size(); }

  /// Writes every running tween's value for time `now` (ms); finished ones end.
  void update(double now);

 private:
  struct Tween {
    std::weak_ptr<Clip> clip;
    std::function<void(Clip&, double progress)> apply;  // progress 0..1 after easing
    Easing easing;
    double start;
    double durationMs;
  };
  TweenId add(Tween tween, double now);

  TweenId nextId_ = 1;
  std::map<TweenId, Tween> tweens_;
};

}  // namespace plum
