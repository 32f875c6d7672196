/*
 * Counts the game's calls by name and lets a script play the network's part. The game's requests
 * set flags that decide whether a script call is accepted, and an accepted one updates the state
 * and queues an event for deliverEvents(). No clock runs here, so nothing arrives until the script
 * says so.
 */
#include "ScriptedAdClient.h"

namespace plum {

void ScriptedAdClient::start(const std::string& bannerUnit) {
  count("start");
  bannerUnit_ = bannerUnit;
}

void ScriptedAdClient::loadInterstitial(const std::string& unit, bool showOnArrival) {
  count("load");
  interstitialUnit_ = unit;
  // A load made while another is outstanding replaces its unit and showOnArrival_; one script
  // result then answers both.
  loading_ = true;
  showOnArrival_ = showOnArrival;
}

bool ScriptedAdClient::isInterstitialReady() {
  count("ready");
  return ready_;
}

void ScriptedAdClient::showInterstitial() {
  count("showInterstitial");
  if (!ready_ || showing_) return;
  ready_ = false;
  showing_ = true;
}

void ScriptedAdClient::showBanner() {
  count("showBanner");
  bannerAsked_ = true;
}

bool ScriptedAdClient::setBannerVisible(bool visible) {
  count("setVisible");
  // A refused call has still been counted.
  if (refuseVisibility_) return false;
  bannerVisible_ = visible;
  return true;
}

bool ScriptedAdClient::scriptBanner(int width, int height) {
  if (!bannerAsked_) return false;
  hasBanner_ = true;
  raise({AdEventType::Received, false, width, height});
  return true;
}

bool ScriptedAdClient::scriptBannerFailure() {
  if (!bannerAsked_) return false;
  // bannerAsked_ stays set, so a later scriptBanner() is still accepted.
  hasBanner_ = false;
  raise({AdEventType::Failed, false, 0, 0});
  return true;
}

bool ScriptedAdClient::scriptInterstitialReady() {
  if (!loading_) return false;
  loading_ = false;
  raise({AdEventType::Received, true, 0, 0});
  // Shown on arrival, it goes straight to the screen; otherwise it is held until asked for.
  if (showOnArrival_) showing_ = true;
  else ready_ = true;
  return true;
}

bool ScriptedAdClient::scriptInterstitialFailure() {
  if (!loading_) return false;
  loading_ = false;
  raise({AdEventType::Failed, true, 0, 0});
  return true;
}

bool ScriptedAdClient::scriptDismiss(bool interstitial) {
  if (interstitial) {
    if (!showing_) return false;
    showing_ = false;
  }
  // Other ad screens have no state here, so their dismissal is accepted at any time.
  raise({AdEventType::ScreenDismissed, interstitial, 0, 0});
  return true;
}

int ScriptedAdClient::calls(const std::string& name) const {
  auto it = calls_.find(name);
  return it == calls_.end() ? 0 : it->second;
}

}  // namespace plum
