#include "HouseAdClient.h"

#include <algorithm>
#include <cmath>

#include "platform/core/StageFit.h"

namespace plum {

namespace {

// The banner drawings are 800 x 60 stage units; the layer stretches them to the banner's height.
constexpr double kBannerDesignHeight = 60;
constexpr int kBannerDesigns = 2;
// A display that reports a density far outside what screens have is not believed.
constexpr double kMinDensity = 0.5;
constexpr double kMaxDensity = 4;

}  // namespace

// Only a reference to `links` is kept, so it must outlive this client.
HouseAdClient::HouseAdClient(LinkOpener& links, std::string promotedLink)
    : links_(links), promotedLink_(std::move(promotedLink)) {}

Clip* HouseAdClient::part(const char* name) const { return layer_ ? layer_->find(name) : nullptr; }

bool HouseAdClient::attach(Library& library) {
  layer_ = library.create("HouseAdLayer");
  if (!layer_) return false;
  stage_.setRoot(layer_);
  if (Clip* close = part("card/closeBtn")) {
    close->buttonMode = true;
    close->addHandler(PointerEventType::Press, "close", [this](const PointerEvent&) { closeInterstitial(); });
  }
  if (Clip* card = part("card")) {
    card->addHandler(PointerEventType::Press, "visit", [this](const PointerEvent& e) {
      // The close button lies inside the card, so its press can reach this handler too; the name
      // check keeps closing from also opening the link.
      if (e.targetName() != "closeBtn") links_.open(promotedLink_, "_blank");
    });
  }
  if (Clip* banner = part("banner")) {
    banner->buttonMode = true;
    banner->addHandler(PointerEventType::Press, "visit", [this](const PointerEvent&) { links_.open(promotedLink_, "_blank"); });
  }
  layOut();
  return true;
}

void HouseAdClient::start(const std::string&) { started_ = true; }

void HouseAdClient::loadInterstitial(const std::string&, bool showOnArrival) {
  if (loading_ || ready_ || showing_) return;  // one card at a time, as a network holds one
  loading_ = true;
  showOnArrival_ = showOnArrival;
  stage_.clock().after(kInterstitialLoadMs, [this] {
    loading_ = false;
    ready_ = true;
    // The event is only queued here. With showOnArrival_ set, the card is already showing and
    // ready_ is false again by the time listeners hear of it.
    raise({AdEventType::Received, true, 0, 0});
    if (showOnArrival_) showInterstitial();
  });
}

void HouseAdClient::showInterstitial() {
  if (!ready_ || showing_) return;
  ready_ = false;
  showing_ = true;
  if (Clip* card = part("card")) {
    card->visible = true;
    card->playFrom(1);
  }
}

void HouseAdClient::closeInterstitial() {
  // A second close raises no second dismissal.
  if (!showing_) return;
  showing_ = false;
  if (Clip* card = part("card")) card->visible = false;
  raise({AdEventType::ScreenDismissed, true, 0, 0});
}

void HouseAdClient::showBanner() {
  // Repeated requests must not start a second refresh timer.
  if (bannerAsked_) return;
  bannerAsked_ = true;
  stage_.clock().after(kBannerArrivalMs, [this] { bannerArrives(); });
  refresh_ = stage_.clock().every(kBannerRefreshMs, [this] { bannerArrives(); });
}

void HouseAdClient::bannerArrives() {
  hasBanner_ = true;
  // From 0 this gives 1, then 2, then 1 again.
  bannerDesign_ = bannerDesign_ % kBannerDesigns + 1;  // the designs take turns at each refresh
  // The pixel height is settled at arrival; a later setScreen() only rescales it until the next
  // refresh.
  bannerPixels_ = smartBannerHeight(pixels_, density_);
  if (Clip* banner = part("banner")) banner->showFrame(bannerDesign_);
  layOut();
  raise({AdEventType::Received, false, pixels_.width, bannerPixels_});
}

bool HouseAdClient::setBannerVisible(bool visible) {
  bannerVisible_ = visible;
  layOut();
  return true;
}

void HouseAdClient::setScreen(ScreenSize pixels, double density) {
  pixels_ = {std::max(pixels.width, 1), std::max(pixels.height, 1)};
  density_ = std::clamp(density, kMinDensity, kMaxDensity);
  layOut();
}

int HouseAdClient::smartBannerHeight(ScreenSize pixels, double density) {
  density = std::clamp(density, kMinDensity, kMaxDensity);
  // For example, 1200 pixels at density 2 are 600 points tall, which picks 50 points and returns
  // 100 pixels.
  double tall = std::max(pixels.height, 1) / density;
  int heightPoints = tall <= 400 ? 32 : tall <= 720 ? 50 : 90;
  return int(std::lround(heightPoints * density));
}

bool HouseAdClient::bannerDrawn() const { return layer_ && hasBanner_ && bannerVisible_; }

void HouseAdClient::layOut() {
  if (Clip* banner = part("banner")) {
    banner->visible = bannerDrawn();
    double stageHeight = bannerPixels_ * (Stage::kHeight / pixels_.height);
    banner->scaleY = stageHeight / kBannerDesignHeight;
    banner->scaleX = 1;
  }
  // The layer is stretched over the window, so the card is placed to keep its shape: one scale
  // in window pixels, as large as fits, centred. Its backdrop, a drawing of its own without
  // motion, is scaled on to cover the whole window.
  if (Clip* card = part("card")) {
    const double toX = pixels_.width / Stage::kWidth, toY = pixels_.height / Stage::kHeight;
    const double fit = std::min(toX, toY), cover = std::max(toX, toY);
    card->scaleX = fit / toX;
    card->scaleY = fit / toY;
    card->x = Stage::kWidth * (1 - card->scaleX) / 2;
    card->y = Stage::kHeight * (1 - card->scaleY) / 2;
    if (Clip* backdrop = cardBackdrop(*card)) {
      backdrop->scaleX = backdrop->scaleY = cover / fit;
      backdrop->x = Stage::kWidth * (1 - backdrop->scaleX) / 2;
      backdrop->y = Stage::kHeight * (1 - backdrop->scaleY) / 2;
    }
  }
}

Clip* HouseAdClient::cardBackdrop(const Clip& card) {
  // The card's lowest drawing over its whole 800 x 600.
  for (const auto& child : card.children())
    if (const Art* art = child->art(); art && child->name().empty() && coversStage(art->bounds)) return child.get();
  return nullptr;
}

bool HouseAdClient::takesPointer(Point p) const {
  if (showing_) return true;
  if (!bannerDrawn()) return false;
  double stageHeight = bannerPixels_ * (Stage::kHeight / pixels_.height);
  // Only y is tested, because the banner strip spans the full width.
  return p.y >= 0 && p.y < stageHeight;
}

void HouseAdClient::advance(double ms) { stage_.advance(ms); }

}  // namespace plum
