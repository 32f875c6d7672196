#pragma once
// The washing station: the clips it works with and the frames they show. The washing figure's
// frame is the station's state; every other clip's frame says what waits for the player.
//
// The screen's entry action and its two stage handlers live in WashingScreen.cpp; the frame
// actions of its clip classes (the figure's phases, the intro, the pour, the progress clips, the
// shower, the rinse and the prompt panel) in WashingClips.cpp.

#include "platform/core/Tweens.h"

namespace plum {

class GameRoot;

/// The washing screen's field of the game root.
struct WashingState {
  Tweens::TweenId textMC1 = 0;  // the prompt panel's running slide; 0 before the first
};

/// Attaches the frame actions of the washing screen's clip classes; the game root calls it once
/// at launch, before any of those clips exists.
void registerWashingClasses(GameRoot& root);

/// The washing screen's entry action.
void washingEntry(GameRoot& root);

/// Shows on the hint hand the gesture that the step now waiting for the player asks for, or
/// nothing once the player has begun it; run after every change of what waits.
void showWashingHand(GameRoot& root);

namespace washing {

// Instance paths below the root. The progress clips and the shower live inside the figure, on
// the frames of their phases only, so each phase starts them afresh.
inline constexpr const char* kFigure = "mainmodel_mc";
inline constexpr const char* kLatherProgress = "mainmodel_mc/dir01";
inline constexpr const char* kShower = "mainmodel_mc/sh1";
inline constexpr const char* kShowerHead = "mainmodel_mc/sh1/showermc";
/// The tap beside the shower; it shares the shower head's instance name.
inline constexpr const char* kShowerTap = "mainmodel_mc/showermc";
inline constexpr const char* kShowerName = "showermc";
inline constexpr const char* kRinse = "mainmodel_mc/sh2";
inline constexpr const char* kTowelProgress = "mainmodel_mc/dir02";
inline constexpr const char* kBottle = "item1_mc";
inline constexpr const char* kTowel = "towelmc";
inline constexpr const char* kCarried = "draggermc";
inline constexpr const char* kContact = "draggermc/hitmc01";
inline constexpr const char* kLatherClip = "draghitmc";
inline constexpr const char* kHeadZone = "hitMc";
inline constexpr const char* kArrow = "arrowMC_mc";
inline constexpr const char* kPanel = "paneltext_mc";
inline constexpr const char* kNext = "nextBut";
inline constexpr const char* kHand = "hintHand_mc";

/// The washing figure's frames, one per phase.
enum Phase : int { kWaiting = 1, kPouring = 2, kLathering = 3, kRinsing = 4, kTowelling = 5, kDone = 6 };

// The prompt panel's frames (what the words on each ask for).
inline constexpr int kPromptShampoo = 1;
inline constexpr int kPromptShower = 2;
inline constexpr int kPromptTowel = 3;
inline constexpr int kPromptNothing = 4;  // nothing waits for the player
inline constexpr int kPromptLather = 5;

// The hint arrow's frames.
inline constexpr int kArrowNone = 1;
inline constexpr int kArrowHair = 2;
inline constexpr int kArrowBottle = 3;

// The shelf items' frames: 1 at rest, 2 taken; the bottle shows 3 while it pours.
inline constexpr int kItemAtRest = 1;
inline constexpr int kItemTaken = 2;
inline constexpr int kBottlePouring = 3;

// The hint hand's frames: the gesture it shows.
inline constexpr int kHandNone = 1;
inline constexpr int kHandCarryBottle = 2;
inline constexpr int kHandTapHead = 3;
inline constexpr int kHandRubLather = 4;
inline constexpr int kHandTapShower = 5;
inline constexpr int kHandCarryTowel = 6;
inline constexpr int kHandRubTowel = 7;

// The carried item's frames.
inline constexpr int kCarryNothing = 2;
inline constexpr int kCarryBottle = 3;
inline constexpr int kCarryTowel = 4;

// The lather clip's frames.
inline constexpr int kLatherIdle = 1;
inline constexpr int kLatherOn = 2;

// Last frames of the timed clips.
inline constexpr int kIntroEnd = 80;
inline constexpr int kPourEnd = 45;
inline constexpr int kProgressEnd = 201;  // both progress clips: 200 rubs from frame 1
inline constexpr int kShowerEnd = 95;
inline constexpr int kRinseEnd = 119;

// The prompt panel slides in from the right to its resting place over one second.
inline constexpr double kPanelFromX = 1000;
inline constexpr double kPanelRestX = 780;
inline constexpr double kPanelSlideSeconds = 1;

/// Where the carried item and the lather clip wait once they are done with: off the stage.
inline constexpr double kOffStageX = 1500;

}  // namespace washing
}  // namespace plum
