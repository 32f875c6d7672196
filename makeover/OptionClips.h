#pragma once
// Clips of the client figure whose behaviour lives in their own frame actions: the style clips
// that remember each hair piece's last style in a counter, and the reveal clips whose chosen item
// comes into view with a photo flash, a fade-in or a growing mask.

namespace plum {

class GameRoot;

/// Registers the style clip and reveal clip classes with the game's library.
void registerOptionClipClasses(GameRoot& root);

}  // namespace plum
