#pragma once
// The first visit of the styling screen in a playthrough: the hair comes in wet, so the dryer is
// the only tool on offer until the drying bar `barmc` is full (one step per pointer move over the
// hair, 119 moves from empty to full); then the brush alone, which must be laid on the whole hair
// and starts the towel animation `hairin1`. Its end unlocks the tray, Next and Reset and gives
// every piece the smooth look. Later visits begin in free styling.

#include "platform/core/ScreenDrawings.h"

namespace plum {

class GameRoot;

inline constexpr int kBarFull = 120;

/// The hint arrow at her hair: hidden, pointing while the brush waits to be laid on the hair,
/// and pointing while the towel goes over the whole hair.
inline constexpr const char* kHintArrow = "arrowMC1_mc";
inline constexpr int kArrowHidden = 1;
inline constexpr int kArrowForBrush = 2;
inline constexpr int kArrowWholeHair = 3;

/// The entry's first-visit steps on the screen (the figure's own first-visit frames are the
/// client figure's): only the dryer can be taken, and Next and Reset wait.
ScreenChanges firstVisitChanges();
void beginFirstVisit(GameRoot& root);

/// The hair of a new playthrough: every piece unstyled, no hold or change under way. Runs after
/// the figure's own first-visit frames.
ScreenChanges unstyledHairChanges();
void unstyleHair(GameRoot& root);

/// On every pointer move: the dryer over the hair hit area fills the bar by one step and blows
/// the hair; beside it, the hair rests and she looks worried.
void dryHair(GameRoot& root);

/// On every pointer release: the brush, armed for the whole-hair step, released over the hair
/// starts the towel animation.
void layBrushOnHair(GameRoot& root);

/// Registers the drying bar and whole-hair animation classes with the game's library.
void registerFirstVisitClasses(GameRoot& root);

}  // namespace plum
