#include "Promo.h"

#include <functional>
#include <map>

#include "platform/core/Events.h"
#include "shell/GameRoot.h"

namespace plum {

Promo::Promo(GameRoot& root)
    : moreGames(root.devices().http, root.devices().pictures), ratePrompt(root), root_(root) {
  root.setScreenGuard(*this);
}

// Nothing is cancelled here on purpose: the devices may already be gone (a headless run replaces
// them before the game), and the weak token already stops every late handler.
Promo::~Promo() = default;

void Promo::resetPromotionState() {
  feeds.start_remote_id.clear();
  feeds.start_remote_img.clear();
  feeds.end_remote_id.clear();
  feeds.end_remote_img.clear();
  // Downloads and decodes of an earlier showing are dropped with their buffers: no picture of
  // the first showing ever reaches the second.
  for (HttpClient::RequestId& id : images.requests) {
    if (id) root_.devices().http.cancel(id);
    id = 0;
  }
  for (PictureDecoder::Ticket& ticket : images.decodes) {
    if (ticket) root_.devices().pictures.cancel(ticket);
    ticket = 0;
  }
  images = ImageState{};
  // The end screen's delayed rate prompt goes with the showing that asked for it.
  cancelDelayedRatePrompts(root_);
  gate.wasInterShowed = false;
  gate.howMuchAlreadyShowed = 0;
}

void Promo::resetFeedBuffers() {
  feeds.priacyStringData.clear();
  feeds.priacyStringData2.clear();
  feeds.privacyParents = "parents=off";
  feeds.privacyPrivacy = "privacy=on";
  images.xmlImageLoaded = false;
  images.xmlImageLoaded2 = false;
}

void Promo::resetSpriteSheet() {
  moreGames.reset();
  feeds.sprite_img_loaded = false;
  std::string search = publisherSearchLink(root_.devSearchString);
  feeds.more_url1 = search;
  feeds.more_url2 = search;
}

namespace {

// The dialogs that may lie over a station, each covering the whole stage while it is open.
constexpr const char* kDialogs[] = {"alertMC", "loadedholder", "termMc", "xmlImageHolder", "ratePrompt"};

}  // namespace

bool Promo::dialogTakesPointer(const PointerEvent& e) {
  bool onDialog = ads.interstitialOnScreen;
  for (const char* name : kDialogs) {
    Clip* dialog = root_.find(name);
    if (!dialog) continue;
    if (dialog->visible) onDialog = true;
    // A dialog's button may have closed it already: the stage-wide handlers run after the
    // target's own, so the target's place in the tree says where the event went.
    for (const Clip* c = e.target; c && !onDialog; c = c->parent())
      if (c == dialog) onDialog = true;
  }
  // A click needs its press and release on one target, which the walk above has seen.
  if (e.type == PointerEventType::Press) pressOnDialog_ = onDialog;
  if (e.type == PointerEventType::Release) {
    onDialog = onDialog || pressOnDialog_;
    pressOnDialog_ = false;
  }
  return onDialog;
}

void Promo::requestMoreGames() {
  moreGames.request(
      feeds.more_games_u_r_l, [this] { return root_.randomRange(111, 99999); },
      [this](bool loaded) { feeds.sprite_img_loaded = loaded; });
}

}  // namespace plum
