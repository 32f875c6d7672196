// The colour screen (frame 5 of the root): six swatches dye the styled hair, Reset takes the
// colour off, Next keeps it for the make-up screen, Back returns to styling without it.

#include <string>

#include "ColourAdjust.h"
#include "ColourStation.h"
#include "shell/ClientFigure.h"
#include "shell/GameRoot.h"
#include "shell/Screens.h"

namespace plum {

namespace {

struct ColourOption {
  const char* swatch;
  ColourAdjust adjust;  // brightness, contrast, saturation, hue
};
constexpr ColourOption kOptions[] = {
    {"coloropt1_mc", {0, 0, 100, 10}},   {"coloropt2_mc", {0, 50, -30, -140}}, {"coloropt3_mc", {20, 50, 90, 55}},
    {"coloropt4_mc", {-10, -20, 60, -15}}, {"coloropt5_mc", {0, 25, 60, 40}},  {"coloropt6_mc", {0, 55, -100, -35}},
};

constexpr int kFrontRestore = 15;
constexpr int kBackRestore = 7;

// The dye goes on each piece's dyeable layer alone: outlines, bands and wraps keep their colours.
std::string dyeLayerPath(int piece) { return std::string(hairPiecePath(piece)) + "/h01_mc/dye_mc"; }

void setHairFilters(GameRoot& root, const std::vector<ColorMatrix>& filters) {
  for (int piece = 1; piece <= 10; ++piece)
    if (Clip* hair = root.find(dyeLayerPath(piece))) hair->filters = filters;
}

// The chosen swatch wears its mark (none while the hair has no colour).
void markChosen(GameRoot& root, int option) {
  for (int n = 1; n <= 6; ++n) root.setVisible(std::string(kOptions[n - 1].swatch) + "/chosen_mc", n == option);
}

// The option whose colour the hair wears now (it outlasts the screen), or 0.
int optionOnHair(GameRoot& root) {
  Clip* hair = root.find(dyeLayerPath(1));
  if (!hair || hair->filters.size() != 1) return 0;
  for (int n = 1; n <= 6; ++n)
    if (hair->filters[0] == colourOptionMatrix(n)) return n;
  return 0;
}

// Every strand back on the style its counter remembers.
void restoreStyles(GameRoot& root) {
  for (int piece = 1; piece <= 10; ++piece)
    root.showFrame(std::string(hairPiecePath(piece)) + "/h01_mc", piece <= kFrontStrands ? kFrontRestore : kBackRestore);
}

void leave(GameRoot& root, Screen to) {
  root.stage().removeHandler(PointerEventType::Click, "colourClick");
  root.moveTo(to);
}

void colourClick(GameRoot& root, const PointerEvent& e) {
  const std::string& name = e.targetName();
  if (name == "resetBut") {
    root.sound().rollsound1();
    removeColour(root);
    restoreStyles(root);
  } else if (name == "nextBut1") {
    root.sound().rollsound1();
    leave(root, Screen::Makeup);
  } else if (name == "backBut") {
    root.sound().rollsound1();
    removeColour(root);
    restoreStyles(root);
    leave(root, Screen::Styling);
  } else {
    for (int n = 1; n <= 6; ++n)
      if (name == kOptions[n - 1].swatch) {
        applyColourOption(root, n);
        // No click: each dye has a sound of its own, and she answers it.
        root.answers().answer(ClientEvent::Dye, n);
      }
  }
}

}  // namespace

ColorMatrix colourOptionMatrix(int option) {
  return option >= 1 && option <= 6 ? colourAdjustMatrix(kOptions[option - 1].adjust) : kIdentityMatrix;
}

void applyColourOption(GameRoot& root, int option) {
  if (option < 1 || option > 6) return;
  root.station<ColourState>().lastMatrix = colourOptionMatrix(option);
  // Colours never add up: the hair holds exactly the last chosen one.
  setHairFilters(root, {root.station<ColourState>().lastMatrix});
  markChosen(root, option);
}

void removeColour(GameRoot& root) {
  setHairFilters(root, {});
  markChosen(root, 0);
}

ScreenChanges colourForecast(GameRoot&) {
  return {frameChange(kFigureHead, 1), frameChange(kFigureHand, 2), frameChange(kFigureCloth, 1),
          figurePlaceChange(kColourPlacement)};
}

void colourEntry(GameRoot& root) {
  root.enterStation(Screen::Colour);
  applyScreenChanges(root.clip(), colourForecast(root));
  for (int n = 1; n <= 6; ++n) {
    if (Clip* swatch = root.find(kOptions[n - 1].swatch)) {
      swatch->buttonMode = true;
      // The whole swatch takes the press; its lock of hair shows the colour through the same filter.
      swatch->mouseChildren = false;
      if (Clip* lock = swatch->child("lock")) lock->filters = {colourOptionMatrix(n)};
    }
  }
  markChosen(root, optionOnHair(root));
  root.wireMoreGames();
  for (const char* b : {"backBut", "resetBut", "nextBut1"}) root.wireRollOver(b);
  // A press on the hair reports the hair piece itself.
  setHairTakesPointer(root, false);
  root.addStationHandler(PointerEventType::Click, "colourClick", [&root](const PointerEvent& e) { colourClick(root, e); });
}

}  // namespace plum
