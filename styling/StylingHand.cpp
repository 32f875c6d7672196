#include "StylingHand.h"

#include "FirstVisit.h"
#include "HairPieces.h"
#include "StylingState.h"
#include "ToolTray.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

// The release button of the first held piece in walk order, or null when none shows one yet (a
// wrap still going in has no button).
Clip* firstReleaseButton(GameRoot& root) {
  for (int piece = 1; piece <= kPieceCount; ++piece)
    if (Clip* hold = pieceClip(root, piece, kHoldClip))
      if (Clip* button = hold->child(kPieceInfo[piece - 1].releaseButton); button && button->visible) return button;
  return nullptr;
}

int firstVisitFrame(GameRoot& root) {
  if (root.frameAt("icons0_mc") == 1) return kHandCarryDryer;
  if (root.frameAt(kTool) == kToolDryer) {
    Clip* bar = root.find("dreammc/barmc");
    return bar && bar->currentFrame() == 1 ? kHandRubDryer : kHandNothing;
  }
  // The brush alone on offer, nothing in hand: the tray's other tools wait for the whole-hair
  // step. (With a tool in hand its own icon is off too, and the brush's may be on.)
  if (root.frameAt(kTool) == kToolParked && root.frameAt("icons4_mc") == 1 && root.frameAt("icons1_mc") == 2)
    return kHandCarryBrush;
  if (root.frameAt("dreammc") == 2) return kHandTapBrush;
  return kHandNothing;
}

}  // namespace

void armFinishHint(GameRoot& root) { root.station<StylingState>().finishHint = true; }

void showStylingHand(GameRoot& root) {
  Clip* hand = root.find(kStylingHand);
  if (!hand) return;
  bool& finishHint = root.station<StylingState>().finishHint;
  if (finishHint && hairFinished(root)) finishHint = false;
  Clip* button = finishHint ? firstReleaseButton(root) : nullptr;
  int frame = button ? kHandTapRelease : firstVisitFrame(root);
  hand->x = 0;
  hand->y = 0;
  if (button) {
    // The finger on the button's lower edge, so the hand lies below it and the button shows.
    Rect b = button->stageBounds();
    Point tip{b.centre().x, b.bottom() - b.height / 8};
    if (Clip* parent = hand->parent()) tip = parent->stageTransform().invert(tip);
    hand->x = tip.x;
    hand->y = tip.y;
  }
  if (hand->currentFrame() != frame) hand->showFrame(frame);
}

}  // namespace plum
