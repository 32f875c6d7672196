#include "ExitDialogs.h"
#include "Promo.h"

#include <cmath>

#include "RatePrompt.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr const char* kExitQuestion = "Do you really want to exit ?";
constexpr int kTileCorners[4][2] = {{0, 0}, {200, 0}, {0, 200}, {200, 200}};
constexpr const char* kTileName = "iconTile";

bool visible(GameRoot& root, const char* path) {
  Clip* c = root.find(path);
  return c && c->visible;
}

std::string publisherSearch(GameRoot& root) { return publisherSearchLink(root.devSearchString); }

// The link of an icon: its game's store page, or the publisher's list for a missing entry or
// for this game itself.
std::string tileLink(GameRoot& root, int tile) {
  const auto& ids = root.promo().moreGames.sprite_ids;
  if (tile > int(ids.size()) || ids[size_t(tile - 1)] == root.thisIDapp) return publisherSearch(root);
  return storePageLink(ids[size_t(tile - 1)]);
}

void onClick(GameRoot& root, const std::string& path, const char* key, void (*action)(GameRoot&)) {
  if (Clip* c = root.find(path))
    c->addHandler(PointerEventType::Click, key, [&root, action](const PointerEvent&) { action(root); });
}

void onPress(GameRoot& root, const std::string& path, const char* key, void (*action)(GameRoot&)) {
  if (Clip* c = root.find(path))
    c->addHandler(PointerEventType::Press, key, [&root, action](const PointerEvent&) { action(root); });
}

void offHandler(GameRoot& root, const std::string& path, PointerEventType type, const char* key) {
  if (Clip* c = root.find(path)) c->removeHandler(type, key);
}

void showRatePrompt(GameRoot& root) { callRatePrompt(root); }

}  // namespace

void onKeyDown(GameRoot& root) {
  Promo& promo = root.promo();
  if (visible(root, "termMc")) {
    root.setVisible("termMc", false);
  } else if (visible(root, "xmlImageHolder")) {
    if (promo.rate.shoulItShowRate == FieldValue(true)) callRatePrompt2(root);
    root.setVisible("xmlImageHolder", false);
  } else if (visible(root, "alertMC")) {
    alertNoClick(root);
  } else if (visible(root, "loadedholder")) {
    xPress(root);
  } else if (promo.feeds.sprite_img_loaded && !visible(root, "progressBar")) {
    openExitDialog(root);
  } else {
    root.promo().hideAdForOverlay();
    showCustomAlert(root, kExitQuestion, "");
  }
}

void openExitDialog(GameRoot& root) {
  root.promo().hideAdForOverlay();
  Clip* dialog = root.find("loadedholder");
  if (!dialog) return;
  dialog->visible = true;
  root.clip().bringToFront(dialog);
  onClick(root, "loadedholder/yesB", "yesPress", yesPress);
  onClick(root, "loadedholder/noB", "nPress", nPress);
  onPress(root, "loadedholder/exitEndBtn", "showRatePrompt", showRatePrompt);
  onClick(root, "loadedholder/yes_modal", "yesPress", yesPress);
  onClick(root, "loadedholder/no_modal", "nPress", nPress);

  // A random order of the four tiles; the first two are shown.
  std::vector<int> left = {1, 2, 3, 4}, order;
  while (!left.empty()) {
    size_t pick = size_t(std::floor(root.random() * double(left.size())));
    order.push_back(left[std::min(pick, left.size() - 1)]);
    left.erase(left.begin() + long(std::min(pick, left.size() - 1)));
  }
  int a = order[0], b = order[1];
  root.promo().feeds.more_url1 = tileLink(root, a);
  root.promo().feeds.more_url2 = tileLink(root, b);
  // Icons of an earlier opening are taken away; the new pair lies where they were.
  for (auto& c : dialog->childrenSnapshot())
    if (c->name() == kTileName) dialog->removeChild(c.get());
  for (auto [tile, place] : {std::pair{a, "pngaaa"}, std::pair{b, "pngbbb"}})
    if (Clip* p = dialog->child(place)) showImage(root, tile, int(p->x), int(p->y));
  onClick(root, "loadedholder/pngaaa", "navigateWhereMore1",
          [](GameRoot& r) { r.devices().links.open(r.promo().feeds.more_url1, "_blank"); });
  onClick(root, "loadedholder/pngbbb", "navigateWhereMore2",
          [](GameRoot& r) { r.devices().links.open(r.promo().feeds.more_url2, "_blank"); });
}

void showImage(GameRoot& root, int tile, int x, int y) {
  MoreGames& mg = root.promo().moreGames;
  Clip* dialog = root.find("loadedholder");
  if (!dialog || tile < 1 || tile > 4) return;
  if (mg.image_sprite) drawOver(mg.bmd_img, *mg.image_sprite, 0, 0);
  Bitmap cut = copyRect(mg.bmd_img, kTileCorners[tile - 1][0], kTileCorners[tile - 1][1],
                        MoreGames::kTileSide, MoreGames::kTileSide);
  auto picture = std::make_shared<Clip>(root.library(), nullptr);
  picture->setName(kTileName);
  picture->setBitmap(std::make_shared<Bitmap>(opaqueOnBlack(cut)));
  picture->x = x;
  picture->y = y;
  // The icon place beneath takes the click: the picture lets the pointer through to it.
  picture->mouseEnabled = false;
  dialog->addChild(picture);
}

void showCustomAlert(GameRoot& root, const std::string& question, const std::string& secondLine) {
  wireExitQuestion(root);
  Clip* alert = root.find("alertMC");
  Clip* first = root.find("alertMC/titleTxt1");
  Clip* second = root.find("alertMC/titleTxt2");
  if (!alert || !first || !second) return;
  first->setText(question);
  second->setText(secondLine);
  ClipPainter& measure = root.devices().painter;
  int questionLines = measure.textLines(question, first->textStyle());
  TextStyle secondStyle = second->textStyle();
  secondStyle.size = 32;
  second->y = 184.65;
  TextStyle firstStyle = first->textStyle();
  firstStyle.size = questionLines > 1 ? 26 : 30;
  alert->visible = true;
  first->setTextStyle(firstStyle);
  second->setTextStyle(secondStyle);
  root.showFrame("alertMC/boxMC", 2);
  root.clip().bringToFront(alert);
}

void yesPress(GameRoot& root) {
  root.setVisible("loadedholder", false);
  root.devices().exit.exit();
}

void nPress(GameRoot& root) {
  offHandler(root, "loadedholder/yesB", PointerEventType::Click, "yesPress");
  offHandler(root, "loadedholder/noB", PointerEventType::Click, "nPress");
  offHandler(root, "loadedholder/exitEndBtn", PointerEventType::Press, "showRatePrompt");
  root.setVisible("loadedholder", false);
  root.promo().restoreAdAfterOverlay();
}

void xPress(GameRoot& root) {
  root.setVisible("loadedholder", false);
  root.promo().restoreAdAfterOverlay();
}

void alertYesClick(GameRoot& root) {
  root.setVisible("alertMC", false);
  root.devices().exit.exit();
}

void alertNoClick(GameRoot& root) {
  root.setVisible("alertMC", false);
  xPress(root);
}

void wireExitQuestion(GameRoot& root) {
  onPress(root, "alertMC/noBtn", "alertNoClick", alertNoClick);
  onPress(root, "alertMC/yesBtn", "alertYesClick", alertYesClick);
}

void wireRateButton(GameRoot& root) { onPress(root, "loadedholder/exitEndBtn", "showRatePrompt", showRatePrompt); }

}  // namespace plum
