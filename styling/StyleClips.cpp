#include "HairPieces.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

// A piece's style clip remembers its last style in the piece's counter, so that a screen that
// covered the hair can bring the style back with the restore frame.
void setUpStyleClip(GameRoot& root, int piece, int styles, Clip& clip) {
  double& counter = root.playthrough.c[piece - 1];
  const int toFirst = styles + 2, restore = styles + 3;
  clip.setFrameAction(1, [&counter](Clip& self) {
    self.stop();
    counter = 1;
  });
  for (int f = 2; f <= styles; ++f) clip.setFrameAction(f, [&counter, f](Clip&) { counter = f; });
  // The unstyled frame (styles + 1) carries no action.
  clip.setFrameAction(toFirst, [](Clip& self) { self.showFrame(1); });
  // The restore reads the counter as it is now and always moves on to a style frame.
  clip.setFrameAction(restore, [&counter, styles](Clip& self) {
    int remembered = int(counter);
    self.showFrame(remembered >= 2 && remembered <= styles ? remembered : 1);
  });
}

}  // namespace

void registerStyleClipClasses(GameRoot& root) {
  for (int piece = 1; piece <= kPieceCount; ++piece)
    root.library().registerClass(kPieceInfo[piece - 1].styleClass, [&root, piece](Clip& clip) {
      setUpStyleClip(root, piece, kPieceInfo[piece - 1].styles, clip);
    });
}

}  // namespace plum
