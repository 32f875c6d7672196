// The title screen's entry action is the start-up of the whole game, run at launch and at each
// replay; and the instructions screen, which only leads on.

#include "Title.h"
#include "promo/Promo.h"
#include "shell/Game.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

const char* const kOverlays[] = {"progressBar", "loadedholder", "alertMC", "xmlImageHolder"};

void hideOverlays(GameRoot& root) {
  for (const char* o : kOverlays) root.setVisible(o, false);
}

// The first start of a run sets the defaults that the start feed and the ads may change later;
// a replay keeps whatever they hold.
void applyFirstStartDefaults(GameRoot& root) {
  Promo& p = root.promo();
  if (!std::holds_alternative<Absent>(root.wasCalledHereVariable)) return;
  p.gate.loading_time = 5.0;
  p.gate.show_interstitial_at_second = 3.0;
  p.rate.ratePromptNr = Absent{};
  p.ads.addNotShow = true;
  p.ads.initAdd = Absent{};
  p.rate.shoulItShowRate = false;
  root.wasCalledHereVariable = 1.0;
  p.rate.usModal = false;
  p.gate.showCases = 2.0;
  p.ads.dimensionSofAdd = 0.0;
  p.ads.banerRec = false;
  p.ads.applyScale = false;
}

}  // namespace

void titleEntry(GameRoot& root) {
  const Settings& s = root.settings();
  Promo& promo = root.promo();
  Stage& stage = root.stage();

  promo.ads.banerAdd = s.bannerUnit;                                         // 1
  promo.ads.intAdd = s.interstitialUnit;
  root.devSearchString = s.publisherName;                                    // 2
  root.moreGamesUrl = publisherSearchLink(root.devSearchString);
  root.thisIDapp = s.storeId;                                                // 3
  promo.feeds.more_games_u_r_l = s.settingsHost + "/vta/r/vt_app_settings";  // 4
  promo.feeds.privacyTxt = s.settingsHost + "/vt_app_settings/settings_start_800x600.txt";  // 5
  promo.feeds.privacyTxt2 = s.settingsHost + "/vt_app_settings/settings_end_800x600.txt";
  root.startFrame = 1;                                                       // 6
  // 7: the stage is always stretched to the whole screen (exact fit) at low quality.
  // 8: the maker's privacy page on its web host; a game with no web host opens the notice that
  // was installed with it.
  promo.feeds.termsPrivacyUrl = s.webHost.empty() ? privacyPageLink() : s.webHost + "/PrivacyPolicy.php";
  hideOverlays(root);                                                        // 9
  // 10: the intro logo hides itself 4000 ms after each title entry; if the player has left the
  // title screen by then, the logo is gone and nothing happens.
  if (Clip* logo = root.find("intrologoMc")) {
    std::weak_ptr<Clip> weak = logo->weak_from_this();
    stage.clock().after(4000, [weak] {
      if (auto l = weak.lock()) l->visible = false;
    });
  }
  promo.resetPromotionState();                                               // 11
  root.setVisible("progressBar", true);                                      // 12
  promo.wireExitQuestion();                                                  // 13
  root.setVisible("termMc", false);                                          // 14
  root.setVisible("privacyBtn", false);
  promo.wireTermsDialog();
  root.setVisible("alertMC", false);                                         // 15
  root.setVisible("xmlImageHolder", false);
  promo.resetFeedBuffers();                                                  // 16
  applyFirstStartDefaults(root);                                             // 17
  promo.requestFeeds();                                                      // 18
  promo.createImageHolders();                                                // 19
  root.showFrame("progressBar/picture", 1);                                       // 20
  root.showFrame("progressBar/loaderMc", 1);
  promo.wireRateButton();                                                    // 21
  promo.startAdClientOnce();                                                 // 22
  root.setVisible("progressBar", false);                                     // 23
  root.setVisible("loadedholder", false);
  root.setVisible("play_more_x", false);
  root.sound().wasAppMinimized = false;                                      // 24
  promo.resetSpriteSheet();                                                  // 25, 26
  // 27: the Back key and the app's activation, for the whole run (registered once).
  stage.addKeyHandler("onKeyDown", [&root](Key) { root.promo().onKeyDown(); });
  stage.addActivationHandler("activation", [&root](bool active) {
    if (active) root.sound().handleActivate();
    else root.sound().handleDeactivate();
  });
  promo.requestMoreGames();                                                  // 28
  root.clip().showFrame(frameOf(Screen::Title));                             // 29
  root.playWipe();                                                           // 30
  root.sound().stopEverything();                                             // 31
  root.playthrough = Playthrough{};                                          // 32
  root.wireMoreGames();                                                      // 33
  if (Clip* play = root.find("playBut")) {
    play->addHandler(PointerEventType::Click, "playgame", [&root](const PointerEvent&) {
      root.sound().rollsound1();
      root.moveTo(Screen::Instructions);
    });
  }
  root.wireRollOver("playBut");
  root.sound().setUp();                                                      // 34
  root.clip().addHandler(PointerEventType::Press, "music",
                         [&root](const PointerEvent& e) { root.sound().music(e); });
}

void instructionsEntry(GameRoot& root) {
  hideOverlays(root);
  root.clip().showFrame(frameOf(Screen::Instructions));
  root.playWipe();
  root.setVisible("progressBar", false);
  root.setVisible("loadedholder", false);
  root.wireMoreGames();
  if (Clip* go = root.find("goBut")) {
    go->addHandler(PointerEventType::Click, "goButgame", [&root](const PointerEvent&) {
      root.sound().rollsound1();
      root.moveTo(Screen::Washing);
    });
  }
  root.wireRollOver("goBut");
}

}  // namespace plum
