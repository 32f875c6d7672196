// The end screen: the finished look at full size on her backdrop, Replay and Save.

#include "MakeoverPanel.h"
#include "platform/image/Jpeg.h"
#include "promo/Promo.h"
#include "shell/ClientFigure.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 600;
constexpr int kPictureQuality = 100;
constexpr const char* kPictureName = "Plum Twist.jpg";
// The overlays the end screen starts without.
constexpr const char* kHiddenOnEntry[] = {"progressBar", "loadedholder", "alertMC", "xmlImageHolder"};

// The finished look: the figure in its own coordinates at its natural size over opaque white,
// whatever its placement and whatever the banner does to the root's scale.
void saveFun(GameRoot& root) {
  root.sound().rollsound1();
  Clip* figure = root.figure();
  if (!figure) return;
  // Drawn whole: a device that fetches its drawings paints once they have come.
  PictureSaver& saver = root.devices().saver;
  root.devices().painter.paintWhole(*figure, kPictureWidth, kPictureHeight, 0xFFFFFFFF, [&saver](Bitmap picture) {
    std::vector<uint8_t> jpeg = encodeJpeg(picture, kPictureQuality);
    if (jpeg.empty()) return;  // a save the platform cannot complete is not reported
    saver.offer(std::move(jpeg), kPictureWidth, kPictureHeight, kPictureName);
  });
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
