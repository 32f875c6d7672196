/*
 * Decides what the Back key does and runs the two overlays that ask whether to leave. A key press
 * closes the first open overlay that onKeyDown finds, or opens one: the dialog with two icon tiles
 * if the sprite sheet is loaded and no progress bar shows, else the plain question. Either way the
 * banner is hidden first; the declining answers hide the overlay and then ask for the banner back.
 * The icon links pass through the shared feed state, written on opening and read on a click.
 */
#include "ExitDialogs.h"

#include <cmath>

#include "Ads.h"
#include "Feeds.h"
#include "MoreGames.h"
#include "RatePrompt.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr const char* kExitQuestion = "Do you really want to exit ?";
constexpr int kTileCorners[4][2] = {{0, 0}, {200, 0}, {0, 200}, {200, 200}};
constexpr const char* kTileName = "iconTile";

}  // namespace

bool ExitDialogs::visible(const char* path) const {
  Clip* c = root_.find(path);
  return c && c->visible;
}

// Tiles count from 1, so tile 3 reads ids[2]; with only two ids it gets the publisher's link. The
// size test must stay first, as it guards the index after it.
std::string ExitDialogs::tileLink(int tile) const {
  const auto& ids = moreGames_.sprite_ids;
  if (tile > int(ids.size()) || ids[size_t(tile - 1)] == root_.thisIDapp) return publisherSearchLink(root_.devSearchString);
  return storePageLink(ids[size_t(tile - 1)]);
}

// The handler holds a bare `this`, so this object must outlive it. A path that finds no clip is
// passed over; `key` is the name offHandler later removes the handler by.
void ExitDialogs::onClick(const std::string& path, const char* key, void (ExitDialogs::*action)()) {
  if (Clip* c = root_.find(path))
    c->addHandler(PointerEventType::Click, key, [this, action](const PointerEvent&) { (this->*action)(); });
}

void ExitDialogs::onPress(const std::string& path, const char* key, void (ExitDialogs::*action)()) {
  if (Clip* c = root_.find(path))
    c->addHandler(PointerEventType::Press, key, [this, action](const PointerEvent&) { (this->*action)(); });
}

void ExitDialogs::offHandler(const std::string& path, PointerEventType type, const char* key) {
  if (Clip* c = root_.find(path)) c->removeHandler(type, key);
}

void ExitDialogs::showRatePrompt() { rate_.callRatePrompt(); }

void ExitDialogs::openMore1() { links_.open(feeds_.more_url1, "_blank"); }

void ExitDialogs::openMore2() { links_.open(feeds_.more_url2, "_blank"); }

// One press deals with one branch only, so the order of the tests is the order in which stacked
// overlays close.
void ExitDialogs::onKeyDown() {
  if (visible("termMc")) {
    root_.setVisible("termMc", false);
  } else if (visible("xmlImageHolder")) {
    if (rate_.shoulItShowRate == FieldValue(true)) rate_.callRatePrompt2();
    root_.setVisible("xmlImageHolder", false);
  } else if (visible("alertMC")) {
    // Goes on through xPress, so an exit dialog open beneath the question closes with it.
    alertNoClick();
  } else if (visible("loadedholder")) {
    xPress();
  } else if (feeds_.sprite_img_loaded && !visible("progressBar")) {
    openExitDialog();
  } else {
    banner_.hideAdForOverlay();
    showCustomAlert(kExitQuestion, "");
  }
}

void ExitDialogs::openExitDialog() {
  banner_.hideAdForOverlay();
  Clip* dialog = root_.find("loadedholder");
  if (!dialog) return;
  dialog->visible = true;
  root_.clip().bringToFront(dialog);
  onClick("loadedholder/yesB", "yesPress", &ExitDialogs::yesPress);
  onClick("loadedholder/noB", "nPress", &ExitDialogs::nPress);
  onPress("loadedholder/exitEndBtn", "showRatePrompt", &ExitDialogs::showRatePrompt);
  onClick("loadedholder/yes_modal", "yesPress", &ExitDialogs::yesPress);
  onClick("loadedholder/no_modal", "nPress", &ExitDialogs::nPress);

  // A random order of the four tiles; the first two are shown.
  std::vector<int> left = {1, 2, 3, 4}, order;
  while (!left.empty()) {
    // Draws without repeats: a random value of 0.5 picks index 2 of {1, 2, 3, 4}, tile 3, and 0.5
    // again picks index 1 of {1, 2, 4}, tile 2. The min keeps the index in range should the value
    // reach 1.
    size_t pick = size_t(std::floor(root_.random() * double(left.size())));
    order.push_back(left[std::min(pick, left.size() - 1)]);
    left.erase(left.begin() + long(std::min(pick, left.size() - 1)));
  }
  int a = order[0], b = order[1];
  // Must be set before a click can come: openMore1 and openMore2 read these when clicked, not when
  // wired.
  feeds_.more_url1 = tileLink(a);
  feeds_.more_url2 = tileLink(b);
  // Icons of an earlier opening are taken away; the new pair lies where they were.
  for (auto& c : dialog->childrenSnapshot())
    if (c->name() == kTileName) dialog->removeChild(c.get());
  for (auto [tile, place] : {std::pair{a, "pngaaa"}, std::pair{b, "pngbbb"}})
    if (Clip* p = dialog->child(place)) showImage(tile, int(p->x), int(p->y));
  onClick("loadedholder/pngaaa", "navigateWhereMore1", &ExitDialogs::openMore1);
  onClick("loadedholder/pngbbb", "navigateWhereMore2", &ExitDialogs::openMore2);
}

void ExitDialogs::showImage(int tile, int x, int y) {
  MoreGames& mg = moreGames_;
  Clip* dialog = root_.find("loadedholder");
  if (!dialog || tile < 1 || tile > 4) return;
  // The sheet is drawn into bmd_img before each cut, because the tile is copied from there. Tile
  // 3, for instance, is cut from corner (0, 200).
  if (mg.image_sprite) drawOver(mg.bmd_img, *mg.image_sprite, 0, 0);
  Bitmap cut = copyRect(mg.bmd_img, kTileCorners[tile - 1][0], kTileCorners[tile - 1][1],
                        MoreGames::kTileSide, MoreGames::kTileSide);
  auto picture = std::make_shared<Clip>(root_.library(), nullptr);
  picture->setName(kTileName);
  picture->setBitmap(std::make_shared<Bitmap>(opaqueOnBlack(cut)));
  picture->x = x;
  picture->y = y;
  // The icon place beneath takes the click: the picture lets the pointer through to it.
  picture->mouseEnabled = false;
  dialog->addChild(picture);
}

// Fills in and shows the question, or shows nothing if the box or either text field is missing.
// The banner is left to the caller.
void ExitDialogs::showCustomAlert(const std::string& question, const std::string& secondLine) {
  wireExitQuestion();
  Clip* alert = root_.find("alertMC");
  Clip* first = root_.find("alertMC/titleTxt1");
  Clip* second = root_.find("alertMC/titleTxt2");
  if (!alert || !first || !second) return;
  first->setText(question);
  second->setText(secondLine);
  ClipPainter& measure = painter_;
  // Counted with the style the field has at this moment, before the new size is set: one line
  // gives size 30 below, two or more give 26.
  int questionLines = measure.textLines(question, first->textStyle());
  TextStyle secondStyle = second->textStyle();
  secondStyle.size = 32;
  second->y = 184.65;
  TextStyle firstStyle = first->textStyle();
  firstStyle.size = questionLines > 1 ? 26 : 30;
  alert->visible = true;
  first->setTextStyle(firstStyle);
  second->setTextStyle(secondStyle);
  root_.showFrame("alertMC/boxMC", 2);
  root_.clip().bringToFront(alert);
}

void ExitDialogs::yesPress() {
  root_.setVisible("loadedholder", false);
  exit_.exit();
}

void ExitDialogs::nPress() {
  // openExitDialog adds these three again the next time it opens.
  offHandler("loadedholder/yesB", PointerEventType::Click, "yesPress");
  offHandler("loadedholder/noB", PointerEventType::Click, "nPress");
  offHandler("loadedholder/exitEndBtn", PointerEventType::Press, "showRatePrompt");
  // Hidden before the banner is asked for, since restoreAdAfterOverlay keeps the banner away while
  // it finds this clip visible.
  root_.setVisible("loadedholder", false);
  banner_.restoreAdAfterOverlay();
}

void ExitDialogs::xPress() {
  root_.setVisible("loadedholder", false);
  banner_.restoreAdAfterOverlay();
}

void ExitDialogs::alertYesClick() {
  root_.setVisible("alertMC", false);
  exit_.exit();
}

// Both overlays have to be down before the banner can return: the question is hidden here, the
// dialog in xPress, which then restores the banner.
void ExitDialogs::alertNoClick() {
  root_.setVisible("alertMC", false);
  xPress();
}

void ExitDialogs::wireExitQuestion() {
  onPress("alertMC/noBtn", "alertNoClick", &ExitDialogs::alertNoClick);
  onPress("alertMC/yesBtn", "alertYesClick", &ExitDialogs::alertYesClick);
}

void ExitDialogs::wireRateButton() { onPress("loadedholder/exitEndBtn", "showRatePrompt", &ExitDialogs::showRatePrompt); }

}  // namespace plum
