#pragma once
// The start and end feeds and the privacy notice they steer. Both feeds are fetched at every
// title showing and read once complete (promo/FeedText.h reads them); whatever goes wrong leaves
// the built-in values. The start feed sets the privacy pair, the gate's case and timings, the
// corner image and pop-up image 1; the end feed the end image and pop-up image 2.
//
//   plum::Feeds feeds(root, http, links, gate, pictures);
//   feeds.resetFeedBuffers();
//   feeds.requestFeeds();                 // the start feed, then the end feed
//
// The terms dialog `termMc` opens by itself or through the privacy button `privacyBtn`, as the
// start feed's two privacy fields say. Nothing is ever stored: its close and yes buttons only
// close it.

#include <string>

#include "platform/net/HttpClient.h"
#include "platform/services/Services.h"
#include "promo/WeakToken.h"
#include "shell/FieldValue.h"

namespace plum {

class GameRoot;
class PromoPictures;
struct GateState;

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

class Feeds final : public FeedState {
 public:
  /// `root` holds the terms dialog and the privacy button; `links` opens the privacy page; the
  /// start feed writes the gate's timings into `gate` and both feeds name pictures to `pictures`.
  Feeds(GameRoot& root, HttpClient& http, LinkOpener& links, GateState& gate, PromoPictures& pictures)
      : root_(root), http_(http), links_(links), gate_(gate), pictures_(pictures) {}
  Feeds(const Feeds&) = delete;
  Feeds& operator=(const Feeds&) = delete;

  /// A new showing: the texts empty, the privacy pair at its defaults.
  void resetFeedBuffers();
  /// The store addresses of this showing's pictures: none until the feeds name them.
  void resetRemoteImages();
  /// The pop-up images' store links emptied.
  void createImageHolders();
  void requestFeeds();  // loadPrivacy, then loadPrivacy2
  void loadPrivacy();
  void loadPrivacy2();
  void priacyLoadingComplete();
  void priacyLoadingComplete2();
  /// The start feed named pop-up image 1: its store id `id` and picture `url`.
  void imageReady(const std::string& id, const std::string& url);
  /// The end feed named pop-up image 2.
  void imageReady2(const std::string& id, const std::string& url);

  // The privacy notice.
  void wireTermsDialog();
  /// Shows or hides the terms dialog and the privacy button by the two privacy fields.
  void setupPrivacy();
  void showPrivacy();  // privacy button: the terms dialog opens
  void temrSClsoe();   // the dialog's close button
  void temrSYes();     // the dialog's yes button
  void temrSN();       // the dialog's policy button: the privacy page, outside the game

 private:
  GameRoot& root_;
  HttpClient& http_;
  LinkOpener& links_;
  GateState& gate_;
  PromoPictures& pictures_;
  WeakToken life_;
};

}  // namespace plum
