#pragma once
// Advertising, promotion and remote settings: their state, and the operations that the screens
// call at fixed places. The code lives in one file per concept:
//
//   Feeds.cpp        the start and end feeds: fetched at every title showing, read once complete
//   Privacy.cpp      the privacy matrix, the terms dialog and the privacy button
//   Ads.cpp          the ad client's start, the banner state, the toggle and the squeeze
//   Gate.cpp         the between-screens gate: progress screen, step timer, interstitial
//   PromoImages.cpp  the downloads of the four promotional pictures the feeds name
//
// and in small owners of their own state that take only the devices they use: the more-games
// feed and its sheet (MoreGames.h), the rate prompt (RatePrompt.h).
//
// Everything here runs on the game's one thread. Network answers and ad events arrive between
// frames, on whatever screen is up then, and every operation accepts them whenever they come.
// Handlers given to the network and the ad client hold a weak token of this object, so one that
// comes after the game has gone does nothing.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Clock.h"
#include "platform/image/PictureDecoder.h"
#include "platform/net/HttpClient.h"
#include "promo/ExitDialogs.h"
#include "promo/MoreGames.h"
#include "promo/RatePrompt.h"
#include "shell/FieldValue.h"
#include "shell/GameRoot.h"

namespace plum {

class GameRoot;
struct AdEvent;
struct PointerEvent;

/// Banner and interstitial ad state. The flags are set at the first start of a run; `initAdd` is
/// absent until the ad client has been started, 1 until the first banner has been handled, then 2.
struct AdState {
  std::string banerAdd;  // banner ad-unit identifier
  std::string intAdd;    // interstitial ad-unit identifier
  FieldValue addNotShow = Absent{};       // ads are held back: the banner must not be seen
  FieldValue initAdd = Absent{};
  FieldValue banerRec = Absent{};         // a banner has arrived and none failed since
  FieldValue applyScale = Absent{};       // the squeeze is in use (a banner taller than 100 pixels)
  FieldValue dimensionSofAdd = Absent{};  // the banner's height in stage units, 2 decimals
  bool adIsVisible = false;               // the banner is meant to be on screen
  bool interstitialOnScreen = false;      // a gate's interstitial is shown and not yet closed
};

inline constexpr Field<AdState> kAdFields[] = {
    {"addNotShow", [](const AdState& s) { return s.addNotShow; }},
    {"initAdd", [](const AdState& s) { return s.initAdd; }},
    {"banerRec", [](const AdState& s) { return s.banerRec; }},
    {"applyScale", [](const AdState& s) { return s.applyScale; }},
    {"dimensionSofAdd", [](const AdState& s) { return s.dimensionSofAdd; }},
    {"adIsVisible", [](const AdState& s) { return FieldValue(s.adIsVisible); }},
    {"banerAdd", [](const AdState& s) { return FieldValue(s.banerAdd); }},
    {"intAdd", [](const AdState& s) { return FieldValue(s.intAdd); }},
};

/// The between-screens gate's state; the three timings are numbers by default and texts once
/// the start feed has written them.
struct GateState {
  FieldValue loading_time = Absent{};                 // L: one-second steps before the screen goes
  FieldValue show_interstitial_at_second = Absent{};  // S: the step from which case 2 may show one
  FieldValue showCases = Absent{};                    // the gate case, 1, 2 or 3
  double howMuchAlreadyShowed = 0;  // steps taken in this gate: -1 at its start
  bool wasInterShowed = false;      // this gate has shown its interstitial (case 1: or given up on it)
  bool showOnce = true;             // the step timer has not been started in this gate
  Clock::TimerId intervalVar = 0;   // the one repeating step timer
  int runningCase = 0;              // the case of the gate that runs or ran last (0: none yet)
  bool awaitingInterstitial = false;  // case 1: the count waits for this gate's interstitial to close
};

inline constexpr Field<GateState> kGateFields[] = {
    {"loading_time", [](const GateState& s) { return s.loading_time; }},
    {"show_interstitial_at_second", [](const GateState& s) { return s.show_interstitial_at_second; }},
    {"showCases", [](const GateState& s) { return s.showCases; }},
    {"howMuchAlreadyShowed", [](const GateState& s) { return FieldValue(s.howMuchAlreadyShowed); }},
    {"wasInterShowed", [](const GateState& s) { return FieldValue(s.wasInterShowed); }},
    {"showOnce", [](const GateState& s) { return FieldValue(s.showOnce); }},
    {"intervalVar", [](const GateState& s) { return FieldValue(double(s.intervalVar)); }},
};

struct RateState {
  FieldValue ratePromptNr = Absent{};
  FieldValue shoulItShowRate = Absent{};
  FieldValue usModal = Absent{};
  std::vector<Clock::TimerId> delayedPrompts;  // prompts asked for 500 ms ahead, not yet shown
};

inline constexpr Field<RateState> kRateFields[] = {
    {"ratePromptNr", [](const RateState& s) { return s.ratePromptNr; }},
    {"shoulItShowRate", [](const RateState& s) { return s.shoulItShowRate; }},
    {"usModal", [](const RateState& s) { return s.usModal; }},
};

/// The feed addresses, the texts as they arrive, and what the feeds set.
struct FeedState {
  std::string privacyTxt;        // start feed address
  std::string privacyTxt2;       // end feed address
  std::string more_games_u_r_l;  // more-games feed address
  std::string termsPrivacyUrl;   // privacy policy page
  std::string priacyStringData;   // the start feed's text as received so far
  std::string priacyStringData2;  // the end feed's text as received so far
  std::string privacyParents = "parents=off";
  std::string privacyPrivacy = "privacy=on";
  std::string start_remote_id;   // store identifier behind the corner image
  std::string start_remote_img;  // the corner image's address
  std::string end_remote_id;     // store identifier behind the end image
  std::string end_remote_img;    // the end image's address
  std::string xmlClickLink;      // store identifier behind pop-up image 1
  std::string xmlClickLink2;     // store identifier behind pop-up image 2
  bool sprite_img_loaded = false;
  std::string more_url1;
  std::string more_url2;
  HttpClient::RequestId startRequest = 0;  // this showing's fetches, so a replay drops the old ones
  HttpClient::RequestId endRequest = 0;
};

inline constexpr Field<FeedState> kFeedFields[] = {
    {"privacyTxt", [](const FeedState& s) { return FieldValue(s.privacyTxt); }},
    {"privacyTxt2", [](const FeedState& s) { return FieldValue(s.privacyTxt2); }},
    {"more_games_u_r_l", [](const FeedState& s) { return FieldValue(s.more_games_u_r_l); }},
    {"termsPrivacyUrl", [](const FeedState& s) { return FieldValue(s.termsPrivacyUrl); }},
    {"priacyStringData", [](const FeedState& s) { return FieldValue(s.priacyStringData); }},
    {"priacyStringData2", [](const FeedState& s) { return FieldValue(s.priacyStringData2); }},
    {"privacyParents", [](const FeedState& s) { return FieldValue(s.privacyParents); }},
    {"privacyPrivacy", [](const FeedState& s) { return FieldValue(s.privacyPrivacy); }},
    {"start_remote_id", [](const FeedState& s) { return FieldValue(s.start_remote_id); }},
    {"start_remote_img", [](const FeedState& s) { return FieldValue(s.start_remote_img); }},
    {"end_remote_id", [](const FeedState& s) { return FieldValue(s.end_remote_id); }},
    {"end_remote_img", [](const FeedState& s) { return FieldValue(s.end_remote_img); }},
    {"xmlClickLink", [](const FeedState& s) { return FieldValue(s.xmlClickLink); }},
    {"xmlClickLink2", [](const FeedState& s) { return FieldValue(s.xmlClickLink2); }},
    {"sprite_img_loaded", [](const FeedState& s) { return FieldValue(s.sprite_img_loaded); }},
    {"more_url1", [](const FeedState& s) { return FieldValue(s.more_url1); }},
    {"more_url2", [](const FeedState& s) { return FieldValue(s.more_url2); }},
};

/// The bytes of the four promotional pictures as they arrive, new at every title showing.
struct ImageState {
  std::string totalBytesImgIndex;  // corner image
  std::string totalBytesImgEND;    // end image
  std::string totalBytesImgXml;    // pop-up image 1
  std::string totalBytesImgXml2;   // pop-up image 2
  bool end_img_loaded = false;
  bool xmlImageLoaded = false;   // pop-up image 1 decoded
  bool xmlImageLoaded2 = false;  // pop-up image 2 decoded
  /// The decoded pictures (the image holders), in the order above.
  std::shared_ptr<const Bitmap> pictures[4];
  HttpClient::RequestId requests[4] = {};  // in the order above
  PictureDecoder::Ticket decodes[4] = {};  // decodes under way, in the order above
};

/// The pictures' byte buffers read as their sizes.
inline constexpr Field<ImageState> kImageFields[] = {
    {"end_img_loaded", [](const ImageState& s) { return FieldValue(s.end_img_loaded); }},
    {"xmlImageLoaded", [](const ImageState& s) { return FieldValue(s.xmlImageLoaded); }},
    {"xmlImageLoaded2", [](const ImageState& s) { return FieldValue(s.xmlImageLoaded2); }},
    {"totalBytesImgIndex", [](const ImageState& s) { return FieldValue(double(s.totalBytesImgIndex.size())); }},
    {"totalBytesImgEND", [](const ImageState& s) { return FieldValue(double(s.totalBytesImgEND.size())); }},
    {"totalBytesImgXml", [](const ImageState& s) { return FieldValue(double(s.totalBytesImgXml.size())); }},
    {"totalBytesImgXml2", [](const ImageState& s) { return FieldValue(double(s.totalBytesImgXml2.size())); }},
};

class Promo final : public ScreenGuard {
 public:
  explicit Promo(GameRoot& root);
  ~Promo();
  Promo(const Promo&) = delete;
  Promo& operator=(const Promo&) = delete;

  AdState ads;
  GateState gate;
  RateState rate;
  FeedState feeds;
  ImageState images;
  MoreGames moreGames;
  RatePrompt ratePrompt;

  // Start-up steps, in the order the title screen calls them.
  void resetPromotionState();  // images, exit question link, interstitial flag, gate counter
  void wireExitQuestion() { plum::wireExitQuestion(root_); }
  void wireTermsDialog();
  void resetFeedBuffers();
  void requestFeeds();  // loadPrivacy, then loadPrivacy2
  void createImageHolders();  // the pop-up images' store links emptied
  void wireRateButton() { plum::wireRateButton(root_); }
  void startAdClientOnce();
  void resetSpriteSheet();

  // The start and end feeds.
  void loadPrivacy();
  void loadPrivacy2();
  void priacyLoadingComplete();
  void priacyLoadingComplete2();

  // The privacy notice.
  /// Shows or hides the terms dialog and the privacy button by the two privacy fields.
  void setupPrivacy();
  void showPrivacy();  // privacy button: the terms dialog opens
  void temrSClsoe();   // the dialog's close button
  void temrSYes();     // the dialog's yes button
  void temrSN();       // the dialog's policy button: the privacy page, outside the game

  // Banner and interstitial.
  void preloadInterstitialAd();
  void showSmartBanner();
  void onReceiveAd(const AdEvent& e);
  void onFailedReceiveAd(const AdEvent& e);
  /// Brings the banner to `shown`, when ads are not held back and a banner arrived; a refused
  /// change leaves `adIsVisible` as it was, and the game is laid out by it.
  void setAdVisibility(bool shown);
  /// The banner goes for an overlay (a gate, the exit dialog or the exit question). Whatever
  /// state it was in, it is hidden after this: hiding twice never brings it back.
  void hideAdForOverlay();
  /// The banner comes back after the exit dialog or the exit question closed, unless ads are
  /// held back (a gate, the end screen) or one of the two is still open.
  void restoreAdAfterOverlay();
  /// Releases the ads: the banner may be seen again, and is shown.
  void showAddFunc();

  // The between-screens gate; each station's entry calls it first, with level 1.
  void resetAndStartAtLevel(int level);
  /// One step of a case-1 gate: the interstitial first if one is ready (the count waits for it
  /// to close), else the count of L one-second steps with the progress screen up.
  void doStuff1();
  /// One step of a case-2 gate: the count of L steps, with the interstitial at step S if one is
  /// ready then (the progress screen stays up behind it).
  void doStuff2();
  /// The one step of a case-3 gate: the progress screen goes and a ready interstitial shows.
  void doStuff3();
  void onScreenDismissed(const AdEvent& e);

  // The promotional pictures the feeds name. Each loader drops that picture's download under way
  // and starts a new one (an empty address starts none); a picture that does not arrive is
  // simply never shown.
  /// The title screen's corner image, at `url`.
  void laodImage_START(const std::string& url);
  /// The end screen's image, at `url`.
  void laodImage_END(const std::string& url);
  /// The start feed named pop-up image 1: its store id `id` and picture `url`.
  void imageReady(const std::string& id, const std::string& url);
  /// The end feed named pop-up image 2.
  void imageReady2(const std::string& id, const std::string& url);
  /// Pop-up image 1's picture, at `url`.
  void loadXmlImage(const std::string& url);
  /// Pop-up image 2's picture, at `url`.
  void loadXmlImage2(const std::string& url);

  /// The end screen's pop-up image 2, or else the delayed rate prompt.
  void showPopUp();
  /// The end screen's end image in `play_more_end`.
  void showEndImage();
  /// Pop-up image 1 if it is ready and the title screen still up; pop-up image 2 if ready.
  void showImageXml();
  void showImageXml2();

  /// Whether a station's stage-wide pointer handler must leave `e` alone: a dialog lies over the
  /// station (the exit question or dialog, the terms dialog, a pop-up picture, the rate prompt,
  /// an interstitial), `e` went to a dialog (one its own button has just closed included), or it
  /// ends a press that went to one. Call it for every press the station handles.
  bool dialogTakesPointer(const PointerEvent& e) override;
  void stationEntered() override { resetAndStartAtLevel(1); }

  /// Asks for the more-games feed and its sprite sheet; `feeds.sprite_img_loaded` follows them.
  void requestMoreGames();
  /// The app-wide key handler: the Back key never changes the screen.
  void onKeyDown() { plum::onKeyDown(root_); }

 private:
  /// The exit question or the exit dialog is open: the banner is not seen over either.
  bool bannerOverlayOpen() const;
  // Squeezing moves and scales the whole game below a tall banner; both only with applyScale.
  void squeeze();
  void unsqueeze();
  void layBlackCover();
  void startStepTimer(void (Promo::*step)());
  void stopStepTimer();
  /// The step timer stops and will not be started again in this gate.
  void stopCounting();
  /// An interstitial is ready and the app is in front.
  bool interstitialAllowed() const;
  void showStep(double n);
  double loaderFrame() const;
  void download(int which, const std::string& url);
  void pictureArrived(int which);
  void pictureDecoded(int which, std::optional<Bitmap> picture);
  void showPopUpPicture(int which);
  void placePicture(const char* frame, int which, const char* clickKey, const std::string* storeId);
  /// Wraps a handler so that it does nothing once this object is gone.
  template <class Fn>
  auto guarded(Fn fn);

  /// The gate shows the interstitial that is ready.
  void showInterstitial();
  /// The same with the black cover laid over the game first (the progress screen has gone).
  void coverAndShowInterstitial();

  GameRoot& root_;
  bool pressOnDialog_ = false;  // the pointer went down on a dialog and has not come up since
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

template <class Fn>
auto Promo::guarded(Fn fn) {
  return [life = std::weak_ptr<int>(alive_), fn = std::move(fn)](auto&&... args) {
    if (!life.expired()) fn(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace plum
