#pragma once
// The four promotional pictures that the feeds name: the corner image and pop-up image 1 from
// the start feed, the end image and pop-up image 2 from the end feed. Each is downloaded into its
// own byte buffer, new at every title showing, and only ever decoded as a picture. The corner
// image shows on the title screen as soon as it arrives, pop-up image 1 only if the title screen
// is still up then, and the end image and pop-up image 2 wait for the end screen.
//
//   plum::PromoPictures pictures(root, http, decoder, links, feeds, rate);
//   pictures.reset();                          // at every title showing
//   pictures.laodImage_START(url);             // as the start feed names it
//   pictures.showEndImage(); pictures.showPopUp();   // the end screen's entry
//
// Each loader drops that picture's download under way and starts a new one (an empty address
// starts none); a picture that does not arrive is simply never shown. The store identifiers a
// click opens are the feeds' (`FeedState`).

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Bitmap.h"
#include "platform/image/PictureDecoder.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Services.h"
#include "promo/WeakToken.h"
#include "shell/FieldValue.h"

namespace plum {

class GameRoot;
class RatePrompt;
struct FeedState;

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

class PromoPictures final : public ImageState {
 public:
  /// `root` holds the frames and holders and the clock; `decoder` decodes off the game's thread;
  /// `links` opens store pages; `named` holds the store identifiers the feeds named; closing
  /// pop-up image 2 on the end screen asks `rate` for its delayed prompt.
  PromoPictures(GameRoot& root, HttpClient& http, PictureDecoder& decoder, LinkOpener& links, const FeedState& named,
                RatePrompt& rate)
      : root_(root), http_(http), decoder_(decoder), links_(links), named_(named), rate_(rate) {}
  PromoPictures(const PromoPictures&) = delete;
  PromoPictures& operator=(const PromoPictures&) = delete;

  /// Drops the downloads and decodes of an earlier showing with their buffers: no picture of the
  /// first showing ever reaches the second.
  void reset();

  /// The title screen's corner image, at `url`.
  void laodImage_START(const std::string& url);
  /// The end screen's image, at `url`.
  void laodImage_END(const std::string& url);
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

 private:
  void download(int which, const std::string& url);
  void pictureArrived(int which);
  void pictureDecoded(int which, std::optional<Bitmap> picture);
  void showPopUpPicture(int which);
  void placePicture(const char* frame, int which, const char* clickKey, const std::string* storeId);

  GameRoot& root_;
  HttpClient& http_;
  PictureDecoder& decoder_;
  LinkOpener& links_;
  const FeedState& named_;
  RatePrompt& rate_;
  WeakToken life_;
};

}  // namespace plum
