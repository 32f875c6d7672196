#include "ClipPainter.h"

#include <algorithm>

namespace plum {

namespace {

// The clips under `c` and `c` itself, children before their parent; listed last to first so the
// walk can take from the back.
void innermostFirst(const Clip& c, std::vector<std::weak_ptr<const Clip>>& out) {
  for (auto& child : c.children()) innermostFirst(*child, out);
  out.push_back(c.weak_from_this());
}

// Whether `c` shows in a picture of `top`: it and every clip between them visible, none a mask
// (a mask is made with the clip it masks).
bool showsIn(const Clip& c, const Clip& top) {
  for (const Clip* a = &c; a; a = a->parent()) {
    if (a == &top) return true;
    if (!a->visible || a->isMask()) return false;
  }
  return false;  // no longer inside the picture
}

}  // namespace

Transform RendererPainter::pictureMapping(const Clip& clip) {
  // The renderer draws a root with its own transform; undo it so the clip's origin is the
  // picture's corner at one unit per pixel.
  Transform unitPixels{1, 1, 0, 0};
  return unitPixels * inverse(clip.localTransform());
}

Bitmap RendererPainter::paint(const Clip& clip, int width, int height, uint32_t background) {
  return renderer_.renderToBitmap(clip, width, height, pictureMapping(clip), background);
}

void RendererPainter::prepareLater(const Clip& clip, int width, int height) {
  picture_ = clip.weak_from_this();
  width_ = width;
  height_ = height;
  walk_.clear();
  innermostFirst(clip, walk_);
  std::reverse(walk_.begin(), walk_.end());
}

bool RendererPainter::prepareNext() {
  auto top = picture_.lock();
  if (!top) walk_.clear();
  // A slice ends with the first clip that made something (most clips are groups whose parts are
  // made already, or hidden), or after a bounded number of clips.
  auto made = [this] { return renderer_.stats().drawingsRasterised + renderer_.stats().textsRasterised; };
  const size_t before = made();
  bool any = false;
  for (int looked = 0; !walk_.empty() && looked < kClipsPerSlice && made() == before;) {
    auto clip = walk_.back().lock();
    walk_.pop_back();
    if (!clip || !showsIn(*clip, *top)) continue;
    // prepare() places a clip by its parent on the stage; mapped back through the picture's
    // clip's own place on the stage, that is where paint() draws it.
    Transform stageToPicture = Transform{1, 1, 0, 0} * inverse(top->stageTransform());
    renderer_.prepare(*clip, stageToPicture, width_, height_);
    any = true;
    ++looked;
  }
  return any;
}

}  // namespace plum
