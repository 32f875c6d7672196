// The end screen: the finished look at full size on her backdrop, Replay and Save.

#include "MakeoverPanel.h"

#include <memory>
#include <utility>

#include "platform/core/StageSize.h"
#include "platform/image/Jpeg.h"
#include "promo/Promo.h"
#include "shell/ClientFigure.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr int kPictureWidth = kStageWidth;
constexpr int kPictureHeight = kStageHeight;
constexpr int kPictureQuality = 100;
constexpr const char* kPictureName = "Plum Twist.jpg";
// The overlays the end screen starts without.
constexpr const char* kHiddenOnEntry[] = {"progressBar", "loadedholder", "alertMC", "xmlImageHolder"};

// The moment of a kept save: a white flash, and the picture flying from the whole stage into the
// album's little frame when the album took it (a full disk: the flash alone). Only on the end
// screen: a dialog that closes after Replay keeps the look without the show.
constexpr const char* kAlbumIcon = "albumIcon_mc";
constexpr const char* kFlash = "albumFlash";
constexpr const char* kFlight = "albumFlight";
constexpr double kFlashSeconds = 0.5;
constexpr double kFlightSeconds = 0.8;
// The flying picture lands this small over the frame's centre.
constexpr double kLandedScale = 0.06;

void savedMoment(GameRoot& root, const std::shared_ptr<const Bitmap>& picture, bool inAlbum) {
  Clip* icon = root.find(kAlbumIcon);
  if (!icon || root.clip().currentFrame() != frameOf(Screen::End)) return;
  Stage& stage = root.stage();
  Tweens& tweens = stage.tweens();
  const double now = stage.clock().now();
  // A second save while the first still flies starts the moment again.
  for (const char* name : {kFlash, kFlight})
    if (Clip* old = root.find(name)) root.clip().removeChild(old);
  std::shared_ptr<Clip> flight = std::make_shared<Clip>(root.library(), nullptr);
  flight->setName(kFlight);
  flight->setBitmap(picture);
  flight->mouseEnabled = false;
  std::shared_ptr<Clip> flash = root.library().create("AlbumFlash");
  if (flash) {
    flash->setName(kFlash);
    flash->mouseEnabled = false;
  }
  if (inAlbum) root.clip().addChild(flight);
  if (flash) root.clip().addChild(flash);
  // The root's own coordinates: the frame's centre, the landed picture centred over it.
  Rect target = icon->localTransform().apply(icon->localBounds());
  Point centre = target.centre();
  double w = picture->width * kLandedScale, h = picture->height * kLandedScale;
  for (auto [property, to] : {std::pair{TweenProperty::X, centre.x - w / 2}, std::pair{TweenProperty::Y, centre.y - h / 2},
                              std::pair{TweenProperty::ScaleX, kLandedScale}, std::pair{TweenProperty::ScaleY, kLandedScale}})
    tweens.start(flight, property, property == TweenProperty::ScaleX || property == TweenProperty::ScaleY ? 1.0 : 0.0, to,
                 kFlightSeconds, Easing::StrongOut, now);
  if (flash) tweens.start(flash, TweenProperty::Alpha, 1, 0, kFlashSeconds, Easing::StrongOut, now);
  std::weak_ptr<Clip> weakFlight = flight, weakFlash = flash;
  stage.clock().after(kFlightSeconds * 1000, [weakFlight, weakFlash] {
    for (auto& weak : {weakFlight, weakFlash})
      if (auto c = weak.lock(); c && c->parent()) c->parent()->removeChild(c.get());
  });
}

// The finished look: the figure in its own coordinates at its natural size over opaque white,
// whatever its placement and whatever the banner does to the root's scale. Unless the player
// cancels the dialog, the look also goes into her album.
void saveFun(GameRoot& root) {
  root.sound().rollsound1();
  Clip* figure = root.figure();
  if (!figure) return;
  // Her finished look, as she rests: no face of an answer, no burst, her eyes straight ahead.
  root.answers().settle();
  // Drawn whole: a device that fetches its drawings paints once they have come.
  root.devices().painter.paintWhole(*figure, kPictureWidth, kPictureHeight, 0xFFFFFFFF, [&root](Bitmap bitmap) {
    auto picture = std::make_shared<const Bitmap>(std::move(bitmap));
    std::vector<uint8_t> jpeg = encodeJpeg(*picture, kPictureQuality);
    if (jpeg.empty()) return;  // a save the platform cannot complete is not reported
    auto look = std::make_shared<const std::vector<uint8_t>>(jpeg);
    root.devices().saver.offer(std::move(jpeg), kPictureWidth, kPictureHeight, kPictureName, [&root, look, picture] {
      savedMoment(root, picture, root.devices().album.add(*look));
    });
  });
}

// A tap on her, once she has stopped turning: she twirls again under new confetti.
void twirlAgain(GameRoot& root) {
  if (!root.answers().twirl()) return;
  root.answers().answer(ClientEvent::End);
  if (Clip* confetti = root.find("confetti_mc")) confetti->playFrom(1);
}

void replayFunc(GameRoot& root) {
  root.sound().rollsound1();
  root.moveTo(Screen::Title);
}

}  // namespace

ScreenChanges endForecast(GameRoot&) {
  ScreenChanges c;
  for (const char* o : kHiddenOnEntry) c.push_back(visibilityChange(o, false));
  append(c, figureEndChanges());
  return c;
}

void endEntry(GameRoot& root) {
  for (const char* o : kHiddenOnEntry) root.setVisible(o, false);
  // The banner the make-up station showed goes, whatever came before; ads stay held back on the
  // end, title and instructions screens until the next gate's interstitial closes.
  root.promo().ads.setAdVisibility(false);
  root.promo().ads.addNotShow = true;
  root.promo().images.showEndImage();
  root.promo().images.showPopUp();
  root.clip().showFrame(frameOf(Screen::End));
  root.playWipe();
  root.showFrame(kFigureHand, 1);
  root.sound().finishsound();
  figureEndEntry(root);
  // A happy twirl, with the confetti the screen lets fall.
  root.answers().answer(ClientEvent::End);
  root.answers().twirl();
  if (Clip* figure = root.figure())
    figure->addHandler(PointerEventType::Click, "twirlAgain", [&root](const PointerEvent&) { twirlAgain(root); });
  // The saved picture is made ready while the screen idles: a press on Save only composes it.
  if (Clip* figure = root.figure()) root.devices().painter.prepareLater(*figure, kPictureWidth, kPictureHeight);
  root.wireMoreGames();
  if (Clip* replay = root.find("replayBut"))
    replay->addHandler(PointerEventType::Click, "replayFunc", [&root](const PointerEvent&) { replayFunc(root); });
  root.wireRollOver("replayBut");
  if (Clip* save = root.find("saveBut"))
    save->addHandler(PointerEventType::Click, "saveFun", [&root](const PointerEvent&) { saveFun(root); });
  root.wireRollOver("saveBut");
}

}  // namespace plum
