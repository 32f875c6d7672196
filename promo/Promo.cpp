#include "Promo.h"

#include "platform/core/Events.h"
#include "shell/Game.h"
#include "shell/GameRoot.h"

namespace plum {

Promo::Promo(GameRoot& root)
    : ratePrompt(root, root.devices().links),
      ads(root, root.devices().ads),
      gate(root, root.devices().ads, ads),
      moreGames(root.devices().http, root.devices().pictures),
      feeds(root, root.devices().http, root.devices().links, gate, images),
      images(root, root.devices().http, root.devices().pictures, root.devices().links, feeds, ratePrompt),
      exitDialogs(root, root.devices().exit, root.devices().links, root.devices().painter, moreGames, feeds, ads,
                  ratePrompt),
      root_(root) {
  ads.onScreenDismissed([this](const AdEvent& e) { gate.onScreenDismissed(e); });
  root.setScreenGuard(*this);
}

// Nothing is cancelled here on purpose: the devices may already be gone (a headless run replaces
// them before the game), and the owners' weak tokens already stop every late handler.
Promo::~Promo() = default;

void Promo::configure(const Settings& s) {
  ads.banerAdd = s.bannerUnit;
  ads.intAdd = s.interstitialUnit;
  feeds.more_games_u_r_l = s.settingsHost + "/vta/r/vt_app_settings";
  feeds.privacyTxt = s.settingsHost + "/vt_app_settings/settings_start_800x600.txt";
  feeds.privacyTxt2 = s.settingsHost + "/vt_app_settings/settings_end_800x600.txt";
  // (The stage is always stretched to the whole screen: nothing to set.)
  feeds.termsPrivacyUrl = s.webHost.empty() ? privacyPageLink() : s.webHost + "/PrivacyPolicy.php";
}

void Promo::beginShowing() {
  resetPromotionState();
  root_.setVisible("progressBar", true);
  exitDialogs.wireExitQuestion();
  root_.setVisible("termMc", false);
  root_.setVisible("privacyBtn", false);
  feeds.wireTermsDialog();
  root_.setVisible("alertMC", false);
  root_.setVisible("xmlImageHolder", false);
  feeds.resetFeedBuffers();
  if (!shownBefore_) {
    gate.loading_time = 5.0;
    gate.show_interstitial_at_second = 3.0;
    ratePrompt.ratePromptNr = Absent{};
    ads.addNotShow = true;
    ads.initAdd = Absent{};
    ratePrompt.shoulItShowRate = false;
    ratePrompt.usModal = false;
    gate.showCases = 2.0;
    ads.dimensionSofAdd = 0.0;
    ads.banerRec = false;
    ads.applyScale = false;
    shownBefore_ = true;
  }
  feeds.requestFeeds();
  feeds.createImageHolders();
  root_.showFrame("progressBar/picture", 1);
  root_.showFrame("progressBar/loaderMc", 1);
  exitDialogs.wireRateButton();
  ads.startAdClientOnce();
  root_.setVisible("progressBar", false);
  root_.setVisible("loadedholder", false);
  root_.setVisible("play_more_x", false);
  // An interstitial may show again once the gate asks for one.
  root_.sound().wasAppMinimized = false;
  resetSpriteSheet();
  requestMoreGames();
}

void Promo::resetPromotionState() {
  feeds.resetRemoteImages();
  images.reset();
  // The end screen's delayed rate prompt goes with the showing that asked for it.
  ratePrompt.cancelDelayedRatePrompts();
  gate.resetShowing();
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
  bool onDialog = gate.interstitialOnScreen;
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
