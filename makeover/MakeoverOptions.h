#pragma once
// The nine categories of the make-over panel, six options and a "none" button each, and what
// choosing one does to the client figure.

#include <string>

namespace plum {

class GameRoot;

/// One category: its buttons ("lip1" .. "lip6" and "lipclear"), the figure part it sets, and
/// the head frame and tool animation that come with a choice.
struct MakeoverCategory {
  const char* optionPrefix;   // the option buttons are this word and 1..6
  const char* clearButton;
  const char* part;           // below mainmodelMC_mc
  int clearFrame;             // the part's frame for "none"
  int headFrame;              // headmc's frame for options 1..5; 0 leaves the head alone
  int headFrameSixth;         // for option 6
  int headFrameClear;         // for "none"
  const char* animations[2];  // below mainmodelMC_mc, played from frame 2 by an option
};

/// The option a button name stands for: its category and 1..6, or 0 for the category's "none".
struct MakeoverChoice {
  const MakeoverCategory* category = nullptr;
  int option = 0;
};

/// Reads a button name; the category is null for a name that is no option or "none" button.
MakeoverChoice makeoverChoice(const std::string& name);

/// Plays the click sound and puts the choice on the figure: the head frame, the part's frame,
/// then the category's tool animation (options only; "none" starts nothing).
void applyMakeoverChoice(GameRoot& root, const MakeoverChoice& choice);

}  // namespace plum
