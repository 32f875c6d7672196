#pragma once
// The desktop's ad client: no network, only the maker's own promotion, drawn by the game itself.
// Its banner is a strip across the top of the window, as tall as the network's smart banner would
// be for the window; its interstitial is a card over the whole window with a close button, whose
// press raises the screen-dismissed event: its backdrop covers the window, and the card keeps its
// shape on a window of any shape, as large as fits, centred. Both are clips of our own content (the symbols of
// content/library/ads.xml) in a layer of their own that the window draws over the game, so the
// game's squeeze never moves or scales them.
//
// It behaves like a network's client: an interstitial takes a moment to load, the banner arrives
// a moment after it was asked for and again at every refresh, and every event is raised for a
// later deliverEvents(), never inside the call that caused it. Its time is its own (advance()),
// moved on by the window's loop together with the game's.

#include <memory>
#include <string>

#include "AdClient.h"
#include "platform/core/Library.h"
#include "platform/core/Stage.h"
#include "platform/services/Services.h"

namespace plum {

class HouseAdClient final : public AdClient {
 public:
  static constexpr double kInterstitialLoadMs = 1200;
  static constexpr double kBannerArrivalMs = 800;
  static constexpr double kBannerRefreshMs = 45000;

  /// Presses on the banner or the card open `promotedLink` (through `links`, which checks it).
  HouseAdClient(LinkOpener& links, std::string promotedLink);

  /// Builds the layer from the content; false (and nothing is ever drawn) when the content has
  /// no house-ad symbols. Call once the content is loaded.
  bool attach(Library& library);

  void start(const std::string& bannerUnit) override;
  void loadInterstitial(const std::string& unit, bool showOnArrival) override;
  bool isInterstitialReady() override { return ready_; }
  void showInterstitial() override;
  void showBanner() override;
  bool setBannerVisible(bool visible) override;
  ScreenSize screenPixels() const override { return pixels_; }

  /// The window's size in pixels, and its density: pixels per density-independent point (a
  /// point being 1/160 inch, as the ad network counts them).
  void setScreen(ScreenSize pixels, double density);
  /// The network's smart-banner height in pixels for a screen: 32, 50 or 90 points by the
  /// screen's height in points (up to 400, up to 720, above), times the density.
  static int smartBannerHeight(ScreenSize pixels, double density);

  /// Moves the client's own time on by `ms`: loads, refreshes and the card's animation.
  void advance(double ms);
  /// The layer's stage: its root is the layer, in 800 x 600 units stretched over the whole
  /// window, as a device's own ads lie over its whole screen; pointer events for the ads go here.
  Stage& stage() { return stage_; }
  /// Whether the pointer at `p` (the layer's units) is over the ads rather than the game: anywhere
  /// while the card is up, over the banner while it is drawn.
  bool takesPointer(Point p) const;
  bool interstitialShowing() const { return showing_; }
  bool bannerDrawn() const;
  /// Closes the card as its close button does (the Back key while it is up).
  void closeInterstitial();

 private:
  void bannerArrives();
  void layOut();
  Clip* part(const char* name) const;
  static Clip* cardBackdrop(const Clip& card);

  LinkOpener& links_;
  std::string promotedLink_;
  Stage stage_;
  std::shared_ptr<Clip> layer_;
  ScreenSize pixels_{kStageWidth, kStageHeight};
  double density_ = 1;
  int bannerPixels_ = 0;  // the height of the banner on screen, in pixels
  bool started_ = false;
  bool bannerAsked_ = false;
  bool hasBanner_ = false;
  bool bannerVisible_ = true;
  int bannerDesign_ = 0;
  bool loading_ = false;
  bool showOnArrival_ = false;
  bool ready_ = false;
  bool showing_ = false;
  Clock::TimerId refresh_ = 0;
};

}  // namespace plum
