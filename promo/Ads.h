#pragma once
// The banner and the interstitials: the ad client is started once per run, one interstitial is
// kept loaded ahead, and the banner is seen only while ads are not held back. A banner taller
// than 100 screen pixels squeezes the whole game below it, so nothing of the game lies under it.
//
//   plum::Ads ads(root, adClient);
//   ads.onScreenDismissed([&](const AdEvent& e) { gate.onScreenDismissed(e); });
//   ads.startAdClientOnce();          // at every title showing; starts the client once a run
//
// The gate and the exit dialogs reach the banner through `BannerControl` only.

#include <functional>

#include "platform/ads/AdClient.h"
#include "promo/WeakToken.h"
#include "shell/FieldValue.h"

namespace plum {

class GameRoot;

/// Banner and interstitial ad state. The flags are set at the first start of a run; `initAdd` is
/// absent until the ad client has been started, 1 until the first banner has been handled, then 2.
struct AdState {
  std::string banerAdd;  // banner ad-unit identifier
  std::string intAdd;    // interstitial ad-unit identifier
  FieldValue addNotShow = Absent{};       // ads are held back: the banner must not be seen
  FieldValue initAdd = Absent{};
  FieldValue banerRec = Absent{};         // a banner has arrived and none failed since
  FieldValue applyScale = Absent{};       // the squeeze is in use (a banner taller than 100 pixels)
  FieldValue dimensionSofAdd = Absent{};  // the banner's height in stage units, 2 decimals
  bool adIsVisible = false;               // the banner is meant to be on screen
};

inline constexpr Field<AdState> kAdFields[] = {
    {"addNotShow", [](const AdState& s) { return s.addNotShow; }},
    {"initAdd", [](const AdState& s) { return s.initAdd; }},
    {"banerRec", [](const AdState& s) { return s.banerRec; }},
    {"applyScale", [](const AdState& s) { return s.applyScale; }},
    {"dimensionSofAdd", [](const AdState& s) { return s.dimensionSofAdd; }},
    {"adIsVisible", [](const AdState& s) { return FieldValue(s.adIsVisible); }},
    {"banerAdd", [](const AdState& s) { return FieldValue(s.banerAdd); }},
    {"intAdd", [](const AdState& s) { return FieldValue(s.intAdd); }},
};

/// What an overlay asks of the banner: the gate, the exit question and the exit dialog.
class BannerControl {
 public:
  virtual ~BannerControl() = default;
  /// The banner goes for an overlay (a gate, the exit dialog or the exit question). Whatever
  /// state it was in, it is hidden after this: hiding twice never brings it back.
  virtual void hideAdForOverlay() = 0;
  /// The banner comes back after the exit dialog or the exit question closed, unless ads are
  /// held back (a gate, the end screen) or one of the two is still open.
  virtual void restoreAdAfterOverlay() = 0;
  /// Ads are held back: the banner must not be seen until `showAddFunc`.
  virtual void holdBack() = 0;
  /// Releases the ads: the banner may be seen again, and is shown.
  virtual void showAddFunc() = 0;
  /// Asks the client for the next interstitial (after one has closed).
  virtual void preloadInterstitialAd() = 0;
};

class Ads final : public AdState, public BannerControl {
 public:
  /// `root` holds the game's clip (squeezed below a tall banner), the overlays and the clock.
  Ads(GameRoot& root, AdClient& client) : root_(root), client_(client) {}
  Ads(const Ads&) = delete;
  Ads& operator=(const Ads&) = delete;

  /// Who hears that an ad screen closed (the gate); set before the client is started.
  void onScreenDismissed(std::function<void(const AdEvent&)> listener) { screenDismissed_ = std::move(listener); }
  /// Starts the client with the banner unit, the first time of a run only; a second later the
  /// listeners are in place, an interstitial is asked for and the banner is shown.
  void startAdClientOnce();
  void preloadInterstitialAd() override;
  void showSmartBanner();
  void onReceiveAd(const AdEvent& e);
  void onFailedReceiveAd(const AdEvent& e);
  /// Brings the banner to `shown`, when ads are not held back and a banner arrived; a refused
  /// change leaves `adIsVisible` as it was, and the game is laid out by it.
  void setAdVisibility(bool shown);
  void hideAdForOverlay() override;
  void restoreAdAfterOverlay() override;
  void holdBack() override { addNotShow = true; }
  void showAddFunc() override;

 private:
  /// The exit question or the exit dialog is open: the banner is not seen over either.
  bool bannerOverlayOpen() const;
  /// A banner arrived while ads are allowed: shown if it is meant to be seen, hidden while the
  /// exit question or the exit dialog is open.
  void showArrivedBanner();
  // Squeezing moves and scales the whole game below a tall banner; both only with applyScale.
  void squeeze();
  void unsqueeze();

  GameRoot& root_;
  AdClient& client_;
  std::function<void(const AdEvent&)> screenDismissed_;
  WeakToken life_;
};

}  // namespace plum
