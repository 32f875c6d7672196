#pragma once
// The fades of the hair pieces' style clips, run on the game clock by the change animations.
//
// A style clip has at most one fade at a time: a new fade on it stops the one still running, so
// a fade-in that starts while the fade-out has not finished takes over from it. A fade belongs
// to no clip that can vanish under it; when a later tool, a release or Reset drops a change
// animation halfway, the styling station settles that piece, which stops its fade and shows the
// style clip fully at once. So a style clip always ends fully visible.

#include <memory>
#include <vector>

#include "platform/core/Clip.h"
#include "platform/core/Stage.h"

namespace plum {

class StyleFades {
 public:
  static constexpr double kSeconds = 0.5;

  /// Fades `style`'s opacity from `from` to `to` over 0.5 s, strong ease-out, from now on.
  void start(Stage& stage, Clip& style, double from, double to);
  /// Stops the fade running on `style`, if any, and shows it at full opacity.
  void settle(Stage& stage, Clip& style);
  /// Whether a fade still runs on `style`.
  bool fading(Stage& stage, const Clip& style) const;
  /// How many fades still run, on any style clip.
  int running(Stage& stage) const;

 private:
  struct Fade {
    std::weak_ptr<Clip> style;
    Tweens::TweenId tween = 0;
  };
  // Forgets fades that ended and fades of clips that are gone.
  void prune(Stage& stage);
  // Stops the fade on `style` without touching its opacity.
  void stopFade(Stage& stage, const Clip& style);

  std::vector<Fade> fades_;
};

}  // namespace plum
