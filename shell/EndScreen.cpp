// The end screen: the finished look at full size on her backdrop, Replay and Save.

#include "ClientFigure.h"
#include "GameRoot.h"
#include "Screens.h"

namespace plum {

namespace {

void replayFunc(GameRoot& root) {
  root.sound().rollsound1();
  root.moveTo("startpage");
}

}  // namespace

void endEntry(GameRoot& root) {
  for (const char* o : {"progressBar", "loadedholder", "alertMC", "xmlImageHolder"}) root.setVisible(o, false);
  root.promo().toggleAdVisibility();
  root.promo().ads.addNotShow = true;
  root.promo().showEndImage();
  root.promo().showPopUp();
  root.clip().showFrame(7);
  root.playWipe();
  root.show("mainmodelMC_mc/hand_mc", 1);
  root.sound().finishsound();
  figureEndEntry(root);
  root.wireMoreGames();
  if (Clip* replay = root.find("replayBut"))
    replay->addHandler(PointerEventType::Click, "replayFunc", [&root](const PointerEvent&) { replayFunc(root); });
  root.wireRollOver("replayBut");
  root.wireRollOver("saveBut");
}

}  // namespace plum
