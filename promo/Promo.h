#pragma once
// Advertising, promotion and remote settings: their state, and the calls that the screens make
// at fixed places. The feeds, the ad client, the gate, the promotional pictures, the exit dialogs
// and the rate prompt come in later; until then each call below is a named step that does
// nothing, so the screens already call them where they belong.

#include <string>

#include "promo/ExitDialogs.h"
#include "promo/RatePrompt.h"
#include "shell/FieldValue.h"

namespace plum {

class GameRoot;

/// Banner and interstitial ad state.
struct AdState {
  std::string banerAdd;  // banner ad-unit identifier
  std::string intAdd;    // interstitial ad-unit identifier
  FieldValue addNotShow = Absent{};
  FieldValue initAdd = Absent{};
  FieldValue banerRec = Absent{};
  FieldValue applyScale = Absent{};
  FieldValue dimensionSofAdd = Absent{};
  bool adIsVisible = false;
};

/// The between-screens gate's state; the three timings are numbers by default and texts once
/// the start feed has written them.
struct GateState {
  FieldValue loading_time = Absent{};
  FieldValue show_interstitial_at_second = Absent{};
  FieldValue showCases = Absent{};
  double howMuchAlreadyShowed = 0;
  bool wasInterShowed = false;
};

struct RateState {
  FieldValue ratePromptNr = Absent{};
  FieldValue shoulItShowRate = Absent{};
  FieldValue usModal = Absent{};
};

/// The feed addresses and the promotion state that each title showing resets.
struct FeedState {
  std::string privacyTxt;        // start feed address
  std::string privacyTxt2;       // end feed address
  std::string more_games_u_r_l;  // more-games feed address
  std::string termsPrivacyUrl;   // privacy policy page
  std::string startFeedText;
  std::string endFeedText;
  std::string privacyParents = "parents=off";
  std::string privacyPrivacy = "privacy=on";
  bool sprite_img_loaded = false;
  std::string more_url1;
  std::string more_url2;
};

class Promo {
 public:
  explicit Promo(GameRoot& root) : ratePrompt(root), root_(root) {}

  AdState ads;
  GateState gate;
  RateState rate;
  FeedState feeds;
  MoreGamesState moreGames;
  RatePrompt ratePrompt;

  // Start-up steps (in the order the title screen calls them).
  void resetPromotionState();  // corner, end and pop-up images, exit question link, gate counter
  void wireExitQuestion() { plum::wireExitQuestion(root_); }
  void wireTermsDialog() {}
  void resetFeedBuffers();
  void requestFeeds() {}
  void createImageHolders() {}
  void wireRateButton() { plum::wireRateButton(root_); }
  void startAdClientOnce();
  void resetSpriteSheet();
  void requestMoreGames() {}

  /// The between-screens gate; each station's entry calls it first, with level 1.
  void resetAndStartAtLevel(int level) { (void)level; }
  /// The banner's visibility toggle.
  void toggleAdVisibility() {}
  /// The end screen's pop-up image 2, or else the delayed rate prompt.
  void showPopUp() { callRatePrompt2(root_); }
  /// The end screen's end image in `play_more_end`.
  void showEndImage();
  /// The app-wide key handler: the Back key never changes the screen.
  void onKeyDown() { plum::onKeyDown(root_); }

 private:
  GameRoot& root_;
};

}  // namespace plum
