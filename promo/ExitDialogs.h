#pragma once
// The Back key and the two ways of asking whether to leave: the exit dialog with two of the
// maker's games (once the more-games sprite sheet has arrived) and the plain exit question.
//
//   plum::ExitDialogs exits(root, exit, links, painter, moreGames, feeds, banner, rate);
//   exits.wireExitQuestion(); exits.wireRateButton();   // at every title showing
//   exits.onKeyDown();                                  // the app-wide Back key
//
// The banner is hidden while either is open and comes back when it closes (`BannerControl`).

#include <string>

#include "platform/services/Services.h"

namespace plum {

class BannerControl;
class GameRoot;
class MoreGames;
class RatePrompt;
struct FeedState;

class ExitDialogs {
 public:
  /// `root` holds the dialogs and draws the random pair; `exit` leaves the app; `links` opens
  /// the icons' store pages; `painter` measures the question; `moreGames` has the sheet and its
  /// ids; `feeds` says whether the sheet arrived and keeps the pair's links.
  ExitDialogs(GameRoot& root, AppExit& exit, LinkOpener& links, ClipPainter& painter, MoreGames& moreGames,
              FeedState& feeds, BannerControl& banner, RatePrompt& rate)
      : root_(root), exit_(exit), links_(links), painter_(painter), moreGames_(moreGames), feeds_(feeds),
        banner_(banner), rate_(rate) {}
  ExitDialogs(const ExitDialogs&) = delete;
  ExitDialogs& operator=(const ExitDialogs&) = delete;

  /// The app-wide key handler: closes the open overlay in a fixed order or asks whether to leave.
  /// It never changes the screen.
  void onKeyDown();

  /// Opens the exit dialog with a fresh random pair of icon tiles.
  void openExitDialog();
  /// Cuts tile 1..4 out of the sprite sheet onto an opaque black picture placed in the exit dialog.
  void showImage(int tile, int x, int y);
  /// The plain exit question with its two lines of text.
  void showCustomAlert(const std::string& question, const std::string& secondLine);

  // The answers.
  void yesPress();
  void nPress();
  void xPress();
  void alertYesClick();
  void alertNoClick();

  /// The start-up's wiring of the exit question's Yes and No, and of the exit dialog's rate button.
  void wireExitQuestion();
  void wireRateButton();

 private:
  bool visible(const char* path) const;
  /// The link of an icon: its game's store page, or the publisher's list for a missing entry or
  /// for this game itself.
  std::string tileLink(int tile) const;
  void onClick(const std::string& path, const char* key, void (ExitDialogs::*action)());
  void onPress(const std::string& path, const char* key, void (ExitDialogs::*action)());
  void offHandler(const std::string& path, PointerEventType type, const char* key);
  void showRatePrompt();
  void openMore1();
  void openMore2();

  GameRoot& root_;
  AppExit& exit_;
  LinkOpener& links_;
  ClipPainter& painter_;
  MoreGames& moreGames_;
  FeedState& feeds_;
  BannerControl& banner_;
  RatePrompt& rate_;
};

}  // namespace plum
