// The make-up screen. Until the make-over panel lands, the screen shows the face view with Back
// and Finish, so the flow can be walked.

#include <string>
#include <utility>

#include "shell/ClientFigure.h"
#include "shell/GameRoot.h"
#include "shell/Screens.h"

namespace plum {

namespace {

constexpr std::pair<const char*, int> kBackResets[] = {
    {"fulldress_mc", 13}, {"hat_mc", 7}, {"earings_mc", 7}, {"necklas_mc", 7},
    {"headmc/mainMc/lip", 1}, {"headmc/mainMc/blush", 7}, {"headmc/mainMc/eye/eyeshadow", 7},
    {"headmc/mainMc/eye/eyelense", 1},
};

void mouseclick(GameRoot& root, const PointerEvent& e) {
  const std::string& name = e.targetName();
  if (name == "backBut11") {
    root.sound().rollsound1();
    // Back takes off the outfit and the make-up; the eyebrows and the head keep their frames.
    for (int i = 0; i < 8; ++i) root.playthrough.c[i] = 1;
    for (auto [part, frame] : kBackResets) root.show(std::string("mainmodelMC_mc/") + part, frame);
    root.playWipe();
    root.stage().removeHandler(PointerEventType::Click, "mouseclick");
    root.moveTo("page2");
  } else if (name == "finishBut") {
    root.sound().rollsound1();
    root.stage().removeHandler(PointerEventType::Click, "mouseclick");
    root.moveTo("endpage");
  }
}

}  // namespace

void makeupEntry(GameRoot& root) {
  root.promo().resetAndStartAtLevel(1);
  root.clip().showFrame(6);
  root.playWipe();
  figureMakeupEntry(root);
  root.setVisible("finishBut", true);
  root.wireMoreGames();
  for (const char* b : {"backBut11", "finishBut"}) root.wireRollOver(b);
  root.stage().addHandler(PointerEventType::Click, "mouseclick", [&root](const PointerEvent& e) { mouseclick(root, e); });
}

}  // namespace plum
