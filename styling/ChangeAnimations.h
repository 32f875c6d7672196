#pragma once
// The clips that carry a tool's effect on a hair piece to its end.
//
// A tool starts a change by showing an odd frame on the piece's change clip or hold clip; the
// change animation placed there plays once, may fade or cover the piece's style clip meanwhile,
// then stops and hands the next (even) frame back to its holder, whose frame action finishes the
// change: a change clip shows the new style, a hold clip arms its release button. A holder moved
// elsewhere before that drops the animation, and nothing is handed back.
//
// Three families of animations, each one class with its timing and hand-back as parameters:
// - fade: the style clip fades out from frame `fadeOut` and in again from frame `fadeIn` (0.5 s
//   each on the game clock), keeping the old style; the new one comes with the hand-back;
// - cover: from frame 3 the style clip shows the wrapped frame, which stays after the hand-back;
// - plain: it only hands back.
// A front strand's animation centres itself on its strand's style as it starts, so one drawing
// serves all nine strands; the back hair's are drawn where they play.

#include <span>

namespace plum {

class GameRoot;

enum class Family { Fade, Cover, Plain };

struct ChangeAnimation {
  const char* className;
  Family family;
  int fadeOut;      // fade: the frame the fade-out starts
  int fadeIn;       // fade: the frame the fade-in starts
  int covered;      // cover: the style frame shown from frame 3
  int end;          // the frame it stops on and hands back from
  int handBack;     // the holder frame it hands back
  bool onStrand;    // centres itself on its strand's style clip
};

/// Every change animation class of the front strands and the back hair.
std::span<const ChangeAnimation> changeAnimations();

/// Registers the change clip, hold clip and change animation classes with the game's library.
void registerChangeAnimationClasses(GameRoot& root);

}  // namespace plum
