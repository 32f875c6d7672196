#pragma once
// The finger kept down on the styling screen. A tap on a tray icon puts its tool in hand and a
// press with the tool works the piece under it; the same can be done in one stroke: press on an
// icon and move off, and the tool comes along as the tap would have given it; move it over the
// hair with the finger down, and each piece it comes onto is worked once, as a press there would
// work it; let go, and the piece under it is worked if the stroke has not just worked it, then
// the release goes on as every release does (putting the tool back, laying the brush on the hair).
//
// A press that stays within the stage's carry slop is a tap and nothing here touches it.

namespace plum {

class GameRoot;

/// On every pointer-down, before the held tool is applied: the stroke starts on the piece the
/// press is about to work (none when the tool is over no piece or nothing is in hand).
void beginStroke(GameRoot& root);

/// On every pointer move, first: a press on an available tray icon that has become a carry puts
/// that icon's tool in hand.
void carryFromTray(GameRoot& root);

/// On every pointer move, after the tool has followed the pointer, and on every release before
/// its own steps: while the press is a carry, a styling tool coming onto another piece works it.
/// The dryer works the hair by moving alone and is left to that.
void workStroke(GameRoot& root);

}  // namespace plum
