#pragma once
// The make-over panel `makeoverpanel` and its arrow overlay `makeoverpanel1` on the make-up
// screen. The panel's frame is the station's state: 1 the category menu, 2 to 6 the options of
// one make-up category (face view), 7 to 10 the four dress-up pages (full-body view). The overlay
// always shows the panel's frame number; it holds the back arrow `arr1`, the forward arrow `arr2`
// and the page twinkle `anni`.

#include "platform/core/ScreenDrawings.h"
#include "platform/core/Tweens.h"

namespace plum {

class GameRoot;

inline constexpr const char* kPanelPath = "makeoverpanel";
inline constexpr const char* kArrowsPath = "makeoverpanel1";
/// The overlay's arrows and the panel's close button, by name and by path from the root.
inline constexpr const char* kBackArrow = "arr1";
inline constexpr const char* kForwardArrow = "arr2";
inline constexpr const char* kCloseButton = "closebtn";
inline constexpr const char* kBackArrowPath = "makeoverpanel1/arr1";
inline constexpr const char* kForwardArrowPath = "makeoverpanel1/arr2";
inline constexpr const char* kClosePath = "makeoverpanel/closebtn";

inline constexpr int kMenuFrame = 1;
inline constexpr int kFirstPageFrame = 7;
inline constexpr int kLastPageFrame = 10;

/// Where every slide-in starts (x for a page turn, y for a category), and how long it takes.
inline constexpr double kSlideFrom = 1000;
inline constexpr double kSlideSeconds = 1.0;

/// Registers the frame actions of the panel's and the overlay's classes with the game's library.
void registerMakeoverPanelClasses(GameRoot& root);

/// The make-up screen's entry action.
void makeupEntry(GameRoot& root);
/// The end screen's entry action: the finished look, saved as a picture on request.
void endEntry(GameRoot& root);
/// What the make-up and end screens' entries would change of what they show, were they entered now.
ScreenChanges makeupForecast(GameRoot& root);
ScreenChanges endForecast(GameRoot& root);

/// The panel's current frame, or 0 when there is no panel.
int panelFrame(const GameRoot& root);

/// The slide-ins of one visit of the make-up screen. The panel's resting place is where the
/// content lays it out, taken when the screen is entered (a new panel comes with each entry).
class PanelSlide {
 public:
  enum class Axis { Horizontal, Vertical };

  /// Takes the panel's laid-out place as its resting place; does nothing without a panel.
  void takeRestingPlace(const GameRoot& root);
  /// Slides the panel in from 1000 to its resting x or y over 1 second with the strong ease-out.
  /// A slide still running gives way: the panel is put back at rest before the new one starts,
  /// so every slide ends at the resting place.
  void start(GameRoot& root, Axis axis);

  double restX() const { return restX_; }
  double restY() const { return restY_; }

 private:
  double restX_ = 0, restY_ = 0;
  Tweens::TweenId tween_ = 0;
};

}  // namespace plum
