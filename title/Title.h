#pragma once
// The title screen (the start-up of every playthrough) and the instructions after it.

namespace plum {

class GameRoot;

/// The title screen's entry: the start-up, run at every showing.
void titleEntry(GameRoot& root);
/// The instructions screen's entry.
void instructionsEntry(GameRoot& root);

}  // namespace plum
