/*
 * Pairs each style clip, held weakly, with the tween fading it; starting and settling both go
 * through stopFade, which prunes first, while the two const queries skip ended entries without
 * removing them.
 */
#include "StyleFades.h"

#include <algorithm>

namespace plum {

void StyleFades::prune(Stage& stage) {
  std::erase_if(fades_, [&](const Fade& f) { return f.style.expired() || !stage.tweens().running(f.tween); });
}

void StyleFades::start(Stage& stage, Clip& style, double from, double to) {
  // Comes before the push below, or stopFade would stop and forget the new fade as well.
  stopFade(stage, style);
  Tweens::TweenId id = stage.tweens().start(style.shared_from_this(), TweenProperty::Alpha, from, to, kSeconds,
                                            Easing::StrongOut, stage.clock().now());
  fades_.push_back({style.weak_from_this(), id});
}

void StyleFades::settle(Stage& stage, Clip& style) {
  stopFade(stage, style);
  style.alpha = 1;
}

void StyleFades::stopFade(Stage& stage, const Clip& style) {
  prune(stage);
  for (const Fade& f : fades_)
    if (f.style.lock().get() == &style) stage.tweens().stop(f.tween);
  // Entries go only after the loop above has used their tween ids; an expired clip locks to null
  // and never matches.
  std::erase_if(fades_, [&](const Fade& f) { return f.style.lock().get() == &style; });
}

bool StyleFades::fading(Stage& stage, const Clip& style) const {
  return std::any_of(fades_.begin(), fades_.end(), [&](const Fade& f) {
    return f.style.lock().get() == &style && stage.tweens().running(f.tween);
  });
}

int StyleFades::running(Stage& stage) const {
  return int(std::count_if(fades_.begin(), fades_.end(),
                           [&](const Fade& f) { return !f.style.expired() && stage.tweens().running(f.tween); }));
}

}  // namespace plum
