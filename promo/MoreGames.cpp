#include "MoreGames.h"

#include "MoreGamesFeed.h"

namespace plum {

namespace {
// The feed and the sheet wait as long as a platform loader would, not the settings feeds' 4 s.
constexpr double kLoaderTimeoutMs = 30000;
}  // namespace

void MoreGames::reset() {
  if (feedRequest) http_.cancel(feedRequest);
  if (sheetRequest) http_.cancel(sheetRequest);
  if (sheetDecode) pictures_.cancel(sheetDecode);
  feedRequest = sheetRequest = sheetDecode = 0;
  image_sprite.reset();
  bmd_img = Bitmap(kSheetSide, kSheetSide, 0);
}

void MoreGames::request(const std::string& feedUrl, std::function<int()> randomQuery,
                        std::function<void(bool)> sheetLoaded) {
  randomQuery_ = std::move(randomQuery);
  sheetLoaded_ = std::move(sheetLoaded);
  auto text = std::make_shared<std::string>();
  std::string url = feedUrl + "?rnd=" + std::to_string(randomQuery_());
  feedRequest = http_.get({url, kLoaderTimeoutMs, HttpClient::kFeedLimit},
                          {.onData = life_.guarded([text](std::string_view piece) { text->append(piece); }),
                           .onComplete = life_.guarded([this, text] {
                             feedRequest = 0;
                             auto feed = parseMoreGamesFeed(*text);
                             if (!feed) return;  // a malformed feed leaves the sheet not loaded
                             sprite_ids = feed->ids;
                             requestSheet(feed->img);
                           }),
                           .onError = life_.guarded([this](HttpFailure) {
                             feedRequest = 0;
                             sheetLoaded_(false);
                           })});
}

void MoreGames::requestSheet(const std::string& img) {
  // The query goes on the same way even when the address already has one.
  std::string sheetUrl = img + "?rnd=" + std::to_string(randomQuery_());
  auto bytes = std::make_shared<std::string>();
  sheetRequest = http_.get(
      {sheetUrl, kLoaderTimeoutMs, HttpClient::kPictureLimit},
      {.onData = life_.guarded([bytes](std::string_view piece) { bytes->append(piece); }),
       .onComplete = life_.guarded([this, bytes] {
         sheetRequest = 0;
         // Decoded off the game's thread. Only the sheet's top-left 400 x 400 is ever drawn, so
         // only that much of a larger picture is kept.
         // Copied as one block (a range of the vector's own type), not byte by byte.
         const auto* at = reinterpret_cast<const uint8_t*>(bytes->data());
         std::vector<uint8_t> sheetBytes(at, at + bytes->size());
         std::string().swap(*bytes);
         if (sheetDecode) pictures_.cancel(sheetDecode);
         sheetDecode = pictures_.decode(std::move(sheetBytes), PictureFit::cropTo(kSheetSide, kSheetSide),
                                        life_.guarded([this](std::optional<Bitmap> sheet, const std::string&) {
                                          sheetDecode = 0;
                                          if (!sheet) return;  // not a picture: the flag stays false
                                          image_sprite = std::make_shared<const Bitmap>(std::move(*sheet));
                                          sheetLoaded_(true);
                                        }));
       }),
       .onError = life_.guarded([this](HttpFailure) {
         sheetRequest = 0;
         sheetLoaded_(false);
       })});
}

}  // namespace plum
