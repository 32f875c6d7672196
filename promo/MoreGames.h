#pragma once
// The more-games feed, fetched at every title showing, and the sprite sheet of four of the
// maker's game icons that it names. Once the sheet has arrived the exit dialog offers two of those
// games; until then the Back key asks with the plain question.
//
//   plum::MoreGames moreGames(http, pictures);
//   moreGames.reset();                                   // at every title showing
//   moreGames.request(feedUrl, randomQuery, [&](bool loaded) { ... });
//
// A replay's reset drops the first showing's requests and decode, so no late sheet reaches the
// second showing. Handlers hold a weak token of this object: one that comes after it has gone
// does nothing. Nothing is cancelled when it goes (the devices may already be gone).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/image/PictureDecoder.h"
#include "platform/net/HttpClient.h"
#include "promo/WeakToken.h"

namespace plum {

class MoreGames {
 public:
  static constexpr int kSheetSide = 400;
  static constexpr int kTileSide = 200;

  MoreGames(HttpClient& http, PictureDecoder& pictures) : http_(http), pictures_(pictures) {}
  MoreGames(const MoreGames&) = delete;
  MoreGames& operator=(const MoreGames&) = delete;

  /// Drops the requests and the decode under way and empties the sheet and the canvas.
  void reset();
  /// Fetches the feed at `feedUrl` with a query of `randomQuery()`, then the sheet it names
  /// (with a query of its own). `sheetLoaded` hears true once the sheet is decoded, false when
  /// the feed or the sheet cannot be fetched; a malformed feed or a sheet that is not a picture
  /// leave it unheard.
  void request(const std::string& feedUrl, std::function<int()> randomQuery, std::function<void(bool)> sheetLoaded);

  // What the exit dialog and the checks read.
  std::vector<std::string> sprite_ids;         // store identifiers of tiles 1..4
  std::shared_ptr<const Bitmap> image_sprite;  // the sprite sheet
  Bitmap bmd_img{kSheetSide, kSheetSide, 0};   // new and fully transparent at each title showing
  // This showing's feed request, sheet request and sheet decode (0 when none is out).
  HttpClient::RequestId feedRequest = 0;
  HttpClient::RequestId sheetRequest = 0;
  PictureDecoder::Ticket sheetDecode = 0;

 private:
  void requestSheet(const std::string& img);

  HttpClient& http_;
  PictureDecoder& pictures_;
  std::function<int()> randomQuery_;
  std::function<void(bool)> sheetLoaded_;
  WeakToken life_;
};

}  // namespace plum
