#pragma once
// The between-screens gate: every station opens behind the progress screen `progressBar`, which
// counts up for a few seconds while the banner is held back, and the gate shows at most one
// interstitial. The start feed picks the case and the two timings (`GateState`).
//
//   plum::Gate gate(root, adClient, banner);
//   gate.resetAndStartAtLevel(1);         // each station's entry, first
//   gate.onScreenDismissed(event);        // the ad client's: an ad screen closed
//
// The gate holds the banner back through `BannerControl` and releases it when its interstitial
// has closed (or at once when it has none to wait for).

#include "platform/ads/AdClient.h"
#include "platform/core/Clock.h"
#include "promo/WeakToken.h"
#include "shell/FieldValue.h"

namespace plum {

class BannerControl;
class GameRoot;

/// The between-screens gate's state; the three timings are numbers by default and texts once
/// the start feed has written them.
struct GateState {
  FieldValue loading_time = Absent{};                 // L: one-second steps before the screen goes
  FieldValue show_interstitial_at_second = Absent{};  // S: the step from which case 2 may show one
  FieldValue showCases = Absent{};                    // the gate case, 1, 2 or 3
  double howMuchAlreadyShowed = 0;  // steps taken in this gate: -1 at its start
  bool wasInterShowed = false;      // this gate has shown its interstitial (case 1: or given up on it)
  bool showOnce = true;             // the step timer has not been started in this gate
  Clock::TimerId intervalVar = 0;   // the one repeating step timer
  int runningCase = 0;              // the case of the gate that runs or ran last (0: none yet)
  bool awaitingInterstitial = false;  // case 1: the count waits for this gate's interstitial to close
  bool interstitialOnScreen = false;  // a gate's interstitial is shown and not yet closed
};

inline constexpr Field<GateState> kGateFields[] = {
    {"loading_time", [](const GateState& s) { return s.loading_time; }},
    {"show_interstitial_at_second", [](const GateState& s) { return s.show_interstitial_at_second; }},
    {"showCases", [](const GateState& s) { return s.showCases; }},
    {"howMuchAlreadyShowed", [](const GateState& s) { return FieldValue(s.howMuchAlreadyShowed); }},
    {"wasInterShowed", [](const GateState& s) { return FieldValue(s.wasInterShowed); }},
    {"showOnce", [](const GateState& s) { return FieldValue(s.showOnce); }},
    {"intervalVar", [](const GateState& s) { return FieldValue(double(s.intervalVar)); }},
};

class Gate final : public GateState {
 public:
  /// `root` holds the progress screen, the clock and whether the app is in the background;
  /// `client` shows the interstitials; `banner` is held back and released.
  Gate(GameRoot& root, AdClient& client, BannerControl& banner) : root_(root), client_(client), banner_(banner) {}
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  /// A new gate: the overlays go, the banner is held back, the progress screen shows `level`.
  void resetAndStartAtLevel(int level);
  /// One step of a case-1 gate: the interstitial first if one is ready (the count waits for it
  /// to close), else the count of L one-second steps with the progress screen up.
  void doStuff1();
  /// One step of a case-2 gate: the count of L steps, with the interstitial at step S if one is
  /// ready then (the progress screen stays up behind it).
  void doStuff2();
  /// The one step of a case-3 gate: the progress screen goes and a ready interstitial shows.
  void doStuff3();
  void onScreenDismissed(const AdEvent& e);
  /// A new title showing: no interstitial shown yet, no step taken.
  void resetShowing() {
    wasInterShowed = false;
    howMuchAlreadyShowed = 0;
  }

 private:
  void layBlackCover();
  void startStepTimer(void (Gate::*step)());
  void stopStepTimer();
  /// The step timer stops and will not be started again in this gate.
  void stopCounting();
  /// An interstitial is ready and the app is in front.
  bool interstitialAllowed() const;
  void showStep(double n);
  double loaderFrame() const;
  /// The gate shows the interstitial that is ready.
  void showInterstitial();
  /// The same with the black cover laid over the game first (the progress screen has gone).
  void coverAndShowInterstitial();

  GameRoot& root_;
  AdClient& client_;
  BannerControl& banner_;
  WeakToken life_;
};

}  // namespace plum
