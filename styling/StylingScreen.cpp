// The styling screen (frame 4 of the root, "page2"): its entry action and its three stage-wide
// pointer handlers, which hand each event to the tray, the first-visit steps and the hair pieces
// in a fixed order.

#include "ChangeAnimations.h"
#include "FirstVisit.h"
#include "HairPieces.h"
#include "Styling.h"
#include "StylingHand.h"
#include "StylingState.h"
#include "ToolStrokes.h"
#include "ToolTray.h"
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

bool isReleaseButton(const std::string& name) {
  for (const PieceInfo& p : kPieceInfo)
    if (name == p.releaseButton) return true;
  return false;
}

// Next (to the make-up screen) and the colour button (to the colour screen) lead on only when no
// piece is held; otherwise the notice says to finish the hair first.
void next(GameRoot& root, bool toColour) {
  root.sound().rollsound();
  root.stage().showCursor();
  root.showFrame("removeMC_mc", 1);
  if (hairFinished(root)) {
    removeHandlers(root);
    root.moveTo(toColour ? Screen::Colour : Screen::Makeup);
    return;
  }
  root.playWipe();
  if (Clip* notice = root.find("removeMC_mc")) notice->playFrom(2);
  // A four-year-old cannot read the notice: the buttons to press hop while it shows, and the
  // hand taps them one by one until the hair is finished.
  bounceReleaseButtons(root);
  armFinishHint(root);
}

void mousedown1(GameRoot& root, const PointerEvent& e) {
  const std::string& name = e.targetName();
  if (name == "resetBut") resetAllPieces(root);
  if (isReleaseButton(name)) releasePiece(root, name);
  if (name == "nextBut1") next(root, false);
  if (name == "colourBut") next(root, true);
  // After Next has moved on there is no dragged tool left, and this does nothing.
  beginStroke(root);
  applyHeldTool(root);
  showStylingHand(root);
}

void mouseup1(GameRoot& root, const PointerEvent& e) {
  // Letting go at the end of a carry is the press of the second tap, then its release.
  workStroke(root);
  putToolBack(root);
  layBrushOnHair(root);
  pickUpTool(root, e.targetName());
  showStylingHand(root);
}

void mousemove1(GameRoot& root) {
  carryFromTray(root);
  followTool(root);
  dryHair(root);
  workStroke(root);
  showStylingHand(root);
}

}  // namespace

ScreenChanges nextChanges(bool shown) {
  // The colour button is shown whenever Next is.
  return {visibilityChange("nextBut1", shown), visibilityChange("colourBut", shown)};
}

void showNext(GameRoot& root, bool shown) { applyScreenChanges(root.clip(), nextChanges(shown)); }

void registerStylingClasses(GameRoot& root) {
  registerToolTrayClasses(root);
  registerFirstVisitClasses(root);
  registerChangeAnimationClasses(root);
  registerStyleClipClasses(root);
}

namespace {

// Every entry's steps on the screen, before the figure's.
ScreenChanges everyEntryChanges() {
  ScreenChanges c = {frameChange("dreammc", 3), frameChange("removeMC_mc", 1), frameChange(kHintArrow, kArrowHidden),
                     frameChange("icons0_mc", 2)};
  for (const char* icon : kStylingIcons) c.push_back(frameChange(icon, 1));
  c.push_back(frameChange(kTool, kToolParked));
  append(c, nextChanges(true));
  c.push_back(visibilityChange("resetBut", true));
  return c;
}

}  // namespace

ScreenChanges stylingForecast(GameRoot& root) {
  ScreenChanges c = everyEntryChanges();
  append(c, figureStylingChanges());
  if (!root.playthrough.bool_) {
    append(c, firstVisitChanges());
    append(c, figureFirstVisitChanges());
    append(c, unstyledHairChanges());
  }
  return c;
}

void stylingEntry(GameRoot& root) {
  root.enterStation(Screen::Styling);
  applyScreenChanges(root.clip(), everyEntryChanges());
  figureStylingEntry(root);
  if (!root.playthrough.bool_) {
    root.playthrough.bool_ = true;
    beginFirstVisit(root);
    figureFirstVisit(root);
    unstyleHair(root);
  }
  root.station<StylingState>().finishHint = false;
  showStylingHand(root);
  for (const char* b : {"resetBut", "nextBut1", "colourBut"}) root.wireRollOver(b);
  root.wireMoreGames();
  root.addStationHandler(PointerEventType::Press, "mousedown1", [&root](const PointerEvent& e) { mousedown1(root, e); });
  root.addStationHandler(PointerEventType::Release, "mouseup1", [&root](const PointerEvent& e) { mouseup1(root, e); });
  root.addStationHandler(PointerEventType::Move, "mousemove1", [&root](const PointerEvent&) { mousemove1(root); });
}

}  // namespace plum
