// The more-games feed, fetched at every title showing, and the sprite sheet of four game icons
// it names. Until the sheet has arrived the Back key offers the plain exit question.

#include "MoreGamesFeed.h"
#include "Promo.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {
// The feed and the sheet wait as long as a platform loader would, not the settings feeds' 4 s.
constexpr double kLoaderTimeoutMs = 30000;
}  // namespace

void Promo::requestMoreGames() {
  HttpClient& http = root_.devices().http;
  auto text = std::make_shared<std::string>();
  std::string url = feeds.more_games_u_r_l + "?rnd=" + std::to_string(root_.randomRange(111, 99999));
  moreGames.feedRequest = http.get(
      {url, kLoaderTimeoutMs, HttpClient::kFeedLimit},
      {.onData = guarded([text](std::string_view piece) { text->append(piece); }),
       .onComplete = guarded([this, text] {
         moreGames.feedRequest = 0;
         auto feed = parseMoreGamesFeed(*text);
         if (!feed) return;  // a malformed feed leaves the sheet not loaded
         moreGames.sprite_ids = feed->ids;
         requestSpriteSheet(feed->img);
       }),
       .onError = guarded([this](HttpFailure) {
         moreGames.feedRequest = 0;
         feeds.sprite_img_loaded = false;
       })});
}

void Promo::requestSpriteSheet(const std::string& img) {
  // The query goes on the same way even when the address already has one.
  std::string sheetUrl = img + "?rnd=" + std::to_string(root_.randomRange(111, 99999));
  auto bytes = std::make_shared<std::string>();
  moreGames.sheetRequest = root_.devices().http.get(
      {sheetUrl, kLoaderTimeoutMs, HttpClient::kPictureLimit},
      {.onData = guarded([bytes](std::string_view piece) { bytes->append(piece); }),
       .onComplete = guarded([this, bytes] {
         moreGames.sheetRequest = 0;
         // Decoded off the game's thread. Only the sheet's top-left 400 x 400 is ever drawn, so
         // only that much of a larger picture is kept.
         std::vector<uint8_t> sheetBytes(bytes->begin(), bytes->end());
         std::string().swap(*bytes);
         PictureDecoder& decoder = root_.devices().pictures;
         if (moreGames.sheetDecode) decoder.cancel(moreGames.sheetDecode);
         moreGames.sheetDecode = decoder.decode(
             std::move(sheetBytes),
             PictureFit::cropTo(MoreGamesState::kSheetSide, MoreGamesState::kSheetSide),
             guarded([this](std::optional<Bitmap> sheet, const std::string&) {
               moreGames.sheetDecode = 0;
               if (!sheet) return;  // content that is not a picture leaves the flag false
               moreGames.image_sprite = std::make_shared<const Bitmap>(std::move(*sheet));
               feeds.sprite_img_loaded = true;
             }));
       }),
       .onError = guarded([this](HttpFailure) {
         moreGames.sheetRequest = 0;
         feeds.sprite_img_loaded = false;
       })});
}

}  // namespace plum
