// The styling screen: its entry action and its three stage handlers. The tool tray and the hair
// tools come with the styling station; until then Next leads on whenever no piece is held.

#include "HairPieces.h"
#include "shell/ClientFigure.h"
#include "shell/GameRoot.h"
#include "shell/Screens.h"

namespace plum {

namespace {


void removeHandlers(GameRoot& root) {
  root.stage().removeHandler(PointerEventType::Press, "mousedown1");
  root.stage().removeHandler(PointerEventType::Release, "mouseup1");
  root.stage().removeHandler(PointerEventType::Move, "mousemove1");
}

void mousedown1(GameRoot& root, const PointerEvent& e) {
  if (e.targetName() == "nextBut1") {
    root.sound().rollsound();
    root.stage().showCursor();
    root.show("removeMC_mc", 1);
    if (hairFinished(root)) {
      removeHandlers(root);
      root.moveTo("page4");
    } else {
      root.playWipe();
      if (Clip* notice = root.find("removeMC_mc")) notice->playFrom(2);
    }
  }
}

}  // namespace

void stylingEntry(GameRoot& root) {
  root.promo().resetAndStartAtLevel(1);
  root.clip().showFrame(4);
  root.playWipe();
  root.show("dreammc", 3);
  root.show("removeMC_mc", 1);
  root.show("arrowMC1_mc", 1);
  root.show("icons0_mc", 2);
  for (const char* icon : {"icons1_mc", "icons2_mc", "icons3_mc", "icons4_mc", "icons5_mc"}) root.show(icon, 1);
  root.show("iconsdrag_mc", 7);
  root.setVisible("nextBut1", true);
  root.setVisible("resetBut", true);
  figureStylingEntry(root);
  if (!root.playthrough.bool_) {
    root.playthrough.bool_ = true;
    root.setVisible("nextBut1", false);
    root.setVisible("resetBut", false);
    root.show("icons0_mc", 1);
    for (const char* icon : {"icons1_mc", "icons2_mc", "icons3_mc", "icons4_mc", "icons5_mc"}) root.show(icon, 2);
    figureFirstVisit(root);
    // Until the tray lands there is no drying step to unlock Next, so the first visit leaves
    // Next shown.
    root.setVisible("nextBut1", true);
  }
  for (const char* b : {"resetBut", "nextBut1"}) root.wireRollOver(b);
  root.wireMoreGames();
  root.stage().addHandler(PointerEventType::Press, "mousedown1", [&root](const PointerEvent& e) { mousedown1(root, e); });
  root.stage().addHandler(PointerEventType::Release, "mouseup1", [](const PointerEvent&) {});
  root.stage().addHandler(PointerEventType::Move, "mousemove1", [](const PointerEvent&) {});
}

}  // namespace plum
