/*
 * Works out how the client figure stands on the screens that share it, and puts her there. The
 * list builders only return changes and touch no clip, so a forecast can read the same list that
 * the matching entry function applies to the root clip. Styling does one thing more after its
 * list: it opens the hair pieces' children to the pointer. placeFigure bypasses the lists and
 * writes to the live clip.
 */
#include "ClientFigure.h"

#include <string>

#include "GameRoot.h"

namespace plum {

namespace {
constexpr const char* kPieces[] = {
    "mainmodelMC_mc/hairMC_mc/h1_mc", "mainmodelMC_mc/hairMC_mc/h2_mc", "mainmodelMC_mc/hairMC_mc/h3_mc",
    "mainmodelMC_mc/hairMC_mc/h4_mc", "mainmodelMC_mc/hairMC_mc/h5_mc", "mainmodelMC_mc/hairMC_mc/h6_mc",
    "mainmodelMC_mc/hairMC_mc/h7_mc", "mainmodelMC_mc/hairMC_mc/h8_mc", "mainmodelMC_mc/hairMC_mc/h9_mc",
    "mainmodelMC_mc/backhairMC_mc",
};
constexpr const char* kOutfit[] = {kDressPart, kHatPart, kEarringsPart, kNecklacePart};

}  // namespace

// Pieces count from 1 while the array counts from 0: 1 gives h1_mc, 10 gives the back hair at
// index 9, and 0 or 11 gives the empty path.
const char* hairPiecePath(int piece) { return piece >= 1 && piece <= 10 ? kPieces[piece - 1] : ""; }

void placeFigure(GameRoot& root, FigurePlacement p) {
  // A turn of hers would go on moving her after this: it ends first.
  root.answers().endTurn();
  if (Clip* f = root.figure()) {
    f->x = p.x;
    f->y = p.y;
    f->scaleX = f->scaleY = p.scale;
  }
}

void setHairTakesPointer(GameRoot& root, bool children) {
  for (const char* path : kPieces)
    if (Clip* c = root.find(path)) c->mouseChildren = children;
}

// placeChange takes both scales before the position, so the styling placement goes in as {1.5,
// 1.5, -200, -10}.
ScreenChange figurePlaceChange(FigurePlacement p) { return placeChange(kClientFigure, {p.scale, p.scale, p.x, p.y}); }

ScreenChanges figureStylingChanges() {
  return {frameChange(kFigureHead, 1), frameChange(kFigureCloth, 1), visibilityChange(kWholeHair, false),
          figurePlaceChange(kStylingPlacement), frameChange(kFigureHand, 2)};
}

ScreenChanges figureFirstVisitChanges() {
  ScreenChanges c;
  // Part names are relative to the figure, so the path from the root is joined here, as in
  // mainmodelMC_mc/hat_mc.
  for (const char* part : kOutfit) c.push_back(frameChange(std::string(kClientFigure) + "/" + part, kNothingWorn));
  c.push_back(visibilityChange(kFigureBackdrop, false));
  return c;
}

ScreenChanges figureMakeupChanges() {
  return {frameChange(kFigureHand, 1),
          frameChange(kFigureHead, 4),
          frameChange(std::string(kClientFigure) + "/" + kBlushPart, 8),
          frameChange(std::string(kClientFigure) + "/" + kShadowPart, 8),
          frameChange(kFigureCloth, 2),
          figurePlaceChange(kFaceViewPlacement)};
}

ScreenChanges figureEndChanges() {
  return {frameChange(kFigureHand, 1), visibilityChange(kClientFigure, true), figurePlaceChange(kEndPlacement),
          visibilityChange(kFigureBackdrop, true)};
}

void figureStylingEntry(GameRoot& root) {
  applyScreenChanges(root.clip(), figureStylingChanges());
  // A release button inside a hold clip must be able to be the target of a press.
  setHairTakesPointer(root, true);
}

void figureFirstVisit(GameRoot& root) { applyScreenChanges(root.clip(), figureFirstVisitChanges()); }
void figureMakeupEntry(GameRoot& root) { applyScreenChanges(root.clip(), figureMakeupChanges()); }
void figureEndEntry(GameRoot& root) { applyScreenChanges(root.clip(), figureEndChanges()); }

}  // namespace plum
