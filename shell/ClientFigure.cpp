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
constexpr const char* kOutfit[] = {"fulldress_mc", "hat_mc", "earings_mc", "necklas_mc"};

void showOnFigure(GameRoot& root, const std::string& part, int frame) { root.show("mainmodelMC_mc/" + part, frame); }
void showOnPiece(GameRoot& root, int piece, const char* child, int frame) {
  root.show(std::string(hairPiecePath(piece)) + "/" + child, frame);
}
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
  showOnFigure(root, "headmc", 1);
  showOnFigure(root, "clothMC_mc", 1);
  root.setVisible("mainmodelMC_mc/hairMC_mc/hairin1", false);
  placeFigure(root, kStylingPlacement);
  // A release button inside a hold clip must be able to be the target of a press.
  setHairTakesPointer(root, true);
  showOnFigure(root, "hand_mc", 2);
}

void figureFirstVisit(GameRoot& root) {
  for (const char* part : kOutfit) showOnFigure(root, part, 7);
  root.setVisible("mainmodelMC_mc/bg_mc", false);
  // The unstyled hair, in this order.
  for (int s = 1; s <= kFrontStrands; ++s) showOnPiece(root, s, "h2_mc", 19);
  showOnPiece(root, 10, "h2_mc", 7);
  showOnPiece(root, 10, "h1_mc", 9);
  showOnPiece(root, 10, "h01_mc", 1);
  for (int s = 1; s <= kFrontStrands; ++s) showOnPiece(root, s, "h1_mc", 25);
  for (int s = 1; s <= kFrontStrands; ++s) showOnPiece(root, s, "h01_mc", 13);
}

void figureMakeupEntry(GameRoot& root) {
  showOnFigure(root, "hand_mc", 1);
  showOnFigure(root, "headmc", 4);
  showOnFigure(root, "headmc/mainMc/blush", 8);
  showOnFigure(root, "headmc/mainMc/eye/eyeshadow", 8);
  showOnFigure(root, "clothMC_mc", 2);
  placeFigure(root, kFaceViewPlacement);
}

void figureEndEntry(GameRoot& root) {
  showOnFigure(root, "hand_mc", 1);
  root.setVisible("mainmodelMC_mc", true);
  placeFigure(root, kEndPlacement);
  root.setVisible("mainmodelMC_mc/bg_mc", true);
}

}  // namespace plum
