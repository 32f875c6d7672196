// The washing screen's hint hand: for each prompt of the panel, the gesture it asks for, shown on
// the thing to touch until the player has done it (a rub counts as done with its first step).

#include "Washing.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

using namespace washing;

bool buttonMode(const GameRoot& root, const char* path) {
  Clip* clip = root.find(path);
  return clip && clip->buttonMode;
}

int handFrame(const GameRoot& root) {
  switch (root.frameAt(kFigure)) {
    case kWaiting:
      if (buttonMode(root, kBottle)) return kHandCarryBottle;
      // Taken by a tap, the bottle waits in hand to be let go on her head.
      return root.frameAt(kBottle) == kItemTaken ? kHandTapHead : kHandNone;
    case kLathering: return root.frameAt(kLatherProgress) == 1 ? kHandRubLather : kHandNone;
    case kRinsing: return root.frameAt(kShower) == 1 ? kHandTapShower : kHandNone;
    case kTowelling:
      if (buttonMode(root, kTowel)) return kHandCarryTowel;
      return root.frameAt(kCarried) == kCarryTowel && root.frameAt(kTowelProgress) == 1 ? kHandRubTowel : kHandNone;
    default: return kHandNone;
  }
}

}  // namespace

void showWashingHand(GameRoot& root) {
  Clip* hand = root.find(kHand);
  // The gesture runs on while it stays the same.
  if (hand && hand->currentFrame() != handFrame(root)) hand->showFrame(handFrame(root));
}

}  // namespace plum
