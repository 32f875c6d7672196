#pragma once
// What the window's renderer is to make ahead of need, a slice at a time: clips that will show
// soon (an overlay, a dialog), each prepared whole as it is by then, and at most one list of what
// the screens to come show (platform/core/ScreenDrawings.h), taken an entry a slice by the
// window's rule (platform/core/AheadList.h). The queue only keeps the order; the renderer makes
// the rasters (Renderer::prepareNext).

#include <deque>
#include <memory>

#include "platform/core/AheadList.h"
#include "platform/core/Clip.h"
#include "platform/core/Geometry.h"
#include "platform/core/ScreenDrawings.h"

namespace plum::render {

class AheadQueue {
 public:
  struct Queued {
    std::weak_ptr<const Clip> clip;
    int width = 0, height = 0;
    std::shared_ptr<const ScreenDrawings> drawings;  // a list instead of a clip
    Transform rootToStage;
    AheadList ahead;  // what of the list is left to prepare
  };

  /// `clip` last, to be prepared for a target of width x height.
  void addClip(std::weak_ptr<const Clip> clip, int width, int height) {
    Queued q;
    q.clip = std::move(clip);
    q.width = width;
    q.height = height;
    queued_.push_back(std::move(q));
  }
  /// `drawings` last, in place of any list still queued; every drawing over the whole stage is
  /// made for the margins too, and repeats are the cache's. False (and nothing queued) when the
  /// list is empty or the target has no pixels.
  bool replaceDrawings(std::shared_ptr<const ScreenDrawings> drawings, Transform rootToStage, int width, int height) {
    std::erase_if(queued_, [](const Queued& q) { return q.drawings != nullptr; });
    if (!drawings || drawings->items.empty() || width < 1 || height < 1) return false;
    Queued q;
    q.width = width;
    q.height = height;
    q.drawings = std::move(drawings);
    q.rootToStage = rootToStage;
    q.ahead.add(*q.drawings, rootToStage, AheadRule{AheadRule::Backdrop::EachCovering, true, false});
    queued_.push_back(std::move(q));
    return true;
  }
  /// The oldest entry, taken out; `put back` it with more left to make.
  Queued take() {
    Queued q = std::move(queued_.front());
    queued_.pop_front();
    return q;
  }
  void putBack(Queued q) { queued_.push_front(std::move(q)); }
  bool empty() const { return queued_.empty(); }
  size_t size() const { return queued_.size(); }

 private:
  std::deque<Queued> queued_;
};

}  // namespace plum::render
