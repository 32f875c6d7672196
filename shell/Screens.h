#pragma once
// The seven screens: the root clip's frames 1 to 7, each with the label that content and moves
// use and the entry action that sets the screen up. The shell names no station: the root is
// handed a list of stations (the program's is app/Stations.h) that gives each screen its entry and
// each part its clip classes, and registers them at launch.

#include <array>
#include <memory>
#include <vector>

#include "platform/core/ScreenDrawings.h"

namespace plum {

class GameRoot;
class Promo;

enum class Screen { Title = 1, Instructions, Washing, Styling, Colour, Makeup, End };

inline constexpr int kScreenCount = 7;

/// The wipe over the whole stage that every station's entry plays from its frame 2.
inline constexpr const char* kScreenWipe = "maskani_mc";

/// The root's frame of the screen.
constexpr int frameOf(Screen s) { return int(s); }

/// The screen's frame label; null for the colour screen, whose frame has none.
constexpr const char* labelOf(Screen s) {
  switch (s) {
    case Screen::Title: return "startpage";  // the start-up
    case Screen::Instructions: return "inspage";
    case Screen::Washing: return "page1";
    case Screen::Styling: return "page2";
    case Screen::Colour: return nullptr;
    case Screen::Makeup: return "page4";
    case Screen::End: return "endpage";
  }
  return nullptr;
}

/// The screens a press on `s` leads on to whose art is worth making ahead, the likeliest first.
/// Beside the way on, the ways aside and back that a press takes at once: colour from styling,
/// styling from colour and from make-up (at a large window their backdrops and the figure at
/// the other screen's scale take well over 100 ms to make on the press).
inline std::vector<Screen> screensAfter(Screen s) {
  switch (s) {
    case Screen::Title: return {Screen::Instructions};
    case Screen::Instructions: return {Screen::Washing};
    case Screen::Washing: return {Screen::Styling};
    case Screen::Styling: return {Screen::Makeup, Screen::Colour};
    case Screen::Colour: return {Screen::Makeup, Screen::Styling};
    case Screen::Makeup: return {Screen::End, Screen::Styling};
    case Screen::End: return {Screen::Title};
  }
  return {};
}

using ScreenEntry = void (*)(GameRoot&);
using ClassRegistration = void (*)(GameRoot&);
/// What the screen's entry would change of what it shows, were it entered now (frames shown,
/// clips hidden or placed), so that its art can be made before it shows.
using ScreenForecast = ScreenChanges (*)(GameRoot&);

/// What the game is made of: the promotion, each part's clip classes (registered at launch, before any clip is
/// built, in this order) and each screen's entry action, by screen. The root is handed one as it is
/// made and keeps a reference to it: the list outlives the root.
struct StationList {
  /// Makes the promotion that lies over every screen, as the root is made; null for none.
  std::shared_ptr<Promo> (*makePromotion)(GameRoot&) = nullptr;
  std::vector<ClassRegistration> classes;
  std::array<ScreenEntry, kScreenCount> entries{};
  /// By screen; null where the entry changes nothing the screen draws first.
  std::array<ScreenForecast, kScreenCount> forecasts{};

  ScreenEntry entry(Screen s) const { return entries[size_t(frameOf(s) - 1)]; }
  ScreenForecast forecast(Screen s) const { return forecasts[size_t(frameOf(s) - 1)]; }
};

/// The small clip classes whose only behaviour is set on their first frame.
void registerGenericClasses(GameRoot& root);

}  // namespace plum
