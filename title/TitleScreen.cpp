// The title screen's entry action is the start-up of the whole game, run at launch and at each
// replay; and the instructions screen, where the child chooses her client and goes on.

#include "Title.h"

#include <iterator>
#include <string>

#include "Album.h"
#include "promo/Promo.h"
#include "shell/Clients.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

const char* const kOverlays[] = {"progressBar", "loadedholder", "alertMC", "xmlImageHolder"};

void hideOverlays(GameRoot& root) {
  for (const char* o : kOverlays) root.setVisible(o, false);
}

// The button that leads on to the next screen, with its click sound and roll-over.
void wireLeadOn(GameRoot& root, const char* button, const char* key, Screen next) {
  if (Clip* b = root.find(button)) {
    b->addHandler(PointerEventType::Click, key, [&root, next](const PointerEvent&) {
      root.sound().rollsound1();
      root.moveTo(next);
    });
  }
  root.wireRollOver(button);
}

// The portraits of the clients, client 1 first; frame 2 marks the chosen one.
constexpr const char* kPortraits[] = {"client1But", "client2But", "client3But"};
static_assert(std::size(kPortraits) == kClientCount);
constexpr int kPortraitWaiting = 1;
constexpr int kPortraitChosen = 2;

void showChosenPortrait(GameRoot& root) {
  for (int n = 1; n <= kClientCount; ++n)
    root.showFrame(kPortraits[n - 1], n == chosenClient(root) ? kPortraitChosen : kPortraitWaiting);
}

// One tap on a portrait chooses her: the frame shows it, and she answers in her own voice.
void wirePortraits(GameRoot& root) {
  for (int n = 1; n <= kClientCount; ++n) {
    if (Clip* b = root.find(kPortraits[n - 1])) {
      b->buttonMode = true;
      b->mouseChildren = false;
      b->addHandler(PointerEventType::Click, "chooseClient", [&root, n](const PointerEvent&) {
        chooseClient(root, n);
        showChosenPortrait(root);
        root.forecastChanged();  // the washing screen ahead now shows her drawings
        root.sound().answersound(std::string("giggle").append(clientVoiceSuffix(root, "giggle")));
      });
    }
    root.wireRollOver(kPortraits[n - 1]);
  }
  showChosenPortrait(root);
}

}  // namespace

void titleEntry(GameRoot& root) {
  const Settings& s = root.settings();
  Stage& stage = root.stage();

  // What the settings name of the shell's own: the publisher and this app in the store.
  root.devSearchString = s.publisherName;
  root.moreGamesUrl = publisherSearchLink(root.devSearchString);
  root.thisIDapp = s.storeId;
  root.startFrame = 1;
  hideOverlays(root);
  // The intro logo hides itself 4000 ms after each title entry; if the player has left the title
  // screen by then, the logo is gone and nothing happens.
  if (Clip* logo = root.find("intrologoMc")) {
    std::weak_ptr<Clip> weak = logo->weak_from_this();
    stage.clock().after(4000, [weak] {
      if (auto l = weak.lock()) l->visible = false;
    });
  }

  // The promotion starts afresh at every showing; the first start of the run is marked.
  root.promo().beginShowing();
  root.wasCalledHereVariable = 1.0;
  // The Back key and the app's activation, for the whole run (registering again does nothing).
  // Over the title, the Back key first closes the album if it is open.
  stage.addKeyHandler("onKeyDown", [&root](Key) {
    if (!closeAlbum(root)) root.promo().exitDialogs.onKeyDown();
  });
  stage.addActivationHandler("activation", [&root](bool active) {
    if (active) root.sound().handleActivate();
    else root.sound().handleDeactivate();
  });

  // The screen itself: a new playthrough, silence until the music starts, Play leads on.
  root.clip().showFrame(frameOf(Screen::Title));
  root.playWipe();
  root.sound().stopEverything();
  root.playthrough = Playthrough{};
  root.wireMoreGames();
  wireLeadOn(root, "playBut", "playgame", Screen::Instructions);
  wireAlbum(root);
  root.sound().setUp();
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
  wirePortraits(root);
  wireLeadOn(root, "goBut", "goButgame", Screen::Washing);
}

}  // namespace plum
