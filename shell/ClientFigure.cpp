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

void showOnFigure(GameRoot& root, const std::string& part, int frame) { root.showFrame(std::string(kClientFigure) + "/" + part, frame); }
}  // namespace

const char* hairPiecePath(int piece) { return piece >= 1 && piece <= 10 ? kPieces[piece - 1] : ""; }

void placeFigure(GameRoot& root, FigurePlacement p) {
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

void figureStylingEntry(GameRoot& root) {
  root.showFrame(kFigureHead, 1);
  root.showFrame(kFigureCloth, 1);
  root.setVisible(kWholeHair, false);
  placeFigure(root, kStylingPlacement);
  // A release button inside a hold clip must be able to be the target of a press.
  setHairTakesPointer(root, true);
  root.showFrame(kFigureHand, 2);
}

void figureFirstVisit(GameRoot& root) {
  for (const char* part : kOutfit) showOnFigure(root, part, kNothingWorn);
  root.setVisible(kFigureBackdrop, false);
}

void figureMakeupEntry(GameRoot& root) {
  root.showFrame(kFigureHand, 1);
  root.showFrame(kFigureHead, 4);
  showOnFigure(root, kBlushPart, 8);
  showOnFigure(root, kShadowPart, 8);
  root.showFrame(kFigureCloth, 2);
  placeFigure(root, kFaceViewPlacement);
}

void figureEndEntry(GameRoot& root) {
  root.showFrame(kFigureHand, 1);
  root.setVisible(kClientFigure, true);
  placeFigure(root, kEndPlacement);
  root.setVisible(kFigureBackdrop, true);
}

}  // namespace plum
