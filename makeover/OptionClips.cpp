/*
 * Gives each listed library class a setup that hangs an action on frames 1 to 6 of its clips.
 * Reaching such a frame looks up the child for that option and brings it in with the effect its
 * table row chooses. The effects run on the stage's tweens and clock, except the mask, which is a
 * clip playing by itself.
 */
#include "OptionClips.h"

#include <string>

#include "shell/GameRoot.h"

namespace plum {

namespace {

enum class Reveal { PhotoFlash, Mask, FadeIn };
struct RevealClass {
  const char* name;
  char child;             // option children are named child letter + 1..6
  const char* maskClip;   // for Reveal::Mask
  Reveal effect;
};
constexpr RevealClass kRevealClasses[] = {
    {"brimble_2_189_407", 'e', nullptr, Reveal::PhotoFlash},  // earrings
    {"brimble_2_352_170", 'n', nullptr, Reveal::PhotoFlash},  // necklace
    {"brimble_2_353_162", 'd', nullptr, Reveal::PhotoFlash},  // dress
    {"brimble_2_567_400", 'c', nullptr, Reveal::PhotoFlash},  // cap
    {"brimble_2_787_122", 's', "shap_br", Reveal::Mask},      // eye shadow
    {"brimble_2_751_153", 'p', "shap_br", Reveal::Mask},      // blush
    {"brimble_2_763_145", 'l', "m1", Reveal::Mask},           // lips
    {"brimble_2_772_138", 'r', nullptr, Reveal::FadeIn},      // eyebrows
};
// Times the flash and the fade; a mask reveal lasts as long as its own clip plays.
constexpr double kRevealSeconds = 1.0;

void startReveal(GameRoot& root, const RevealClass& k, Clip& holder, int option) {
  // Appended, not added to a temporary, which GCC 12 misreads as overlapping copies.
  std::string name(1, k.child);
  // For the dress row, 'd' and option 3 give "d3"; a holder lacking that child shows no effect.
  name += std::to_string(option);
  Clip* item = holder.child(name);
  if (!item) return;
  Stage& stage = root.stage();
  switch (k.effect) {
    case Reveal::PhotoFlash:
      stage.tweens().photoFlash(item->shared_from_this(), kRevealSeconds, stage.clock().now());
      break;
    case Reveal::FadeIn:
      stage.tweens().start(item->shared_from_this(), TweenProperty::Alpha, 0, 1, kRevealSeconds, Easing::StrongOut,
                           stage.clock().now());
      break;
    case Reveal::Mask:
      if (Clip* mask = holder.child(k.maskClip)) {
        // Rewound first, so a repeated choice reveals from the start again.
        mask->playFrom(1);
        item->setMask(mask);
      }
      break;
  }
}

}  // namespace

void registerOptionClipClasses(GameRoot& root) {
  Library& lib = root.library();
  for (const RevealClass& k : kRevealClasses) {
    // Keeping a reference to k works because the table has static storage; root must outlive these
    // actions.
    lib.registerClass(k.name, [&root, &k](Clip& clip) {
      for (int option = 1; option <= 6; ++option)
        clip.setFrameAction(option, [&root, &k, option](Clip& self) {
          if (option == 1) self.stop();
          startReveal(root, k, self, option);
        });
    });
  }
}

}  // namespace plum
