#pragma once
// The styling station as the rest of the game sees it.

#include "platform/core/ScreenDrawings.h"

namespace plum {

class GameRoot;

/// Registers every clip class of the styling station (tray, dragged tool, drying bar, towel
/// animation, the hair pieces' style, change and hold clips, change animations) with the game's library. The figure's
/// hair is built from them, so this runs before the first styling screen.
void registerStylingClasses(GameRoot& root);

/// The styling screen's entry action.
void stylingEntry(GameRoot& root);

/// What the styling screen's entry would change of what it shows, were it entered now.
ScreenChanges stylingForecast(GameRoot& root);

/// Shows or hides Next together with the colour button beside it.
ScreenChanges nextChanges(bool shown);
void showNext(GameRoot& root, bool shown);

}  // namespace plum
