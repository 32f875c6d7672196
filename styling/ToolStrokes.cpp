#include "ToolStrokes.h"

#include "HairPieces.h"
#include "StylingState.h"
#include "ToolTray.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

// The styling tools and the scissors while they snip: what a press on the hair works with. A
// press with the snipping scissors cuts nothing but still answers with its sound.
bool worksPieces(int frame) { return toolOnFrame(frame).has_value() || frame == kToolSnipping; }

int pieceUnderTool(GameRoot& root) {
  Clip* hitArea = root.find(kToolHitArea);
  return hitArea ? firstPieceUnder(root, *hitArea) : 0;
}

}  // namespace

void beginStroke(GameRoot& root) {
  root.station<StylingState>().strokePiece = worksPieces(root.frameAt(kTool)) ? pieceUnderTool(root) : 0;
}

void carryFromTray(GameRoot& root) {
  Stage& stage = root.stage();
  if (!stage.pointerIsDown() || !stage.pressIsCarry()) return;
  Clip* pressed = stage.pressTarget();
  // Only an icon that is on offer gives its tool; any other press moving off does nothing here.
  if (pressed && root.frameAt(kTool) == kToolParked) pickUpTool(root, pressed->name());
}

void workStroke(GameRoot& root) {
  if (!root.stage().pressIsCarry() || !worksPieces(root.frameAt(kTool))) return;
  int& worked = root.station<StylingState>().strokePiece;
  int piece = pieceUnderTool(root);
  // The same piece is not worked again until the tool has left it: a side's count must not run
  // up while a finger rests on one strand.
  if (piece != 0 && piece != worked) applyHeldTool(root);
  worked = piece;
}

}  // namespace plum
