// The between-screens gate: every station opens behind the progress screen `progressBar`, which
// counts up for a few seconds while the banner is held back, and the gate shows at most one
// interstitial. The start feed picks the case and the two timings:
//   case 1  the interstitial at once (behind a black cover), then the count;
//   case 2  the count, with the interstitial from step S on;
//   case 3  the interstitial at once, no count.
// L is the number of one-second steps before the progress screen goes; with L of 0 or less there
// is no count at all. The gate never waits for an advertisement that is not ready.

#include <cmath>

#include "PromoValues.h"
#include "Promo.h"
#include "platform/ads/AdClient.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr double kStepMs = 1000;
constexpr double kBlackCoverMs = 500;
constexpr double kBuiltInLoadingTime = 5;
constexpr double kBuiltInInterstitialStep = 3;
constexpr const char* kBlackCover = "blackCover";

}  // namespace

double Promo::loaderFrame() const {
  Clip* bar = root_.find("progressBar/loaderMc");
  return bar ? bar->currentFrame() : 1;
}

void Promo::showStep(double n) {
  // The bar has 101 frames, frame N for N - 1 per cent; n never passes the full bar.
  root_.showFrame("progressBar/loaderMc", int(n));
  if (Clip* text = root_.find("progressBar/txtPr")) text->setText(formatNumber(n - 1) + " %");
}

void Promo::startStepTimer(void (Promo::*step)()) {
  gate.intervalVar = root_.stage().clock().every(kStepMs, guarded([this, step] { (this->*step)(); }));
}

void Promo::stopStepTimer() {
  if (gate.intervalVar) root_.stage().clock().cancel(gate.intervalVar);
}

void Promo::showInterstitial() {
  root_.devices().ads.showInterstitial();
  gate.wasInterShowed = true;
  ads.interstitialOnScreen = true;
}

bool Promo::interstitialAllowed() const {
  // Never while the app is in the background, and never one that is not ready.
  return root_.devices().ads.isInterstitialReady() && !root_.sound().wasAppMinimized;
}

void Promo::stopCounting() {
  gate.showOnce = false;
  stopStepTimer();
}

void Promo::layBlackCover() {
  // One cover at a time, always the topmost child of the root while it lies there.
  if (Clip* old = root_.find(kBlackCover)) root_.clip().removeChild(old);
  std::shared_ptr<Clip> cover = root_.library().create("BlackCover");
  if (!cover) return;
  cover->setName(kBlackCover);
  root_.clip().addChild(cover);
  std::weak_ptr<Clip> weak = cover;
  root_.stage().clock().after(kBlackCoverMs, guarded([this, weak] {
    if (auto c = weak.lock()) root_.clip().removeChild(c.get());
  }));
}

void Promo::coverAndShowInterstitial() {
  layBlackCover();
  showInterstitial();
}

void Promo::resetAndStartAtLevel(int level) {
  // Leaving a station within L seconds of its start leaves its step timer running: only one
  // timer may ever run, so the new gate stops it first.
  stopStepTimer();
  root_.setVisible("alertMC", false);
  hideAdForOverlay();
  ads.addNotShow = true;
  root_.showFrame("progressBar/picture", level);
  root_.setVisible("loadedholder", false);
  root_.setVisible("xmlImageHolder", false);
  root_.setVisible("progressBar", true);
  root_.showFrame("progressBar/loaderMc", 1);
  gate.wasInterShowed = false;
  gate.howMuchAlreadyShowed = -1;
  if (Clip* text = root_.find("progressBar/txtPr")) text->setText("0 %");
  gate.showOnce = true;
  gate.awaitingInterstitial = false;
  // The gate keeps its case to the end, even if a feed arrives meanwhile with another one.
  gate.runningCase = gateCase(gate.showCases);
  switch (gate.runningCase) {
    case 1: doStuff1(); break;
    case 3: doStuff3(); break;
    default: doStuff2(); break;
  }
}

void Promo::doStuff1() {
  double L = gateLoadingTime(gate.loading_time, kBuiltInLoadingTime);
  gate.howMuchAlreadyShowed += 1;
  if (interstitialAllowed() && !gate.wasInterShowed) {
    root_.setVisible("progressBar", false);
    coverAndShowInterstitial();
    gate.awaitingInterstitial = true;  // the count starts when it closes
    return;
  }
  gate.wasInterShowed = true;  // too late for this gate: later steps no longer try
  if (gate.howMuchAlreadyShowed >= L) {
    stopCounting();
    root_.setVisible("progressBar", false);
  }
  if (L <= 0) return;
  double n = gateStepValue(L, loaderFrame());
  if (gate.showOnce) {
    startStepTimer(&Promo::doStuff1);
    gate.showOnce = false;
  }
  showStep(n);
}

void Promo::doStuff2() {
  double L = gateLoadingTime(gate.loading_time, kBuiltInLoadingTime);
  double S = gateTiming(gate.show_interstitial_at_second, kBuiltInInterstitialStep);
  gate.howMuchAlreadyShowed += 1;
  if (L <= 0) {
    root_.setVisible("progressBar", false);
    if (interstitialAllowed()) coverAndShowInterstitial();
    stopCounting();
    return;
  }
  if (gate.howMuchAlreadyShowed >= L) {
    stopCounting();
    root_.setVisible("progressBar", false);
  }
  double n = gateStepValue(L, loaderFrame());
  if (gate.howMuchAlreadyShowed >= S && !gate.wasInterShowed && interstitialAllowed()) {
    // No cover here: the progress screen stays up behind the interstitial, frozen.
    stopCounting();
    showInterstitial();
  }
  if (gate.showOnce) {
    startStepTimer(&Promo::doStuff2);
    gate.showOnce = false;
  }
  showStep(n);
}

void Promo::doStuff3() {
  // Case 3 never counts: whatever L says, the progress screen goes at the first step and the
  // interstitial comes at once if one is ready. (Waiting with the screen up would leave the
  // player before a progress screen that nothing ends.)
  gate.howMuchAlreadyShowed += 1;
  root_.setVisible("progressBar", false);
  if (interstitialAllowed()) coverAndShowInterstitial();
  stopCounting();
}

void Promo::onScreenDismissed(const AdEvent& e) {
  if (e.interstitial) {
    ads.interstitialOnScreen = false;
    preloadInterstitialAd();
  }
  int gateCase = gate.runningCase ? gate.runningCase : plum::gateCase(gate.showCases);
  if (gateCase == 1) {
    // Only the close of the interstitial this gate is waiting for starts its count; any other
    // ad screen that closes only lets the banner back, as in the other cases.
    if (!(e.interstitial && gate.awaitingInterstitial)) {
      showAddFunc();
      return;
    }
    gate.awaitingInterstitial = false;
    double L = gateLoadingTime(gate.loading_time, kBuiltInLoadingTime);
    root_.setVisible("progressBar", true);
    double delay = 1;
    if (gate.howMuchAlreadyShowed < L) delay += (L - gate.howMuchAlreadyShowed) * kStepMs;
    if (delay < 0) delay = 1;
    if (L <= 0) delay = 100;
    root_.stage().clock().after(delay, guarded([this] { showAddFunc(); }));
    gate.howMuchAlreadyShowed = -1;
    doStuff1();
  } else if (gateCase == 2) {
    // The progress screen goes, and with it the gate: its step timer stops too, or a later step
    // would still bring an interstitial up in the middle of the station.
    root_.setVisible("progressBar", false);
    stopCounting();
    showAddFunc();
  } else {
    showAddFunc();
    root_.setVisible("progressBar", false);
  }
}

}  // namespace plum
