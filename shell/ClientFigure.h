#pragma once
// The client figure `mainmodelMC_mc`, shared by the styling, colour, make-up and end screens:
// its placement on each screen and the frames that each screen's entry sets.

#include "platform/core/ScreenDrawings.h"

namespace plum {

class GameRoot;

// Instance paths of the figure and the parts that several screens set, below the root.
inline constexpr const char* kClientFigure = "mainmodelMC_mc";
inline constexpr const char* kFigureHead = "mainmodelMC_mc/headmc";
inline constexpr const char* kFigureHand = "mainmodelMC_mc/hand_mc";
inline constexpr const char* kFigureCloth = "mainmodelMC_mc/clothMC_mc";
inline constexpr const char* kFigureBackdrop = "mainmodelMC_mc/bg_mc";
inline constexpr const char* kFrontHair = "mainmodelMC_mc/hairMC_mc";
inline constexpr const char* kWholeHair = "mainmodelMC_mc/hairMC_mc/hairin1";
/// The hair's hit area, where the dryer and the brush of the first visit take effect.
inline constexpr const char* kHairHit = "mainmodelMC_mc/hairMC_mc/hitMc";

// Parts of the figure that the make-over options and Back set, below the figure.
inline constexpr const char* kLensPart = "headmc/mainMc/eye/eyelense";
inline constexpr const char* kLensStar1 = "headmc/mainMc/eye/eyelense/star1";
inline constexpr const char* kLensStar2 = "headmc/mainMc/eye/eyelense/star2";
inline constexpr const char* kBrowPart = "headmc/mainMc/eye/eyebrow";
inline constexpr const char* kShadowPart = "headmc/mainMc/eye/eyeshadow";
inline constexpr const char* kBlushPart = "headmc/mainMc/blush";
inline constexpr const char* kLipPart = "headmc/mainMc/lip";
inline constexpr const char* kDressPart = "fulldress_mc";
inline constexpr const char* kEarringsPart = "earings_mc";
inline constexpr const char* kNecklacePart = "necklas_mc";
inline constexpr const char* kHatPart = "hat_mc";

struct FigurePlacement {
  double x, y, scale;
};

inline constexpr FigurePlacement kStylingPlacement{-200, -10, 1.5};
inline constexpr FigurePlacement kColourPlacement{-200, -10, 1.5};
inline constexpr FigurePlacement kFaceViewPlacement{-400, -50, 2};
inline constexpr FigurePlacement kFullBodyPlacement{0, 0, 1};
inline constexpr FigurePlacement kEndPlacement{0, 0, 1};

/// Number of front strands (h1_mc .. h9_mc of hairMC_mc); the back hair is the tenth piece.
inline constexpr int kFrontStrands = 9;

/// Places the figure (same scale on both axes), ending a turn of hers first (ClientAnswers);
/// does nothing when there is no figure.
void placeFigure(GameRoot& root, FigurePlacement placement);

/// Sets, on every front strand and on the back hair, whether their children take the pointer.
void setHairTakesPointer(GameRoot& root, bool children);

/// The path of hair piece `piece` (1..9 front strands, 10 the back hair) below the root.
const char* hairPiecePath(int piece);

/// The figure's placement as a change of the root's child (platform/core/ScreenDrawings.h).
ScreenChange figurePlaceChange(FigurePlacement placement);

// Each screen's figure steps as changes (frames, visibility, placement, in the order they are
// made), so that what a screen will show can be read before it shows; the entry functions apply
// them.
/// The every-entry figure steps of the styling screen, up to and without the first-visit ones.
ScreenChanges figureStylingChanges();
/// The frame of the dress, hat, earrings and necklace that shows none of them.
inline constexpr int kNothingWorn = 7;
/// The figure's first-visit frames of a playthrough: nothing worn, no backdrop (the hair's are
/// the styling station's).
ScreenChanges figureFirstVisitChanges();
ScreenChanges figureMakeupChanges();
/// The end screen's figure steps: the hand down, visible, full size at the origin, with its backdrop.
ScreenChanges figureEndChanges();

/// figureStylingChanges(), and the hair takes the pointer in its parts.
void figureStylingEntry(GameRoot& root);
void figureFirstVisit(GameRoot& root);
void figureMakeupEntry(GameRoot& root);
void figureEndEntry(GameRoot& root);

}  // namespace plum
