// The washing screen. Until the washing station itself lands, the screen has its entry steps
// and its Next button, shown at once, so the flow can be walked.

#include "shell/GameRoot.h"
#include "shell/Screens.h"

namespace plum {

namespace {

void mouseclick01(GameRoot& root, const PointerEvent& e) {
  if (e.targetName() == "nextBut") {
    root.sound().rollsound();
    root.stage().showCursor();
    root.stage().removeHandler(PointerEventType::Move, "mousemove01");
    root.stage().removeHandler(PointerEventType::Click, "mouseclick01");
    root.moveTo("page2");
  }
}

}  // namespace

void washingEntry(GameRoot& root) {
  root.promo().resetAndStartAtLevel(1);
  root.clip().showFrame(3);
  root.playWipe();
  root.show("draggermc", 2);
  root.show("arrowMC_mc", 3);
  root.show("paneltext_mc", 4);
  root.setVisible("nextBut", true);
  root.wireRollOver("nextBut");
  root.wireMoreGames();
  root.stage().addHandler(PointerEventType::Move, "mousemove01", [](const PointerEvent&) {});
  root.stage().addHandler(PointerEventType::Click, "mouseclick01",
                          [&root](const PointerEvent& e) { mouseclick01(root, e); });
}

}  // namespace plum
