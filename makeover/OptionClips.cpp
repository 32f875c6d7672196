#include "OptionClips.h"

#include <string>

#include "shell/GameRoot.h"

namespace plum {

namespace {

// One style clip class per hair piece; they differ only in their counter and in how many style
// frames they have (12 for a front strand, 4 for the back hair).
struct StyleClass {
  const char* name;
  int counter;  // 1 .. 10, the counter c1 .. c10
  int styles;
};
constexpr StyleClass kStyleClasses[] = {
    {"brimble_2_572_348", 1, 12}, {"brimble_2_376_270", 2, 12}, {"brimble_2_378_241", 3, 12},
    {"brimble_2_380_212", 4, 12}, {"brimble_2_382_182", 5, 12}, {"brimble_2_377_336", 6, 12},
    {"brimble_2_379_324", 7, 12}, {"brimble_2_381_312", 8, 12}, {"brimble_2_383_299", 9, 12},
    {"brimble_2_573_86", 10, 4},
};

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
constexpr double kRevealSeconds = 1.0;

void setUpStyleClip(GameRoot& root, const StyleClass& k, Clip& clip) {
  double& counter = root.playthrough.c[k.counter - 1];
  const int plain = k.styles + 1, toFirst = k.styles + 2, restore = k.styles + 3;
  clip.setFrameAction(1, [&counter](Clip& self) {
    self.stop();
    counter = 1;
  });
  for (int f = 2; f <= k.styles; ++f) clip.setFrameAction(f, [&counter, f](Clip&) { counter = f; });
  (void)plain;  // the unstyled frame carries no action
  clip.setFrameAction(toFirst, [](Clip& self) { self.showFrame(1); });
  // The restore reads the counter as it is now and always moves on to a style frame.
  clip.setFrameAction(restore, [&counter, styles = k.styles](Clip& self) {
    int remembered = int(counter);
    self.showFrame(remembered >= 2 && remembered <= styles ? remembered : 1);
  });
}

void startReveal(GameRoot& root, const RevealClass& k, Clip& holder, int option) {
  // Appended, not added to a temporary, which GCC 12 misreads as overlapping copies.
  std::string name(1, k.child);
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
        mask->playFrom(1);
        item->setMask(mask);
      }
      break;
  }
}

}  // namespace

void registerOptionClipClasses(GameRoot& root) {
  Library& lib = root.library();
  for (const StyleClass& k : kStyleClasses)
    lib.registerClass(k.name, [&root, &k](Clip& clip) { setUpStyleClip(root, k, clip); });
  for (const RevealClass& k : kRevealClasses) {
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
