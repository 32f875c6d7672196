#pragma once
// The stage's size in stage units: every screen is drawn on it, a saved look is a picture of it at
// one pixel a unit, and a screen of any shape shows it scaled by one factor (StageFit.h). Sizes
// in screen pixels that start out as the stage's (a window, a scenario's screen) take it from here.

namespace plum {

inline constexpr int kStageWidth = 800;
inline constexpr int kStageHeight = 600;

}  // namespace plum
