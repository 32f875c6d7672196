// The washing screen: its entry action and its two stage handlers. The player takes the bottle
// to the head, rubs the lather in, presses the shower and rubs the hair dry with the towel; the
// washing figure's frame says which of these is going on.

#include <string>
#include <string_view>

#include "Washing.h"
#include "shell/GameRoot.h"
#include "shell/Screens.h"

namespace plum {

namespace {

using namespace washing;

bool overlaps(const GameRoot& root, std::string_view a, std::string_view b) {
  Clip* first = root.find(a);
  Clip* second = root.find(b);
  return first && second && first->hitTestObject(*second);
}

// Steps a progress clip one frame while the rubbing thing at `rubber` touches it and its phase is
// on. Its last frame's action moves the figure on, which takes the clip away: nothing may touch
// it after the step.
void rub(GameRoot& root, Phase phase, std::string_view rubber, std::string_view progressPath) {
  if (root.frameAt(kFigure) != phase) return;
  Clip* progress = root.find(progressPath);
  if (!progress || progress->currentFrame() >= kProgressEnd) return;
  if (overlaps(root, rubber, progressPath)) progress->stepFrame();
}

bool pickable(const GameRoot& root, const char* path);
void take(GameRoot& root, const char* itemPath, int carryFrame);

// A press on the bottle or the towel that moves off with the finger still down takes it, as a
// tap on it would. The press then counts as made on the carried item, so letting go is the
// second tap: the bottle pours when it is let go over her hair, and stays in hand elsewhere.
void carryFromShelf(GameRoot& root) {
  Stage& stage = root.stage();
  if (!stage.pointerIsDown() || !stage.pressIsCarry()) return;
  Clip* pressed = stage.pressTarget();
  struct ShelfItem {
    const char* path;
    int carryFrame;
  };
  for (ShelfItem item : {ShelfItem{kTowel, kCarryTowel}, ShelfItem{kBottle, kCarryBottle}}) {
    if (!pressed || pressed != root.find(item.path) || !pickable(root, item.path)) continue;
    take(root, item.path, item.carryFrame);
    if (Clip* carried = root.find(kCarried)) stage.retargetPress(*carried);
    return;
  }
}

// `mousemove01`: the carried item gives way to the two corner buttons, then the rubbing.
void mousemove01(GameRoot& root, const PointerEvent&) {
  carryFromShelf(root);
  if (Clip* carried = root.find(kCarried); carried && carried->currentFrame() != kCarryNothing) {
    // Over the More-games button or the sound toggle the player gets the pointer back, so that
    // the button under the item can be seen and pressed.
    bool overButton = overlaps(root, kContact, "moregames") || overlaps(root, kContact, "snd_mc");
    if (overButton) root.stage().showCursor();
    else root.stage().hideCursor();
    carried->visible = !overButton;
  }
  if (root.frameAt(kLatherClip) == kLatherOn) rub(root, kLathering, kLatherClip, kLatherProgress);
  if (root.frameAt(kCarried) == kCarryTowel) rub(root, kTowelling, kContact, kTowelProgress);
  showWashingHand(root);
}

// Takes a shelf item: it leaves its shelf and comes along as the carried item's `carryFrame`.
void take(GameRoot& root, const char* itemPath, int carryFrame) {
  root.sound().rollsound();
  root.stage().hideCursor();
  if (Clip* item = root.find(itemPath)) item->buttonMode = false;
  root.showFrame(kArrow, kArrowHair);
  root.showFrame(itemPath, kItemTaken);
  if (Clip* carried = root.find(kCarried)) {
    carried->showFrame(carryFrame);
    root.stage().startDrag(*carried);
  }
}

bool pickable(const GameRoot& root, const char* path) {
  Clip* clip = root.find(path);
  return clip && clip->buttonMode;
}

// The carried bottle lands on the head: the pour begins.
void dropBottle(GameRoot& root) {
  root.sound().rollsound();
  root.stage().showCursor();
  root.showFrame(kBottle, kBottlePouring);
  root.showFrame(kPanel, kPromptNothing);
  root.showFrame(kArrow, kArrowNone);
  if (Clip* carried = root.find(kCarried); carried && root.stage().dragged() == carried) root.stage().stopDrag();
  root.showFrame(kCarried, kCarryNothing);
  root.showFrame(kFigure, kPouring);
  root.answers().answer(ClientEvent::Shampoo);
}

void leaveForStyling(GameRoot& root) {
  root.sound().rollsound();
  root.stage().showCursor();
  // Removed before the move, so that no washing handler ever sees a styling screen event.
  root.stage().removeHandler(PointerEventType::Move, "mousemove01");
  root.stage().removeHandler(PointerEventType::Click, "mouseclick01");
  root.moveTo(Screen::Styling);
}

// `mouseclick01`: the shower, the towel, the bottle and Next, each tested on its own, in order.
void mouseclick01(GameRoot& root, const PointerEvent& e) {
  // A copy: the handlers below change the tree the target lives in.
  const std::string target = e.targetName();
  // There are two "showermc": the head inside the shower clip and the tap beside it.
  if (root.frameAt(kFigure) == kRinsing && target == kShowerName) {
    root.sound().rollsound();
    if (Clip* shower = root.find(kShower)) shower->playFrom(2);
    if (Clip* rinse = root.find(kRinse)) rinse->playFrom(2);
    root.answers().answer(ClientEvent::Shower);
  }
  if (target == kTowel && pickable(root, kTowel)) {
    take(root, kTowel, kCarryTowel);
    root.answers().answer(ClientEvent::Towel);
  }
  // The click that takes the bottle never drops it; a click with the bottle away from the head
  // does nothing, for there is no putting it back.
  if (target == kBottle && pickable(root, kBottle)) take(root, kBottle, kCarryBottle);
  else if (root.frameAt(kBottle) == kItemTaken && overlaps(root, kContact, kHeadZone)) dropBottle(root);
  if (target == kNext) {
    leaveForStyling(root);
    return;
  }
  showWashingHand(root);
}

}  // namespace

void washingEntry(GameRoot& root) {
  root.enterStation(Screen::Washing);
  root.showFrame(kCarried, kCarryNothing);
  root.showFrame(kArrow, kArrowBottle);
  root.showFrame(kPanel, kPromptNothing);
  root.setVisible(kNext, false);
  root.wireRollOver(kNext);
  root.wireMoreGames();
  root.addStationHandler(PointerEventType::Move, "mousemove01",
                         [&root](const PointerEvent& e) { mousemove01(root, e); });
  root.addStationHandler(PointerEventType::Click, "mouseclick01",
                         [&root](const PointerEvent& e) { mouseclick01(root, e); });
}

}  // namespace plum
