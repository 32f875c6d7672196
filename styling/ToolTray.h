#pragma once
// The tool tray and the dragged tool of the styling screen.
//
// The tray `icons0_mc` .. `icons5_mc` offers the dryer, the four styling tools and the scissors;
// an icon on frame 1 can be taken, on frame 2 not. A tap on an icon puts that tool in hand: the
// one dragged tool `iconsdrag_mc` shows the tool's frame and follows the pointer in place of the
// system pointer, its origin (the tool's tip) under the finger. Its small hit area `hit_mc` at the
// tip is what every hit test of the tool uses. Releasing a styling tool over one of the drop zones
// `hitt1` .. `hitt3` of `hitter_mc` puts it back. The dryer is never put back.
//
// Dragged-tool frames: 2 to 6 the curler, wrap, waver, brush and scissors; 7 nothing in hand (the
// tool lies parked off the stage); 8 the scissors snipping, which hands frame 6 back after 20
// frames; 9 the dryer, which hums while it is in hand.

#include <string_view>

#include "ToolTables.h"

namespace plum {

class GameRoot;

/// The dragged tool, and its hit area at the tip.
inline constexpr const char* kTool = "iconsdrag_mc";
inline constexpr const char* kToolHitArea = "iconsdrag_mc/hit_mc";

/// The dragged tool's frames beside the five tools' own (`toolFrame`, ToolTables.h).
inline constexpr int kToolParked = 7;
inline constexpr int kToolSnipping = 8;
inline constexpr int kToolDryer = 9;
/// Where a parked tool lies: put back, and at the end of drying.
inline constexpr double kParkedX = 1000;
inline constexpr double kDriedX = 1200;

/// The five styling tools' icons, `icons1_mc` .. `icons5_mc`.
inline constexpr const char* kStylingIcons[] = {"icons1_mc", "icons2_mc", "icons3_mc", "icons4_mc", "icons5_mc"};

/// Whether the tool hit area overlaps the clip at `path`; false when either is missing.
bool toolTouches(GameRoot& root, std::string_view path);

/// Puts the dragged tool down off the stage at `x`: nothing in hand, no longer dragged.
void parkTool(GameRoot& root, double x);

/// On every pointer move: over More games and the sound toggle the tool hides and the system
/// pointer shows, so those two still take presses; elsewhere the tool shows instead of it.
void followTool(GameRoot& root);

/// On every pointer release: a styling tool released over a drop zone goes back to the tray,
/// except the brush while the whole-hair step waits for it.
void putToolBack(GameRoot& root);

/// On every pointer release: a release on an icon that can be taken puts its tool in hand.
void pickUpTool(GameRoot& root, std::string_view target);

/// Registers the tray icon, dragged tool and snipping classes with the game's library.
void registerToolTrayClasses(GameRoot& root);

}  // namespace plum
