#include "FirstVisit.h"
#include "Styling.h"

#include "HairPieces.h"
#include "ToolTray.h"
#include "shell/ClientFigure.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr const char* kBar = "dreammc/barmc";
constexpr const char* kDryingHair = "mainmodelMC_mc/hairMC_mc/hairmc";
constexpr const char* kSparkle = "mainmodelMC_mc/hairMC_mc/animc";

constexpr const char* kBarClass = "brimble_2_153_446";
constexpr const char* kWholeHairClass = "brimble_2_574_389";
constexpr int kWholeHairEnd = 120;
constexpr int kTowelFrames[] = {23, 51, 71, 96};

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
  root.showFrame("icons4_mc", 1);
  root.showFrame(kFigureHead, 1);
  playFrom(root, kSparkle, 2);
  root.showFrame("dreammc", 3);  // takes the bar away, so nothing may touch it after this
}

// The towel animation's last frame: the hair is ready for styling.
void endOfWholeHair(GameRoot& root, Clip& anim) {
  anim.stop();
  for (const char* icon : kStylingIcons) root.showFrame(icon, 1);
  showNext(root, true);
  root.setVisible("resetBut", true);
  root.showFrame(kFigureHead, 1);
  playFrom(root, kSparkle, 2);
  showBaseStyle(root);
  root.showFrame(kFrontHair, 3);
  // The make-up screen will show her hair as it is now, not as it came in.
  root.forecastChanged();
}

}  // namespace

ScreenChanges unstyledHairChanges() {
  auto on = [](int piece, const char* child, int frame) {
    return frameChange(std::string(hairPiecePath(piece)) + "/" + child, frame);
  };
  // In this order: the holds idle, then the back hair's change and style, then the strands'.
  ScreenChanges c;
  for (int s = 1; s <= kFrontStrands; ++s) c.push_back(on(s, kHoldClip, kFrontHoldIdle));
  c.push_back(on(kBackHair, kHoldClip, kBackHoldIdle));
  c.push_back(on(kBackHair, kChangeClip, kBackChangeRest));
  c.push_back(on(kBackHair, kStyleClip, kBaseStyle));
  for (int s = 1; s <= kFrontStrands; ++s) c.push_back(on(s, kChangeClip, kFrontChangeRest));
  for (int s = 1; s <= kFrontStrands; ++s) c.push_back(on(s, kStyleClip, kFrontUnstyled));
  return c;
}

void unstyleHair(GameRoot& root) { applyScreenChanges(root.clip(), unstyledHairChanges()); }

ScreenChanges firstVisitChanges() {
  ScreenChanges c = nextChanges(false);
  c.push_back(visibilityChange("resetBut", false));
  c.push_back(frameChange("icons0_mc", 1));
  for (const char* icon : kStylingIcons) c.push_back(frameChange(icon, 2));
  return c;
}

void beginFirstVisit(GameRoot& root) { applyScreenChanges(root.clip(), firstVisitChanges()); }

void dryHair(GameRoot& root) {
  if (root.frameAt(kTool) != kToolDryer) return;
  Clip* bar = root.find(kBar);
  if (!bar || bar->currentFrame() >= kBarFull) return;
  if (toolTouches(root, kHairHit)) {
    // The head and the blown hair come first: the step that fills the bar ends the drying, and
    // the end of drying has the last word on both.
    root.showFrame(kFigureHead, 3);
    root.showFrame(kDryingHair, 2);
    bar->stepFrame();
  } else {
    root.showFrame(kFigureHead, 2);
    root.showFrame(kDryingHair, 1);
  }
}

void layBrushOnHair(GameRoot& root) {
  if (root.frameAt("dreammc") != 2 || root.frameAt(kWholeHair) != 1 || root.frameAt(kTool) != toolFrame(Tool::Brush)) return;
  if (!toolTouches(root, kHairHit)) return;
  root.sound().rollsound();
  root.stage().showCursor();
  root.showFrame("dreammc", 3);
  root.showFrame(kHintArrow, kArrowWholeHair);
  root.showFrame("hitter_mc", 1);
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
      root.showFrame(kFigureHead, 3);
      root.sound().towelsound();
    });
    for (int f : kTowelFrames) clip.setFrameAction(f, [&root](Clip&) { root.sound().towelsound(); });
    clip.setFrameAction(61, [&root](Clip&) { root.showFrame(kFigureHead, 3); });
    clip.setFrameAction(kWholeHairEnd, [&root](Clip& self) { endOfWholeHair(root, self); });
  });
}

}  // namespace plum
