// The banner's state follows the client's events; the game is laid out by whether the banner is
// meant to be seen.

#include "Ads.h"

#include "PromoValues.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr double kAdStartDelayMs = 1000;
constexpr int kTallBannerPixels = 100;
// A banner reported 0 pixels high is a real one only when it spans (nearly) the whole width.
constexpr int kEmptyBannerWidthMargin = 100;

}  // namespace

void Ads::startAdClientOnce() {
  if (!std::holds_alternative<Absent>(initAdd)) return;
  client_.start(banerAdd);
  root_.stage().clock().after(kAdStartDelayMs, life_.guarded([this] {
    client_.addListener(AdEventType::ScreenDismissed, "onScreenDismissed", life_.guarded([this](const AdEvent& e) {
                          if (screenDismissed_) screenDismissed_(e);
                        }));
    preloadInterstitialAd();
    showSmartBanner();
    initAdd = 1.0;
  }));
}

void Ads::preloadInterstitialAd() {
  client_.loadInterstitial(intAdd, false);
  client_.addListener(AdEventType::Failed, "onFailedReceiveAd", life_.guarded([this](const AdEvent& e) { onFailedReceiveAd(e); }));
  client_.addListener(AdEventType::Received, "onReceiveAd", life_.guarded([this](const AdEvent& e) { onReceiveAd(e); }));
}

void Ads::showSmartBanner() { client_.showBanner(); }

void Ads::onReceiveAd(const AdEvent& e) {
  if (e.interstitial) return;
  ScreenSize screen = client_.screenPixels();
  if (e.height < 1 && e.width < screen.width - kEmptyBannerWidthMargin) {
    client_.setBannerVisible(false);
    return;
  }
  if (e.height > kTallBannerPixels) applyScale = true;
  dimensionSofAdd = round2(e.height * (Stage::kHeight / std::max(screen.height, 1)));
  if (initAdd == FieldValue(1.0)) {
    // The run's first banner: hidden while ads are held back, else shown if it is meant to be.
    if (isSet(addNotShow)) client_.setBannerVisible(false);
    else showArrivedBanner();
    initAdd = 2.0;
  } else if (isSet(addNotShow)) {
    adIsVisible = false;
    client_.setBannerVisible(false);
    unsqueeze();
  } else {
    showArrivedBanner();
  }
  banerRec = true;
}

void Ads::showArrivedBanner() {
  // The client shows what arrives until it is told otherwise, and the hide for the overlay found
  // no banner to hide: it is told now. The overlay's close brings it back.
  if (bannerOverlayOpen()) {
    client_.setBannerVisible(false);
  } else if (adIsVisible) {
    client_.setBannerVisible(true);
    squeeze();
  }
}

void Ads::onFailedReceiveAd(const AdEvent& e) {
  // An interstitial that fails is not asked for again until one has been shown and closed.
  if (e.interstitial) return;
  banerRec = false;
  applyScale = false;
  // Whatever applyScale was: with no banner there is nothing to make room for.
  root_.clip().scaleY = 1;
  root_.clip().y = 0;
}

void Ads::setAdVisibility(bool shown) {
  if (isSet(addNotShow) || !isSet(banerRec)) return;
  // The client may refuse; the game is then laid out by the visibility it kept.
  if (client_.setBannerVisible(shown)) adIsVisible = shown;
  if (adIsVisible) squeeze();
  else unsqueeze();
}

void Ads::hideAdForOverlay() {
  // Held back or not arrived, the banner is not seen anyway; it then stays meant to be shown.
  if (isSet(addNotShow) || !isSet(banerRec)) adIsVisible = true;
  setAdVisibility(false);
}

void Ads::restoreAdAfterOverlay() { setAdVisibility(!bannerOverlayOpen()); }

bool Ads::bannerOverlayOpen() const {
  for (const char* overlay : {"alertMC", "loadedholder"})
    if (Clip* c = root_.find(overlay); c && c->visible) return true;
  return false;
}

void Ads::showAddFunc() {
  addNotShow = false;
  // Before the first banner nothing more: its arrival shows it.
  if (initAdd == FieldValue(1.0)) return;
  // Released under the exit question or the exit dialog, the banner waits for it to close.
  setAdVisibility(!bannerOverlayOpen());
}

void Ads::squeeze() {
  if (!isSet(applyScale)) return;
  double h = asNumber(dimensionSofAdd);
  root_.clip().scaleY = (Stage::kHeight - h) / Stage::kHeight;
  root_.clip().y = h;
}

void Ads::unsqueeze() {
  if (!isSet(applyScale)) return;
  root_.clip().scaleY = 1;
  root_.clip().y = 0;
}

}  // namespace plum
