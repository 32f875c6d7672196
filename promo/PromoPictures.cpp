#include "PromoPictures.h"

#include "FeedText.h"
#include "Feeds.h"
#include "RatePrompt.h"
#include "platform/core/StageSize.h"
#include "platform/image/Picture.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr double kImageTimeoutMs = 4000;

enum Image { kCorner, kEnd, kPopup1, kPopup2 };

constexpr double kStoreLinkDelayMs = 50;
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

void PromoPictures::download(int which, const std::string& url) {
  // No address, nothing to fetch: a feed field without its value names no picture.
  if (url.empty()) return;
  std::string ImageState::*const kBuffers[] = {&ImageState::totalBytesImgIndex, &ImageState::totalBytesImgEND,
                                               &ImageState::totalBytesImgXml, &ImageState::totalBytesImgXml2};
  std::string ImageState::*buffer = kBuffers[which];
  if (requests[which]) http_.cancel(requests[which]);
  (this->*buffer).clear();
  requests[which] = http_.get(
      {url, kImageTimeoutMs, HttpClient::kPictureLimit},
      {.onData = life_.guarded([this, buffer](std::string_view piece) { (this->*buffer).append(piece); }),
       .onComplete = life_.guarded([this, which] {
         requests[which] = 0;
         pictureArrived(which);
       }),
       // A picture that does not arrive is simply never shown; a cut-off one is not kept.
       .onError = life_.guarded([this, which, buffer](HttpFailure) {
         requests[which] = 0;
         (this->*buffer).clear();
       })});
}

void PromoPictures::reset() {
  for (HttpClient::RequestId& id : requests) {
    if (id) http_.cancel(id);
    id = 0;
  }
  for (PictureDecoder::Ticket& ticket : decodes) {
    if (ticket) decoder_.cancel(ticket);
    ticket = 0;
  }
  static_cast<ImageState&>(*this) = ImageState{};
}

void PromoPictures::laodImage_START(const std::string& url) { download(kCorner, url); }

void PromoPictures::laodImage_END(const std::string& url) { download(kEnd, url); }

void PromoPictures::loadXmlImage(const std::string& url) { download(kPopup1, url); }

void PromoPictures::loadXmlImage2(const std::string& url) { download(kPopup2, url); }

}  // namespace plum

namespace plum {

// The bytes are decoded as a picture, or not at all, off the game's thread; the picture comes
// back between frames, like a network answer. What is not a picture is dropped like a failed
// download (a corner or end image stays hidden, a pop-up image stays not ready). A picture larger
// than the stage is kept only at the size that fits the stage, so a pop-up's close button lies on
// the stage.
void PromoPictures::pictureArrived(int which) {
  std::string* buffers[] = {&totalBytesImgIndex, &totalBytesImgEND, &totalBytesImgXml,
                            &totalBytesImgXml2};
  // Copied as one block (a range of the vector's own type), not byte by byte: a picture may be
  // megabytes.
  const auto* at = reinterpret_cast<const uint8_t*>(buffers[which]->data());
  std::vector<uint8_t> bytes(at, at + buffers[which]->size());
  std::string().swap(*buffers[which]);
  if (decodes[which]) decoder_.cancel(decodes[which]);
  decodes[which] = decoder_.decode(
      std::move(bytes), PictureFit::scaleInto(kStageWidth, kStageHeight),
      life_.guarded([this, which](std::optional<Bitmap> picture, const std::string&) {
        decodes[which] = 0;
        pictureDecoded(which, std::move(picture));
      }));
}

void PromoPictures::pictureDecoded(int which, std::optional<Bitmap> picture) {
  if (!picture) return;
  pictures[which] = std::make_shared<const Bitmap>(std::move(*picture));
  switch (which) {
    case kCorner:
      placePicture("play_more_x", kCorner, "navigateStart", &named_.start_remote_id);
      break;
    case kEnd:
      end_img_loaded = true;
      break;
    case kPopup1:
      xmlImageLoaded = true;
      showImageXml();
      break;
    case kPopup2:
      xmlImageLoaded2 = true;
      break;
  }
}

// The corner or end image in its frame at (5, 25); a click opens its game's store page when the
// feed named a real identifier (longer than two characters; characters, not bytes, so "é1" is
// two).
void PromoPictures::placePicture(const char* frame, int which, const char* clickKey, const std::string* storeId) {
  Clip* holder = root_.find(frame);
  if (!holder || !pictures[which]) return;
  holder->visible = true;
  clearPictures(*holder);
  auto picture = pictureClip(root_, *holder, pictures[which]);
  picture->x = kFramePictureX;
  picture->y = kFramePictureY;
  holder->addChild(picture);
  holder->addHandler(PointerEventType::Click, clickKey, life_.guarded([this, storeId](const PointerEvent&) {
    if (characterCount(*storeId) > 2) links_.open(storePageLink(*storeId), "_blank");
  }));
}

void PromoPictures::showEndImage() {
  root_.setVisible("play_more_end", false);
  if (end_img_loaded) placePicture("play_more_end", kEnd, "navigateEnd", &named_.end_remote_id);
}

void PromoPictures::showImageXml() {
  if (!xmlImageLoaded || root_.clip().currentFrame() != int(root_.startFrame)) {
    root_.setVisible("xmlImageHolder", false);
    return;
  }
  showPopUpPicture(kPopup1);
}

void PromoPictures::showImageXml2() {
  if (!xmlImageLoaded2) {
    root_.setVisible("xmlImageHolder", false);
    return;
  }
  showPopUpPicture(kPopup2);
}

void PromoPictures::showPopUpPicture(int which) {
  Clip* holder = root_.find("xmlImageHolder");
  Clip* place = root_.find("xmlImageHolder/holderholder");
  Clip* close = root_.find("xmlImageHolder/closebtn");
  if (!holder || !place || !close || !pictures[which]) return;
  holder->visible = true;
  close->addHandler(PointerEventType::Press, "closeHolder", life_.guarded([this](const PointerEvent&) {
    if (rate_.shoulItShowRate == FieldValue(true)) rate_.callRatePrompt2();
    root_.setVisible("xmlImageHolder", false);
  }));
  // The picture's press opens the store page of its own game only: the other pop-up's action goes.
  const char* mine = which == kPopup1 ? "holderClikc" : "holderClikc2";
  const char* other = which == kPopup1 ? "holderClikc2" : "holderClikc";
  place->removeHandler(PointerEventType::Press, other);
  place->addHandler(PointerEventType::Press, mine, life_.guarded([this, which](const PointerEvent&) {
    root_.setVisible("xmlImageHolder", false);
    std::string link = storePageLink(which == kPopup1 ? named_.xmlClickLink : named_.xmlClickLink2);
    root_.stage().clock().after(kStoreLinkDelayMs, life_.guarded([this, link] { links_.open(link, "_blank"); }));
  }));
  clearPictures(*place);
  place->addChild(pictureClip(root_, *place, pictures[which]));
  // Centred on the stage, with the close button over the picture's top-right corner.
  Rect bounds = place->localBounds();
  place->x = 400 - bounds.width / 2;
  place->y = 300 - bounds.height / 2;
  Rect closeBounds = close->localBounds();
  close->x = place->x + bounds.width - 0.7 * closeBounds.width;
  close->y = place->y - 0.4 * closeBounds.height;
  root_.clip().bringToFront(holder);
}

void PromoPictures::showPopUp() {
  if (xmlImageLoaded2) {
    rate_.shoulItShowRate = true;
    showImageXml2();
  } else {
    rate_.callRatePrompt2();
  }
}

}  // namespace plum
