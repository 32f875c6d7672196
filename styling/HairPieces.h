#pragma once
// The ten hair pieces of the styling station: nine front strands and the back hair. Each piece
// keeps its whole state in the frames of three children: the style clip `h01_mc` (its style),
// the change clip `h1_mc` (a change animation on an odd frame, its result on the even one after)
// and the hold clip `h2_mc` (the wrap of tool 2: going in on an odd frame, held on an even one
// with its release button, idle on the last).
//
// Pieces are numbered as the walk visits them: 1 to 9 the front strands, 10 the back hair.

#include <string>
#include <string_view>

#include "ToolTables.h"

namespace plum {

class Clip;
class GameRoot;

/// The three children of every piece.
inline constexpr const char* kStyleClip = "h01_mc";
inline constexpr const char* kChangeClip = "h1_mc";
inline constexpr const char* kHoldClip = "h2_mc";

inline constexpr int kPieceCount = 10;
inline constexpr int kBackHair = 10;

inline constexpr int kFrontHoldIdle = 19;
inline constexpr int kBackHoldIdle = 7;
inline constexpr int kFrontChangeRest = 25;
inline constexpr int kBackChangeRest = 9;
inline constexpr int kBaseStyle = 1;
/// The style frame a front strand shows before the first styling: dry but unbrushed.
inline constexpr int kFrontUnstyled = 13;
/// The style frame a front strand shows while it is wrapped; the back hair's is 8.
inline constexpr int kFrontWrapped = 21;
inline constexpr int kBackWrapped = 8;

/// Which side counter a piece counts on; strand 1 and the back hair count on none.
enum class Side { None, Left, Right };

/// A side may take tools while its counter is below this.
inline constexpr double kSideLimit = 4;

/// One row a piece, in walk order. The style clip's frames: 1 .. `styles` its styles, each
/// writing its number into the piece's counter (`c1` .. `c10`, the piece's own); `styles` + 1 the
/// unstyled look; + 2 back to style 1; + 3 the restore, which shows the style the counter holds.
/// The hold clip's held (even) frames before `holdIdle` arm the release button.
struct PieceInfo {
  Side side;
  const char* releaseButton;  // the instance name of its release button, on its hold clip
  bool releaseSound;          // whether pressing that button plays the roll-over sound
  int styles;                 // its style frames: kFrontStyles or kBackStyles (ToolTables.h)
  int holdIdle;               // its hold clip's idle frame
  const char* styleClass;     // its style clip's class
  const char* holdClass;      // its hold clip's class
};
inline constexpr PieceInfo kPieceInfo[kPieceCount] = {
    {Side::None, "hh_mc", true, kFrontStyles, kFrontHoldIdle, "brimble_2_572_348", "brimble_2_417_372"},
    {Side::Left, "hh1_mc", true, kFrontStyles, kFrontHoldIdle, "brimble_2_376_270", "brimble_2_406_288"},
    {Side::Left, "hh2_mc", true, kFrontStyles, kFrontHoldIdle, "brimble_2_378_241", "brimble_2_408_259"},
    {Side::Left, "hh3_mc", false, kFrontStyles, kFrontHoldIdle, "brimble_2_380_212", "brimble_2_409_230"},
    {Side::Left, "hh4_mc", false, kFrontStyles, kFrontHoldIdle, "brimble_2_382_182", "brimble_2_410_200"},
    {Side::Right, "hh5_mc", false, kFrontStyles, kFrontHoldIdle, "brimble_2_377_336", "brimble_2_407_337"},
    {Side::Right, "hh6_mc", false, kFrontStyles, kFrontHoldIdle, "brimble_2_379_324", "brimble_2_411_325"},
    {Side::Right, "hh7_mc", false, kFrontStyles, kFrontHoldIdle, "brimble_2_381_312", "brimble_2_412_313"},
    {Side::Right, "hh8_mc", false, kFrontStyles, kFrontHoldIdle, "brimble_2_383_299", "brimble_2_413_300"},
    {Side::None, "hh9_mc", false, kBackStyles, kBackHoldIdle, "brimble_2_573_86", "brimble_2_416_105"},
};

/// The piece clip, or its style (`kStyleClip`), change (`kChangeClip`) or hold (`kHoldClip`) clip; null when
/// the figure or the child is missing.
Clip* pieceClip(GameRoot& root, int piece, const char* child = nullptr);
/// Shows `frame` on the piece's child clip, when it is there.
void showOn(GameRoot& root, int piece, const char* child, int frame);

/// The first piece whose bounds the tool hit area overlaps and whose side is below its limit,
/// in walk order; 0 for none.
int firstPieceUnder(GameRoot& root, const Clip& hitArea);

/// One pointer-down with the held tool: the first piece under the tool hit area takes the tool's
/// effect (a roll-over sound whenever there is such a piece, then at most one change and one
/// count). Does nothing while the dragged tool has no hit area.
void applyHeldTool(GameRoot& root);

/// A press on the release button `name` ("hh_mc", "hh1_mc" .. "hh9_mc"); other names do nothing.
void releasePiece(GameRoot& root, std::string_view name);

/// Reset: every piece back to the smooth look at full length, nothing held, nothing animating;
/// `lval` goes back to 0 and `rval` keeps its count.
void resetAllPieces(GameRoot& root);

/// All ten style clips show the smooth look (the end of the whole-hair step).
void showBaseStyle(GameRoot& root);

/// True when no piece is held: every front hold clip on 19 and the back hair's on 7.
bool hairFinished(GameRoot& root);

/// The release button of every held piece plays its hop (from its frame 2); it comes to rest by
/// itself when the "Finish the hair first!" notice ends, and goes with its piece's release.
void bounceReleaseButtons(GameRoot& root);

/// Shows `frame` on a change clip; a change animation it was playing is dropped, and its piece
/// settles fully visible.
void showChange(GameRoot& root, int piece, int frame);

/// Registers each piece's style clip class (kPieceInfo) with the game's library. The make-up and
/// colour screens show the restore frame, so these classes are the figure's wherever it is.
void registerStyleClipClasses(GameRoot& root);

}  // namespace plum
