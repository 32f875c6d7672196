// The between-screens gate: every station opens behind the progress screen `progressBar`, which
// counts up for a few seconds while the banner is held back, and the gate shows at most one
// interstitial. The start feed picks the case and the two timings:
//   case 1  the interstitial at once (behind a black cover), then the count;
//   case 2  the count, with the interstitial from step S on;
//   case 3  the interstitial at once, no count.
// L is the number of one-second steps before the progress screen goes; with L of 0 or less there
// is no count at all. The gate never waits for an advertisement that is not ready.

#include <cmath>

#include "Gate.h"

#include "Ads.h"
#include "PromoValues.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr double kStepMs = 1000;
constexpr double kBlackCoverMs = 500;
constexpr double kBuiltInLoadingTime = 5;
constexpr double kBuiltInInterstitialStep = 3;
constexpr const char* kBlackCover = "blackCover";

}  // namespace

double Gate::loaderFrame() const {
  Clip* bar = root_.find("progressBar/loaderMc");
  return bar ? bar->currentFrame() : 1;
}

void Gate::showStep(double n) {
  // The bar has 101 frames, frame N for N - 1 per cent; n never passes the full bar.
  root_.showFrame("progressBar/loaderMc", int(n));
  if (Clip* text = root_.find("progressBar/txtPr")) text->setText(formatNumber(n - 1) + " %");
}

void Gate::startStepTimer(void (Gate::*step)()) {
  intervalVar = root_.stage().clock().every(kStepMs, life_.guarded([this, step] { (this->*step)(); }));
}

void Gate::stopStepTimer() {
  if (intervalVar) root_.stage().clock().cancel(intervalVar);
}

void Gate::showInterstitial() {
  client_.showInterstitial();
  wasInterShowed = true;
  interstitialOnScreen = true;
}

bool Gate::interstitialAllowed() const {
  // Never while the app is in the background, and never one that is not ready.
  return client_.isInterstitialReady() && !root_.sound().wasAppMinimized;
}

void Gate::stopCounting() {
  showOnce = false;
  stopStepTimer();
}

void Gate::layBlackCover() {
  // One cover at a time, always the topmost child of the root while it lies there.
  if (Clip* old = root_.find(kBlackCover)) root_.clip().removeChild(old);
  std::shared_ptr<Clip> cover = root_.library().create("BlackCover");
  if (!cover) return;
  cover->setName(kBlackCover);
  root_.clip().addChild(cover);
  std::weak_ptr<Clip> weak = cover;
  root_.stage().clock().after(kBlackCoverMs, life_.guarded([this, weak] {
    if (auto c = weak.lock()) root_.clip().removeChild(c.get());
  }));
}

void Gate::coverAndShowInterstitial() {
  layBlackCover();
  showInterstitial();
}

void Gate::resetAndStartAtLevel(int level) {
  // Leaving a station within L seconds of its start leaves its step timer running: only one
  // timer may ever run, so the new gate stops it first.
  stopStepTimer();
  root_.setVisible("alertMC", false);
  banner_.hideAdForOverlay();
  banner_.holdBack();
  root_.showFrame("progressBar/picture", level);
  root_.setVisible("loadedholder", false);
  root_.setVisible("xmlImageHolder", false);
  root_.setVisible("progressBar", true);
  root_.showFrame("progressBar/loaderMc", 1);
  wasInterShowed = false;
  howMuchAlreadyShowed = -1;
  if (Clip* text = root_.find("progressBar/txtPr")) text->setText("0 %");
  showOnce = true;
  awaitingInterstitial = false;
  // The gate keeps its case to the end, even if a feed arrives meanwhile with another one.
  runningCase = gateCase(showCases);
  switch (runningCase) {
    case 1: doStuff1(); break;
    case 3: doStuff3(); break;
    default: doStuff2(); break;
  }
}

void Gate::doStuff1() {
  double L = gateLoadingTime(loading_time, kBuiltInLoadingTime);
  howMuchAlreadyShowed += 1;
  if (interstitialAllowed() && !wasInterShowed) {
    root_.setVisible("progressBar", false);
    coverAndShowInterstitial();
    awaitingInterstitial = true;  // the count starts when it closes
    return;
  }
  wasInterShowed = true;  // too late for this gate: later steps no longer try
  if (howMuchAlreadyShowed >= L) {
    stopCounting();
    root_.setVisible("progressBar", false);
  }
  if (L <= 0) return;
  double n = gateStepValue(L, loaderFrame());
  if (showOnce) {
    startStepTimer(&Gate::doStuff1);
    showOnce = false;
  }
  showStep(n);
}

void Gate::doStuff2() {
  double L = gateLoadingTime(loading_time, kBuiltInLoadingTime);
  double S = gateTiming(show_interstitial_at_second, kBuiltInInterstitialStep);
  howMuchAlreadyShowed += 1;
  if (L <= 0) {
    root_.setVisible("progressBar", false);
    if (interstitialAllowed()) coverAndShowInterstitial();
    stopCounting();
    return;
  }
  if (howMuchAlreadyShowed >= L) {
    stopCounting();
    root_.setVisible("progressBar", false);
  }
  double n = gateStepValue(L, loaderFrame());
  if (howMuchAlreadyShowed >= S && !wasInterShowed && interstitialAllowed()) {
    // No cover here: the progress screen stays up behind the interstitial, frozen.
    stopCounting();
    showInterstitial();
  }
  if (showOnce) {
    startStepTimer(&Gate::doStuff2);
    showOnce = false;
  }
  showStep(n);
}

void Gate::doStuff3() {
  // Case 3 never counts: whatever L says, the progress screen goes at the first step and the
  // interstitial comes at once if one is ready. (Waiting with the screen up would leave the
  // player before a progress screen that nothing ends.)
  howMuchAlreadyShowed += 1;
  root_.setVisible("progressBar", false);
  if (interstitialAllowed()) coverAndShowInterstitial();
  stopCounting();
}

void Gate::onScreenDismissed(const AdEvent& e) {
  if (e.interstitial) {
    interstitialOnScreen = false;
    banner_.preloadInterstitialAd();
  }
  int gateCase = runningCase ? runningCase : plum::gateCase(showCases);
  if (gateCase == 1) {
    // Only the close of the interstitial this gate is waiting for starts its count; any other
    // ad screen that closes only lets the banner back, as in the other cases.
    if (!(e.interstitial && awaitingInterstitial)) {
      banner_.showAddFunc();
      return;
    }
    awaitingInterstitial = false;
    double L = gateLoadingTime(loading_time, kBuiltInLoadingTime);
    root_.setVisible("progressBar", true);
    double delay = 1;
    if (howMuchAlreadyShowed < L) delay += (L - howMuchAlreadyShowed) * kStepMs;
    if (delay < 0) delay = 1;
    if (L <= 0) delay = 100;
    root_.stage().clock().after(delay, life_.guarded([this] { banner_.showAddFunc(); }));
    howMuchAlreadyShowed = -1;
    doStuff1();
  } else if (gateCase == 2) {
    // The progress screen goes, and with it the gate: its step timer stops too, or a later step
    // would still bring an interstitial up in the middle of the station.
    root_.setVisible("progressBar", false);
    stopCounting();
    banner_.showAddFunc();
  } else {
    banner_.showAddFunc();
    root_.setVisible("progressBar", false);
  }
}

}  // namespace plum
