// The colour screen (frame 5 of the root). No move of the screen flow leads here yet; its
// swatches, Reset, Next and Back come with the colour station.

#include "shell/ClientFigure.h"
#include "shell/GameRoot.h"
#include "shell/Screens.h"

namespace plum {

void colourEntry(GameRoot& root) {
  root.promo().resetAndStartAtLevel(1);
  root.clip().showFrame(5);
  root.playWipe();
  figureColourEntry(root);
  root.wireMoreGames();
  for (const char* b : {"backBut", "resetBut", "nextBut1"}) root.wireRollOver(b);
}

}  // namespace plum
