#pragma once
// The game's stations: what the program hands the root it makes (the window's and the page's
// `main`, the scenario runner's, the tests' and the benchmarks' games).

#include "shell/Screens.h"

namespace plum {

/// Every station of the game, its promotion and each screen's entry and forecast.
const StationList& gameStations();

}  // namespace plum
