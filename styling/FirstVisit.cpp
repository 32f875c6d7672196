#include "FirstVisit.h"
#include "Styling.h"

#include "HairPieces.h"
#include "ToolTray.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr const char* kTool = "iconsdrag_mc";
constexpr const char* kBar = "dreammc/barmc";
constexpr const char* kHead = "mainmodelMC_mc/headmc";
constexpr const char* kFrontHair = "mainmodelMC_mc/hairMC_mc";
constexpr const char* kHairHit = "mainmodelMC_mc/hairMC_mc/hitMc";
constexpr const char* kDryingHair = "mainmodelMC_mc/hairMC_mc/hairmc";
constexpr const char* kWholeHair = "mainmodelMC_mc/hairMC_mc/hairin1";
constexpr const char* kSparkle = "mainmodelMC_mc/hairMC_mc/animc";

constexpr const char* kBarClass = "brimble_2_153_446";
constexpr const char* kWholeHairClass = "brimble_2_574_389";
constexpr int kWholeHairEnd = 120;
constexpr int kTowelFrames[] = {23, 51, 71, 96};

int frameAt(GameRoot& root, const char* path) {
  Clip* c = root.find(path);
  return c ? c->currentFrame() : 0;
}

void playFrom(GameRoot& root, const char* path, int frame) {
  if (Clip* c = root.find(path)) c->playFrom(frame);
}

// The bar's last frame: the hair is dry. The dryer goes off the stage and the brush is offered.
void endOfDrying(GameRoot& root, Clip& bar) {
  bar.stop();
  root.stage().showCursor();
  parkTool(root, kDriedX);
  root.setVisible(kWholeHair, true);
  root.setVisible(kDryingHair, false);
  root.show("icons4_mc", 1);
  root.show(kHead, 1);
  playFrom(root, kSparkle, 2);
  root.show("dreammc", 3);  // takes the bar away, so nothing may touch it after this
}

// The towel animation's last frame: the hair is ready for styling.
void endOfWholeHair(GameRoot& root, Clip& anim) {
  anim.stop();
  for (const char* icon : kStylingIcons) root.show(icon, 1);
  showNext(root, true);
  root.setVisible("resetBut", true);
  root.show(kHead, 1);
  playFrom(root, kSparkle, 2);
  showBaseStyle(root);
  root.show(kFrontHair, 3);
}

}  // namespace

void beginFirstVisit(GameRoot& root) {
  showNext(root, false);
  root.setVisible("resetBut", false);
  root.show("icons0_mc", 1);
  for (const char* icon : kStylingIcons) root.show(icon, 2);
}

void dryHair(GameRoot& root) {
  if (frameAt(root, kTool) != kToolDryer) return;
  Clip* bar = root.find(kBar);
  if (!bar || bar->currentFrame() >= kBarFull) return;
  if (toolTouches(root, kHairHit)) {
    // The head and the blown hair come first: the step that fills the bar ends the drying, and
    // the end of drying has the last word on both.
    root.show(kHead, 3);
    root.show(kDryingHair, 2);
    bar->stepFrame();
  } else {
    root.show(kHead, 2);
    root.show(kDryingHair, 1);
  }
}

void layBrushOnHair(GameRoot& root) {
  if (frameAt(root, "dreammc") != 2 || frameAt(root, kWholeHair) != 1 || frameAt(root, kTool) != kBrushFrame) return;
  if (!toolTouches(root, kHairHit)) return;
  root.sound().rollsound();
  root.stage().showCursor();
  root.show("dreammc", 3);
  root.show("arrowMC1_mc", 3);
  root.show("hitter_mc", 1);
  root.setVisible(kHairHit, false);  // for the rest of the playthrough
  if (Clip* tool = root.find(kTool)) tool->showFrame(kToolParked);
  playFrom(root, kWholeHair, 2);
  parkTool(root, kParkedX);
}

void registerFirstVisitClasses(GameRoot& root) {
  Library& lib = root.library();
  lib.registerClass(kBarClass, [&root](Clip& clip) {
    clip.setFrameAction(1, [](Clip& self) { self.stop(); });
    clip.setFrameAction(kBarFull, [&root](Clip& self) { endOfDrying(root, self); });
  });
  lib.registerClass(kWholeHairClass, [&root](Clip& clip) {
    clip.setFrameAction(1, [](Clip& self) { self.stop(); });
    clip.setFrameAction(2, [&root](Clip&) {
      root.show(kHead, 3);
      root.sound().towelsound();
    });
    for (int f : kTowelFrames) clip.setFrameAction(f, [&root](Clip&) { root.sound().towelsound(); });
    clip.setFrameAction(61, [&root](Clip&) { root.show(kHead, 3); });
    clip.setFrameAction(kWholeHairEnd, [&root](Clip& self) { endOfWholeHair(root, self); });
  });
}

}  // namespace plum
