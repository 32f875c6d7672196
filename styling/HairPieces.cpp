#include "HairPieces.h"

#include <string>

#include "StylingState.h"
#include "ToolTables.h"
#include "ToolTray.h"
#include "shell/ClientFigure.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

bool isFront(int piece) { return piece <= kFrontStrands; }

double* sideCounter(GameRoot& root, int piece) {
  switch (kPieceInfo[piece - 1].side) {
    case Side::Left: return &root.playthrough.lval;
    case Side::Right: return &root.playthrough.rval;
    case Side::None: break;
  }
  return nullptr;
}

int frameOf(GameRoot& root, int piece, const char* child) {
  Clip* c = pieceClip(root, piece, child);
  return c ? c->currentFrame() : 0;
}

// Strand 1, the fringe, only takes the wrap once strands 2 and 6 beside it are both in theirs.
bool fringeTakesWrap(GameRoot& root) {
  return frameOf(root, 2, kHoldClip) != kFrontHoldIdle && frameOf(root, 6, kHoldClip) != kFrontHoldIdle;
}

// A release gives the braided look at the length the wrap kept: held frames 2, 8, 14 are at
// length 1, 4, 10, 16 at length 2, 6, 12, 18 at length 3.
struct FrontRelease {
  int held[3];
  int change;
};
constexpr FrontRelease kFrontReleases[] = {{{2, 8, 14}, 13}, {{4, 10, 16}, 15}, {{6, 12, 18}, 17}};
constexpr int kBackHeld[] = {2, 4, 6};
constexpr int kBackReleaseChange = 5;

}  // namespace

Clip* pieceClip(GameRoot& root, int piece, const char* child) {
  if (piece < 1 || piece > kPieceCount) return nullptr;
  std::string path = hairPiecePath(piece);
  if (child) path += std::string("/") + child;
  return root.find(path);
}

void showOn(GameRoot& root, int piece, const char* child, int frame) {
  if (Clip* c = pieceClip(root, piece, child)) c->showFrame(frame);
}

int firstPieceUnder(GameRoot& root, const Clip& hitArea) {
  for (int piece = 1; piece <= kPieceCount; ++piece) {
    Clip* clip = pieceClip(root, piece);
    if (!clip || !hitArea.hitTestObject(*clip)) continue;
    // A side at its limit lets the press go on to the pieces after it.
    if (double* counter = sideCounter(root, piece); counter && !(*counter < kSideLimit)) continue;
    return piece;
  }
  return 0;
}

void showChange(GameRoot& root, int piece, int frame) {
  Clip* change = pieceClip(root, piece, kChangeClip);
  if (!change) return;
  int rest = isFront(piece) ? kFrontChangeRest : kBackChangeRest;
  int now = change->currentFrame();
  bool dropsAnimation = now != frame && now % 2 == 1 && now != rest;
  change->showFrame(frame);
  if (dropsAnimation)
    if (Clip* style = pieceClip(root, piece, kStyleClip)) root.station<StylingState>().fades.settle(root.stage(), *style);
}

namespace {

// A change animation runs while its holder shows an odd frame other than its resting one.
bool animating(const Clip* holder, int resting) {
  return holder && holder->currentFrame() % 2 == 1 && holder->currentFrame() != resting;
}

// The newest tool's result stands: whatever change still runs on the piece, other than the one
// the tool starts itself, ends at once without its hand-back. Otherwise a curl handed back late
// would restyle a strand that the wrap has covered, and a longer strand would come back over a
// cut made during the change.
void endRunningChanges(GameRoot& root, int piece, Effect::On starts) {
  int rest = isFront(piece) ? kFrontChangeRest : kBackChangeRest;
  if (starts != Effect::On::Change && animating(pieceClip(root, piece, kChangeClip), rest)) showChange(root, piece, rest);
  int idle = isFront(piece) ? kFrontHoldIdle : kBackHoldIdle;
  if (starts != Effect::On::Hold && animating(pieceClip(root, piece, kHoldClip), idle)) showOn(root, piece, kHoldClip, idle);
}

}  // namespace

// What she says to each tool that changes a piece, in the order of Tool: the curls, the wrap
// (a ribbon round the strand), the waves, the brush's smooth look and the cut.
constexpr ClientEvent kToolAnswers[kToolCount] = {ClientEvent::Curl, ClientEvent::Ribbon, ClientEvent::Wave,
                                                  ClientEvent::Wave, ClientEvent::Cut};

void applyHeldTool(GameRoot& root) {
  Clip* tool = root.find(kTool);
  Clip* hitArea = root.find(kToolHitArea);
  if (!tool || !hitArea) return;
  int piece = firstPieceUnder(root, *hitArea);
  if (piece == 0) return;
  // Every press that lands on a piece answers with the roll-over sound, even when the tool
  // finds nothing to do there.
  root.sound().rollsound();
  std::optional<Tool> held = toolOnFrame(tool->currentFrame());
  if (!held) return;
  if (piece == 1 && *held == Tool::Wrap && !fringeTakesWrap(root)) return;
  Effect effect = effectOf(isFront(piece), frameOf(root, piece, kStyleClip), *held);
  if (effect.on == Effect::On::Nothing) return;
  endRunningChanges(root, piece, effect.on);
  switch (effect.on) {
    case Effect::On::Nothing: return;
    case Effect::On::Change: showChange(root, piece, effect.frame); break;
    case Effect::On::Hold: showOn(root, piece, kHoldClip, effect.frame); break;
    case Effect::On::Style: showOn(root, piece, kStyleClip, effect.frame); break;
  }
  root.answers().answer(kToolAnswers[size_t(*held)]);
  if (*held == Tool::Cutter) {
    tool->showFrame(kToolSnipping);  // no further cut until the scissors open again
    return;
  }
  if (double* counter = sideCounter(root, piece)) *counter += 1;
}

void releasePiece(GameRoot& root, std::string_view name) {
  for (int piece = 1; piece <= kPieceCount; ++piece) {
    const PieceInfo& info = kPieceInfo[piece - 1];
    if (name != info.releaseButton) continue;
    if (info.releaseSound) root.sound().rollsound();
    int held = frameOf(root, piece, kHoldClip);
    if (isFront(piece)) {
      for (const FrontRelease& r : kFrontReleases)
        for (int f : r.held)
          if (held == f) {
            showChange(root, piece, r.change);
            showOn(root, piece, kHoldClip, kFrontHoldIdle);
            return;
          }
    } else {
      for (int f : kBackHeld)
        if (held == f) {
          showChange(root, piece, kBackReleaseChange);
          showOn(root, piece, kHoldClip, kBackHoldIdle);
          return;
        }
    }
    return;
  }
}

void resetAllPieces(GameRoot& root) {
  root.sound().rollsound();
  root.playthrough.lval = 0;
  root.playWipe();
  for (int s = 1; s <= kFrontStrands; ++s) showOn(root, s, kHoldClip, kFrontHoldIdle);
  for (int s = 1; s <= kFrontStrands; ++s) showChange(root, s, kFrontChangeRest);
  for (int s = 1; s <= kFrontStrands; ++s) showOn(root, s, kStyleClip, kBaseStyle);
  showOn(root, kBackHair, kHoldClip, kBackHoldIdle);
  showChange(root, kBackHair, kBackChangeRest);
  showOn(root, kBackHair, kStyleClip, kBaseStyle);
  // A fade can outlive its animation by a moment after the hand-back; none may outlive Reset.
  for (int piece = 1; piece <= kPieceCount; ++piece)
    if (Clip* style = pieceClip(root, piece, kStyleClip)) root.station<StylingState>().fades.settle(root.stage(), *style);
}

void showBaseStyle(GameRoot& root) {
  for (int piece = 1; piece <= kPieceCount; ++piece) showOn(root, piece, kStyleClip, kBaseStyle);
}

void bounceReleaseButtons(GameRoot& root) {
  for (int piece = 1; piece <= kPieceCount; ++piece)
    if (Clip* hold = pieceClip(root, piece, kHoldClip))
      if (Clip* button = hold->child(kPieceInfo[piece - 1].releaseButton)) button->playFrom(2);
}

bool hairFinished(GameRoot& root) {
  for (int piece = 1; piece <= kPieceCount; ++piece) {
    Clip* hold = pieceClip(root, piece, kHoldClip);
    int idle = isFront(piece) ? kFrontHoldIdle : kBackHoldIdle;
    if (hold && hold->currentFrame() != idle) return false;
  }
  return true;
}

}  // namespace plum
