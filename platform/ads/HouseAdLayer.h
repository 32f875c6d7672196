#pragma once
// The house ads as the layer over the game: the card takes every press while it is up, the banner
// the presses on it, and the Back key closes the card as on a phone. Each frame the client is told
// the window's pixels, its own time moves on and its events are delivered, before the game moves.
//
//   plum::HouseAdClient ads(links, promotedLink);
//   plum::HouseAdLayer layer(ads);
//   window.loop().setOverlay(&layer);

#include "HouseAdClient.h"
#include "platform/core/FrameLoop.h"

namespace plum {

class HouseAdLayer final : public OverlayLayer {
 public:
  explicit HouseAdLayer(HouseAdClient& ads) : ads_(ads) {}

  Stage& stage() override { return ads_.stage(); }
  bool takesPointer(Point p) const override { return ads_.takesPointer(p); }
  bool takeBack() override;
  bool wantsCursor() const override { return ads_.interstitialShowing(); }
  void setSurface(int pixelWidth, int pixelHeight, double density) override {
    ads_.setScreen({pixelWidth, pixelHeight}, density);
  }
  void advance(double ms) override;

 private:
  HouseAdClient& ads_;
};

}  // namespace plum
