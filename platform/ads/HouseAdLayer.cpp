/*
 * Closes the card on Back, and delivers ad events straight after time moves.
 */
#include "HouseAdLayer.h"

namespace plum {

bool HouseAdLayer::takeBack() {
  if (!ads_.interstitialShowing()) return false;
  ads_.closeInterstitial();
  return true;
}

void HouseAdLayer::advance(double ms) {
  ads_.advance(ms);
  ads_.deliverEvents();
}

}  // namespace plum
