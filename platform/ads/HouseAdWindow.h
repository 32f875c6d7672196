#pragma once
// The window's loop with the house ads over the game. Each pass: hand the window's events to the
// game's stage, or to the ads' when they are over the ads (the card takes every press while it
// is up, the banner the presses on it, and the Back key closes the card as on a phone); run
// `betweenFrames` (the network's pump and the like); move the ads on by the real time passed and
// deliver their events; move the game on; draw the game with the ad layer over it.
//
// The ad layer is not part of the game's root: the window draws both under one display root,
// so the squeeze of the game never touches the banner.

#include <functional>

#include "HouseAdClient.h"
#include "platform/sdl/Window.h"

namespace plum {

/// Runs until the window is closed. The game's stage must have its root (the game launched).
void runWithHouseAds(GameWindow& window, Stage& game, HouseAdClient& ads, const std::function<void()>& betweenFrames);

}  // namespace plum
