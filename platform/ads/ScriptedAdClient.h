#pragma once
// An ad client driven by a script (a scenario or a test) instead of a network: it remembers every
// call the game made, and the script says when a banner or an interstitial arrives, fails or is
// closed. Like any client it raises its events for a later deliverEvents(), never inside a call.
//
// The script can only make happen what a network could: a banner arrives only after the game
// asked for one, an interstitial becomes ready only while a load is outstanding, and only a shown
// interstitial can be closed. The script* calls return false (and change nothing) otherwise.

#include <map>
#include <string>

#include "AdClient.h"

namespace plum {

class ScriptedAdClient final : public AdClient {
 public:
  /// The calls the game can make, by the names the scenario language counts them with.
  static constexpr const char* kCallNames[] = {"start", "load", "ready", "showInterstitial", "showBanner", "setVisible"};

  void start(const std::string& bannerUnit) override;
  void loadInterstitial(const std::string& unit, bool showOnArrival) override;
  bool isInterstitialReady() override;
  void showInterstitial() override;
  void showBanner() override;
  bool setBannerVisible(bool visible) override;
  ScreenSize screenPixels() const override { return screen; }

  // What the script makes happen.
  /// A banner of width x height screen pixels arrives (the client shows it, as a network would).
  bool scriptBanner(int width, int height);
  /// The banner cannot be had: the client has no banner until the next one arrives.
  bool scriptBannerFailure();
  /// The outstanding interstitial load brings an interstitial.
  bool scriptInterstitialReady();
  /// The outstanding interstitial load fails.
  bool scriptInterstitialFailure();
  /// The player closes the interstitial on screen (`interstitial`), or some other ad screen.
  bool scriptDismiss(bool interstitial);
  /// From now on every visibility change is refused (or accepted again).
  void scriptRefuseVisibility(bool refuse) { refuseVisibility_ = refuse; }

  // What the game did.
  /// How many times the game made the call named (one of kCallNames); 0 for any other name.
  int calls(const std::string& name) const;
  /// A banner has arrived (none failed since) and the client's banner is in view.
  bool bannerShown() const { return hasBanner_ && bannerVisible_; }
  bool interstitialShowing() const { return showing_; }
  bool loadOutstanding() const { return loading_; }
  const std::string& bannerUnit() const { return bannerUnit_; }
  const std::string& interstitialUnit() const { return interstitialUnit_; }

  /// The device screen the banner sizes are measured on.
  ScreenSize screen;

 private:
  void count(const char* name) { ++calls_[name]; }

  std::map<std::string, int> calls_;
  std::string bannerUnit_;
  std::string interstitialUnit_;
  bool bannerAsked_ = false;
  bool hasBanner_ = false;
  bool bannerVisible_ = true;  // a network shows its banner until told otherwise
  bool refuseVisibility_ = false;
  bool loading_ = false;
  bool showOnArrival_ = false;
  bool ready_ = false;
  bool showing_ = false;
};

}  // namespace plum
