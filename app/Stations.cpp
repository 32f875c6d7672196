// The list of what the game is made of: every part's clip classes and every screen's entry. The
// shell's root registers them at launch without naming any station.

#include "app/Stations.h"

#include "colour/ColourStation.h"
#include "makeover/MakeoverPanel.h"
#include "makeover/OptionClips.h"
#include "promo/Promo.h"
#include "shell/Screens.h"
#include "styling/Styling.h"
#include "title/Title.h"
#include "washing/Washing.h"

namespace plum {

const StationList& gameStations() {
  static const StationList list = [] {
    StationList l;
    l.makePromotion = [](GameRoot& root) {
      auto promo = std::make_shared<Promo>(root);
      promo->configure(root.settings());
      return promo;
    };
    l.classes = {registerGenericClasses, registerOptionClipClasses, registerStylingClasses, registerWashingClasses,
                 registerMakeoverPanelClasses};
    auto set = [&l](Screen s, ScreenEntry e) { l.entries[size_t(frameOf(s) - 1)] = e; };
    set(Screen::Title, titleEntry);
    set(Screen::Instructions, instructionsEntry);
    set(Screen::Washing, washingEntry);
    set(Screen::Styling, stylingEntry);
    set(Screen::Colour, colourEntry);
    set(Screen::Makeup, makeupEntry);
    set(Screen::End, endEntry);
    auto forecast = [&l](Screen s, ScreenForecast f) { l.forecasts[size_t(frameOf(s) - 1)] = f; };
    forecast(Screen::Styling, stylingForecast);
    forecast(Screen::Colour, colourForecast);
    forecast(Screen::Makeup, makeupForecast);
    forecast(Screen::End, endForecast);
    return l;
  }();
  return list;
}

}  // namespace plum
