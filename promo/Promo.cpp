#include "Promo.h"

#include "shell/GameRoot.h"

namespace plum {

void Promo::resetPromotionState() {
  gate.wasInterShowed = false;
  gate.howMuchAlreadyShowed = 0;
}

void Promo::resetFeedBuffers() {
  feeds.startFeedText.clear();
  feeds.endFeedText.clear();
  feeds.privacyParents = "parents=off";
  feeds.privacyPrivacy = "privacy=on";
}

void Promo::startAdClientOnce() {
  if (!std::holds_alternative<Absent>(ads.initAdd)) return;
  // The ad client itself (banner, interstitial preload) comes with the ads work; the 1000 ms
  // start already marks it started, so a replay does not start it again.
  root_.stage().clock().after(1000, [this] { ads.initAdd = 1.0; });
}

void Promo::resetSpriteSheet() {
  feeds.sprite_img_loaded = false;
  moreGames.image_sprite.reset();
  moreGames.bmd_img = Bitmap(MoreGamesState::kSheetSide, MoreGamesState::kSheetSide, 0);
  std::string search = "market://search?q=pub:" + root_.devSearchString;
  feeds.more_url1 = search;
  feeds.more_url2 = search;
}

void Promo::showEndImage() { root_.setVisible("play_more_end", false); }

}  // namespace plum
