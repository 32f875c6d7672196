// The four promotional pictures that the feeds name: the corner image and pop-up image 1 from
// the start feed, the end image and pop-up image 2 from the end feed. Each is downloaded into its
// own byte buffer, new at every title showing. The bytes are only ever decoded as a picture;
// showing the pictures belongs to the promotion screens and is not done here yet.

#include "Promo.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr double kImageTimeoutMs = 4000;

enum Image { kCorner, kEnd, kPopup1, kPopup2 };

}  // namespace

void Promo::download(int which, const std::string& url) {
  // No address, nothing to fetch: a feed field without its value names no picture.
  if (url.empty()) return;
  std::string ImageState::*const kBuffers[] = {&ImageState::totalBytesImgIndex, &ImageState::totalBytesImgEND,
                                               &ImageState::totalBytesImgXml, &ImageState::totalBytesImgXml2};
  std::string ImageState::*buffer = kBuffers[which];
  HttpClient& http = root_.devices().http;
  if (images.requests[which]) http.cancel(images.requests[which]);
  (images.*buffer).clear();
  images.requests[which] = http.get(
      {url, kImageTimeoutMs, HttpClient::kPictureLimit},
      {.onData = guarded([this, buffer](std::string_view piece) { (images.*buffer).append(piece); }),
       .onComplete = guarded([this, which] { images.requests[which] = 0; }),
       // A picture that does not arrive is simply never shown; a cut-off one is not kept.
       .onError = guarded([this, which, buffer](HttpFailure) {
         images.requests[which] = 0;
         (images.*buffer).clear();
       })});
}

void Promo::createImageHolders() {
  feeds.xmlClickLink.clear();
  feeds.xmlClickLink2.clear();
}

void Promo::laodImage_START(const std::string& url) { download(kCorner, url); }

void Promo::laodImage_END(const std::string& url) { download(kEnd, url); }

void Promo::imageReady(const std::string& id, const std::string& url) {
  feeds.xmlClickLink = id;
  loadXmlImage(url);
}

void Promo::imageReady2(const std::string& id, const std::string& url) {
  feeds.xmlClickLink2 = id;
  loadXmlImage2(url);
}

void Promo::loadXmlImage(const std::string& url) { download(kPopup1, url); }

void Promo::loadXmlImage2(const std::string& url) { download(kPopup2, url); }

}  // namespace plum
