// The four promotional pictures that the feeds name: the corner image and pop-up image 1 from
// the start feed, the end image and pop-up image 2 from the end feed. Each is downloaded into its
// own byte buffer, new at every title showing, and only ever decoded as a picture. The corner
// image shows on the title screen as soon as it arrives, pop-up image 1 only if the title screen
// is still up then, and the end image and pop-up image 2 wait for the end screen.

#include "Promo.h"
#include "RatePrompt.h"
#include "platform/image/Picture.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr double kImageTimeoutMs = 4000;

enum Image { kCorner, kEnd, kPopup1, kPopup2 };

constexpr double kStoreLinkDelayMs = 50;
constexpr int kStageWidth = 800, kStageHeight = 600;
constexpr double kFramePictureX = 5, kFramePictureY = 25;
constexpr const char* kPictureName = "promoPicture";

// A decoded picture as a clip. The frame or holder it goes into is the target of presses on it
// (its children do not take the pointer), so its handlers see presses on the picture.
std::shared_ptr<Clip> pictureClip(GameRoot& root, Clip& holder, const std::shared_ptr<const Bitmap>& picture) {
  auto clip = std::make_shared<Clip>(root.library(), nullptr);
  clip->setName(kPictureName);
  clip->setBitmap(picture);
  holder.mouseChildren = false;
  return clip;
}

// Earlier pictures are taken out, so a holder shows and is measured by its newest picture only.
void clearPictures(Clip& holder) {
  for (auto& c : holder.childrenSnapshot())
    if (c->name() == kPictureName) holder.removeChild(c.get());
}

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
       .onComplete = guarded([this, which] {
         images.requests[which] = 0;
         pictureArrived(which);
       }),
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

namespace plum {

// The bytes are decoded as a picture, or not at all, off the game's thread; the picture comes
// back between frames, like a network answer. What is not a picture is dropped like a failed
// download (a corner or end image stays hidden, a pop-up image stays not ready). A picture larger
// than the stage is kept only at the size that fits the stage, so a pop-up's close button lies on
// the stage.
void Promo::pictureArrived(int which) {
  std::string* buffers[] = {&images.totalBytesImgIndex, &images.totalBytesImgEND, &images.totalBytesImgXml,
                            &images.totalBytesImgXml2};
  std::vector<uint8_t> bytes(buffers[which]->begin(), buffers[which]->end());
  std::string().swap(*buffers[which]);
  PictureDecoder& decoder = root_.devices().pictures;
  if (images.decodes[which]) decoder.cancel(images.decodes[which]);
  images.decodes[which] = decoder.decode(
      std::move(bytes), PictureFit::scaleInto(kStageWidth, kStageHeight),
      guarded([this, which](std::optional<Bitmap> picture, const std::string&) {
        images.decodes[which] = 0;
        pictureDecoded(which, std::move(picture));
      }));
}

void Promo::pictureDecoded(int which, std::optional<Bitmap> picture) {
  if (!picture) return;
  images.pictures[which] = std::make_shared<const Bitmap>(std::move(*picture));
  switch (which) {
    case kCorner:
      placePicture("play_more_x", kCorner, "navigateStart", &feeds.start_remote_id);
      break;
    case kEnd:
      images.end_img_loaded = true;
      break;
    case kPopup1:
      images.xmlImageLoaded = true;
      showImageXml();
      break;
    case kPopup2:
      images.xmlImageLoaded2 = true;
      break;
  }
}

// The corner or end image in its frame at (5, 25); a click opens its game's store page when the
// feed named a real identifier (longer than two characters).
void Promo::placePicture(const char* frame, int which, const char* clickKey, const std::string* storeId) {
  Clip* holder = root_.find(frame);
  if (!holder || !images.pictures[which]) return;
  holder->visible = true;
  clearPictures(*holder);
  auto picture = pictureClip(root_, *holder, images.pictures[which]);
  picture->x = kFramePictureX;
  picture->y = kFramePictureY;
  holder->addChild(picture);
  holder->addHandler(PointerEventType::Click, clickKey, guarded([this, storeId](const PointerEvent&) {
    if (storeId->size() > 2) root_.devices().links.open(storePageLink(*storeId), "_blank");
  }));
}

void Promo::showEndImage() {
  root_.setVisible("play_more_end", false);
  if (images.end_img_loaded) placePicture("play_more_end", kEnd, "navigateEnd", &feeds.end_remote_id);
}

void Promo::showImageXml() {
  if (!images.xmlImageLoaded || root_.clip().currentFrame() != int(root_.startFrame)) {
    root_.setVisible("xmlImageHolder", false);
    return;
  }
  showPopUpPicture(kPopup1);
}

void Promo::showImageXml2() {
  if (!images.xmlImageLoaded2) {
    root_.setVisible("xmlImageHolder", false);
    return;
  }
  showPopUpPicture(kPopup2);
}

void Promo::showPopUpPicture(int which) {
  Clip* holder = root_.find("xmlImageHolder");
  Clip* place = root_.find("xmlImageHolder/holderholder");
  Clip* close = root_.find("xmlImageHolder/closebtn");
  if (!holder || !place || !close || !images.pictures[which]) return;
  holder->visible = true;
  close->addHandler(PointerEventType::Press, "closeHolder", guarded([this](const PointerEvent&) {
    if (rate.shoulItShowRate == FieldValue(true)) callRatePrompt2(root_);
    root_.setVisible("xmlImageHolder", false);
  }));
  // The picture's press opens the store page of its own game only: the other pop-up's action goes.
  const char* mine = which == kPopup1 ? "holderClikc" : "holderClikc2";
  const char* other = which == kPopup1 ? "holderClikc2" : "holderClikc";
  place->removeHandler(PointerEventType::Press, other);
  place->addHandler(PointerEventType::Press, mine, guarded([this, which](const PointerEvent&) {
    root_.setVisible("xmlImageHolder", false);
    std::string link = storePageLink(which == kPopup1 ? feeds.xmlClickLink : feeds.xmlClickLink2);
    root_.stage().clock().after(kStoreLinkDelayMs, guarded([this, link] { root_.devices().links.open(link, "_blank"); }));
  }));
  clearPictures(*place);
  place->addChild(pictureClip(root_, *place, images.pictures[which]));
  // Centred on the stage, with the close button over the picture's top-right corner.
  Rect bounds = place->localBounds();
  place->x = 400 - bounds.width / 2;
  place->y = 300 - bounds.height / 2;
  Rect closeBounds = close->localBounds();
  close->x = place->x + bounds.width - 0.7 * closeBounds.width;
  close->y = place->y - 0.4 * closeBounds.height;
  root_.clip().bringToFront(holder);
}

void Promo::showPopUp() {
  if (images.xmlImageLoaded2) {
    rate.shoulItShowRate = true;
    showImageXml2();
  } else {
    callRatePrompt2(root_);
  }
}

}  // namespace plum
