// The frame actions of the washing screen's clip classes. The washing figure's frames are the
// phases of the wash; the timed clips on them (the pour, the progress clips, the rinse) move the
// figure on to the next phase when they reach their last frame.

#include <initializer_list>
#include <string_view>

#include "Washing.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

using namespace washing;

// Lets go of the clip at `path` if it is the one being dragged, shows `frame` on it and parks it
// off the stage, where it can touch nothing.
void park(GameRoot& root, std::string_view path, int frame) {
  Clip* clip = root.find(path);
  if (!clip) return;
  if (root.stage().dragged() == clip) root.stage().stopDrag();
  clip->showFrame(frame);
  clip->x = kOffStageX;
}

void setButtonMode(GameRoot& root, std::string_view path) {
  if (Clip* clip = root.find(path)) clip->buttonMode = true;
}

// Phase 3: the shampoo is on the hair; the lather clip goes under the finger.
void startLathering(GameRoot& root) {
  root.showFrame(kPanel, kPromptLather);
  root.showFrame(kArrow, kArrowHair);
  root.showFrame(kBottle, kItemAtRest);
  if (Clip* lather = root.find(kLatherClip)) {
    lather->showFrame(kLatherOn);
    root.stage().startDrag(*lather);
  }
  root.answers().answer(ClientEvent::Lather);
}

// Phase 4: the hair is foamy; the shower head waits for a press.
void readyShower(GameRoot& root) {
  root.stage().showCursor();
  park(root, kLatherClip, kLatherIdle);
  root.showFrame(kPanel, kPromptShower);
  root.showFrame(kArrow, kArrowNone);
  setButtonMode(root, kShowerHead);
}

// Phase 5: the hair is rinsed; the towel can be taken.
void readyTowel(GameRoot& root) {
  root.stage().showCursor();
  root.showFrame(kPanel, kPromptTowel);
  setButtonMode(root, kTowel);
}

// Phase 6: the hair is dry; the towel goes away and Next comes.
void finishWash(GameRoot& root) {
  root.stage().showCursor();
  park(root, kCarried, kCarryNothing);
  root.showFrame(kPanel, kPromptNothing);
  root.showFrame(kArrow, kArrowNone);
  root.setVisible(kNext, true);
}

struct PhaseArrival {
  Phase phase;
  void (*run)(GameRoot&);
};
constexpr PhaseArrival kPhaseArrivals[] = {
    {kLathering, startLathering},
    {kRinsing, readyShower},
    {kTowelling, readyTowel},
    {kDone, finishWash},
};

// The washing figure: it rests on frame 1 until the bottle is dropped; frame 2 has no action of
// its own, the pour clip on it plays by itself.
void figureClass(GameRoot& root, Clip& figure) {
  figure.setFrameAction(kWaiting, [](Clip& self) { self.stop(); });
  for (const auto& arrival : kPhaseArrivals)
    figure.setFrameAction(arrival.phase, [&root, run = arrival.run](Clip&) {
      run(root);
      showWashingHand(root);
    });
}

// A clip that ends by stopping on its last frame and moving the figure on to `next`.
void endsIntoPhase(GameRoot& root, Clip& clip, int lastFrame, Phase next) {
  clip.setFrameAction(lastFrame, [&root, next](Clip& self) {
    self.stop();
    root.showFrame(kFigure, next);
  });
}

void stopsOnFirstFrame(Clip& clip) {
  clip.setFrameAction(1, [](Clip& self) { self.stop(); });
}

// The sound cues of the timed clips.
constexpr int kSprayFrames[] = {8, 15, 23};
constexpr int kTowelRubFrames[] = {22, 63, 102, 144, 180};
constexpr int kShowerFrame = 20;

void washingIntroClass(GameRoot& root, Clip& intro) {
  intro.setFrameAction(kIntroEnd, [&root](Clip& self) {
    self.stop();
    root.showFrame(kPanel, kPromptShampoo);
    setButtonMode(root, kBottle);
    showWashingHand(root);
  });
}

void pourClass(GameRoot& root, Clip& pour) {
  for (int frame : kSprayFrames) pour.setFrameAction(frame, [&root](Clip&) { root.sound().spraysound(); });
  endsIntoPhase(root, pour, kPourEnd, kLathering);
}

void latherProgressClass(GameRoot& root, Clip& progress) {
  stopsOnFirstFrame(progress);
  endsIntoPhase(root, progress, kProgressEnd, kRinsing);
}

void showerClass(GameRoot& root, Clip& shower) {
  stopsOnFirstFrame(shower);
  shower.setFrameAction(kShowerFrame, [&root](Clip&) { root.sound().showersound(); });
  shower.setFrameAction(kShowerEnd, [](Clip& self) { self.stop(); });
}

void rinseClass(GameRoot& root, Clip& rinse) {
  stopsOnFirstFrame(rinse);
  endsIntoPhase(root, rinse, kRinseEnd, kTowelling);
}

void towelProgressClass(GameRoot& root, Clip& progress) {
  stopsOnFirstFrame(progress);
  for (int frame : kTowelRubFrames) progress.setFrameAction(frame, [&root](Clip&) { root.sound().towelsound(); });
  endsIntoPhase(root, progress, kProgressEnd, kDone);
}

// Slides the prompt panel in from the right. One slide at a time: a new one replaces the
// running one, or the two would fight over x until the older one ended.
void slidePanel(GameRoot& root, Clip& panel) {
  Tweens& tweens = root.stage().tweens();
  tweens.stop(root.station<WashingState>().textMC1);
  root.station<WashingState>().textMC1 = tweens.start(panel.shared_from_this(), TweenProperty::X, kPanelFromX, kPanelRestX,
                                      kPanelSlideSeconds, Easing::StrongOut, root.stage().clock().now());
}

// The prompt panel: every prompt that asks something of the player slides in; the "nothing
// waits" frame stays where it is.
void panelClass(GameRoot& root, Clip& panel) {
  panel.setFrameAction(kPromptShampoo, [&root](Clip& self) {
    self.stop();
    self.mouseChildren = false;
    slidePanel(root, self);
  });
  for (int frame : {kPromptShower, kPromptTowel, kPromptLather})
    panel.setFrameAction(frame, [&root](Clip& self) { slidePanel(root, self); });
}

struct WashingClass {
  const char* name;
  void (*setUp)(GameRoot&, Clip&);
};
constexpr WashingClass kClasses[] = {
    {"brimble_2_520_38", figureClass},         // mainmodel_mc, the washing figure
    {"brimble_2_558_68", washingIntroClass},   // the washing intro, 80 frames
    {"brimble_2_527_50", pourClass},           // the pour, on the figure's frame 2
    {"brimble_2_529_53", latherProgressClass}, // dir01
    {"brimble_2_508_59", showerClass},         // sh1, the shower head
    {"brimble_2_530_62", rinseClass},          // sh2
    {"brimble_2_531_65", towelProgressClass},  // dir02
    {"brimble_2_405_71", panelClass},          // paneltext_mc
};

}  // namespace

void registerWashingClasses(GameRoot& root) {
  for (const auto& c : kClasses)
    root.library().registerClass(c.name, [&root, setUp = c.setUp](Clip& clip) { setUp(root, clip); });
}

}  // namespace plum
