// The banner and the interstitials: the ad client is started once per run, one interstitial is
// kept loaded ahead, and the banner is seen only while ads are not held back. A banner taller than
// 100 screen pixels squeezes the whole game below it, so nothing of the game lies under it.

#include "PromoValues.h"
#include "Promo.h"
#include "platform/ads/AdClient.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr double kAdStartDelayMs = 1000;
constexpr int kTallBannerPixels = 100;
// A banner reported 0 pixels high is a real one only when it spans (nearly) the whole width.
constexpr int kEmptyBannerWidthMargin = 100;

}  // namespace

void Promo::startAdClientOnce() {
  if (!std::holds_alternative<Absent>(ads.initAdd)) return;
  AdClient& client = root_.devices().ads;
  client.start(ads.banerAdd);
  root_.stage().clock().after(kAdStartDelayMs, guarded([this] {
    root_.devices().ads.addListener(AdEventType::ScreenDismissed, "onScreenDismissed",
                                    guarded([this](const AdEvent& e) { onScreenDismissed(e); }));
    preloadInterstitialAd();
    showSmartBanner();
    ads.initAdd = 1.0;
  }));
}

void Promo::preloadInterstitialAd() {
  AdClient& client = root_.devices().ads;
  client.loadInterstitial(ads.intAdd, false);
  client.addListener(AdEventType::Failed, "onFailedReceiveAd", guarded([this](const AdEvent& e) { onFailedReceiveAd(e); }));
  client.addListener(AdEventType::Received, "onReceiveAd", guarded([this](const AdEvent& e) { onReceiveAd(e); }));
}

void Promo::showSmartBanner() { root_.devices().ads.showBanner(); }

void Promo::onReceiveAd(const AdEvent& e) {
  if (e.interstitial) return;
  AdClient& client = root_.devices().ads;
  ScreenSize screen = client.screenPixels();
  if (e.height < 1 && e.width < screen.width - kEmptyBannerWidthMargin) {
    client.setBannerVisible(false);
    return;
  }
  if (e.height > kTallBannerPixels) ads.applyScale = true;
  ads.dimensionSofAdd = round2(e.height * (Stage::kHeight / std::max(screen.height, 1)));
  if (ads.initAdd == FieldValue(1.0)) {
    // The run's first banner: hidden while ads are held back, else shown if it is meant to be.
    if (isSet(ads.addNotShow)) {
      client.setBannerVisible(false);
    } else if (ads.adIsVisible && !bannerOverlayOpen()) {
      client.setBannerVisible(true);
      squeeze();
    }
    ads.initAdd = 2.0;
  } else if (isSet(ads.addNotShow)) {
    ads.adIsVisible = false;
    client.setBannerVisible(false);
    unsqueeze();
  } else if (ads.adIsVisible && !bannerOverlayOpen()) {
    client.setBannerVisible(true);
    squeeze();
  }
  ads.banerRec = true;
}

void Promo::onFailedReceiveAd(const AdEvent& e) {
  // An interstitial that fails is not asked for again until one has been shown and closed.
  if (e.interstitial) return;
  ads.banerRec = false;
  ads.applyScale = false;
  // Whatever applyScale was: with no banner there is nothing to make room for.
  root_.clip().scaleY = 1;
  root_.clip().y = 0;
}

void Promo::setAdVisibility(bool shown) {
  if (isSet(ads.addNotShow) || !isSet(ads.banerRec)) return;
  // The client may refuse; the game is then laid out by the visibility it kept.
  if (root_.devices().ads.setBannerVisible(shown)) ads.adIsVisible = shown;
  if (ads.adIsVisible) squeeze();
  else unsqueeze();
}

void Promo::hideAdForOverlay() {
  // Held back or not arrived, the banner is not seen anyway; it then stays meant to be shown.
  if (isSet(ads.addNotShow) || !isSet(ads.banerRec)) ads.adIsVisible = true;
  setAdVisibility(false);
}

void Promo::restoreAdAfterOverlay() { setAdVisibility(!bannerOverlayOpen()); }

bool Promo::bannerOverlayOpen() const {
  for (const char* overlay : {"alertMC", "loadedholder"})
    if (Clip* c = root_.find(overlay); c && c->visible) return true;
  return false;
}

void Promo::showAddFunc() {
  ads.addNotShow = false;
  // Before the first banner nothing more: its arrival shows it.
  if (ads.initAdd == FieldValue(1.0)) return;
  // Released under the exit question or the exit dialog, the banner waits for it to close.
  setAdVisibility(!bannerOverlayOpen());
}

void Promo::squeeze() {
  if (!isSet(ads.applyScale)) return;
  double h = asNumber(ads.dimensionSofAdd);
  root_.clip().scaleY = (Stage::kHeight - h) / Stage::kHeight;
  root_.clip().y = h;
}

void Promo::unsqueeze() {
  if (!isSet(ads.applyScale)) return;
  root_.clip().scaleY = 1;
  root_.clip().y = 0;
}

}  // namespace plum
