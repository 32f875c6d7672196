#pragma once
// Clips of the client figure whose behaviour lives in their own frame actions: the reveal clips
// whose chosen item comes into view with a photo flash, a fade-in or a growing mask. (The hair
// pieces' style clips, which remember each piece's last style, are the styling station's:
// styling/HairPieces.h.)

namespace plum {

class GameRoot;

/// Registers the reveal clip classes with the game's library.
void registerOptionClipClasses(GameRoot& root);

}  // namespace plum
