#pragma once
// Advertising, promotion and remote settings, composed of small owners, each of its own state
// and taking only the devices it uses:
//
//   feeds       Feeds.h          the start and end feeds, the privacy matrix, the terms dialog
//   gate        Gate.h           the between-screens gate: progress screen, step timer, interstitial
//   ads         Ads.h            the ad client's start, the banner, hidden for overlays, the squeeze
//   images      PromoPictures.h  the four promotional pictures the feeds name, and their holders
//   moreGames   MoreGames.h      the more-games feed and its sprite sheet
//   exitDialogs ExitDialogs.h    the Back key, the exit question and the exit dialog
//   ratePrompt  RatePrompt.h     the rate-this-app prompt
//
// The screens call the owner of what they do (`promo.gate.resetAndStartAtLevel(1)`); what spans
// owners is here: the settings taken, a new title showing, the more-games request, and what the shell asks of the
// promotion (`ScreenGuard`). Owners that need each other get the narrow part only: the gate and
// the exit dialogs reach the banner through `BannerControl`.
//
// Everything here runs on the game's one thread. Network answers and ad events arrive between
// frames, on whatever screen is up then, and every operation accepts them whenever they come.
// Handlers given to the network and the ad client hold a weak token of their owner, so one that
// comes after the game has gone does nothing.

#include "promo/Ads.h"
#include "promo/ExitDialogs.h"
#include "promo/Feeds.h"
#include "promo/Gate.h"
#include "promo/MoreGames.h"
#include "promo/PromoPictures.h"
#include "promo/RatePrompt.h"
#include "shell/GameRoot.h"

namespace plum {

struct PointerEvent;

/// The promotion's overlays that may open over any screen, hidden until they do: the terms dialog,
/// the privacy button, the promotional picture's holder, the exit question and the rate prompt.
/// The renderers make their drawings ready ahead, so none waits for its art when it opens.
inline constexpr const char* kPromoOverlays[] = {"termMc", "privacyBtn", "xmlImageHolder", "alertMC", "ratePrompt"};

class Promo final : public ScreenGuard {
 public:
  explicit Promo(GameRoot& root);
  ~Promo();
  Promo(const Promo&) = delete;
  Promo& operator=(const Promo&) = delete;

  // In the order they are made: each is made after those it is given.
  RatePrompt ratePrompt;
  Ads ads;
  Gate gate;
  MoreGames moreGames;
  Feeds feeds;
  PromoPictures images;
  ExitDialogs exitDialogs;

  /// Takes what the settings name: the ad units, the feeds' addresses and the privacy page (the
  /// maker's on its web host, else the notice installed with the game). Once, as it is made.
  void configure(const Settings& settings);
  /// A new title showing: the promotion starts afresh, its dialogs wired and hidden, the feeds
  /// asked for, the pictures' holders empty, the ad client started once for the whole run; at the
  /// run's first showing, the defaults that the start feed and the ads may change later.
  void beginShowing();

  /// A new title showing: no picture, store address, delayed rate prompt or gate step of the
  /// earlier one remains.
  void resetPromotionState();
  /// The more-games sheet of this showing is gone, and the exit dialog's links are the
  /// publisher's list until a pair is drawn.
  void resetSpriteSheet();
  /// Asks for the more-games feed and its sprite sheet; `feeds.sprite_img_loaded` follows them.
  void requestMoreGames();

  /// Whether a station's stage-wide pointer handler must leave `e` alone: a dialog lies over the
  /// station (the exit question or dialog, the terms dialog, a pop-up picture, the rate prompt,
  /// an interstitial), `e` went to a dialog (one its own button has just closed included), or it
  /// ends a press that went to one. Call it for every press the station handles.
  bool dialogTakesPointer(const PointerEvent& e) override;
  void stationEntered() override { gate.resetAndStartAtLevel(1); }

 private:
  GameRoot& root_;
  bool shownBefore_ = false;    // a title showing has begun in this run
  bool pressOnDialog_ = false;  // the pointer went down on a dialog and has not come up since
};

}  // namespace plum
