#pragma once
// The styling screen's hint hand `hintHand1_mc`, for children who cannot read yet. On the first
// visit it shows the dryer taken from the tray and rubbed over her hair, then the rub alone
// while the dryer is in hand and the bar still empty, then the brush carried to her hair and,
// with the brush in hand, a tap there. After Next has been refused ("Finish the hair first!") it
// taps on the release button of a held piece, one after another, until no piece is held.

namespace plum {

class GameRoot;

inline constexpr const char* kStylingHand = "hintHand1_mc";
inline constexpr int kHandNothing = 1;
inline constexpr int kHandCarryDryer = 2;
inline constexpr int kHandRubDryer = 3;
inline constexpr int kHandCarryBrush = 4;
inline constexpr int kHandTapBrush = 5;
inline constexpr int kHandTapRelease = 6;

/// Next was refused: the hand goes to the release buttons until the hair is finished.
void armFinishHint(GameRoot& root);

/// Shows the gesture the screen now waits for; run at the entry and after every pointer event.
void showStylingHand(GameRoot& root);

}  // namespace plum
