// Art made ready before the frame that first shows it: the queue of what to make ahead
// (AheadQueue.h), one raster a slice; a clip is prepared whole by Renderer::prepare.

#include "ArtRasteriser.h"
#include "RasterCache.h"
#include "Renderer.h"
#include "platform/core/PaintList.h"
#include "platform/core/Stage.h"

namespace plum {

using render::FilterChain;

void Renderer::prepareLater(std::weak_ptr<const Clip> clip, int width, int height) {
  queued_.addClip(std::move(clip), width, height);
}

void Renderer::prepareLater(std::shared_ptr<const ScreenDrawings> drawings, Transform rootToStage, int width,
                            int height, bool newScreen) {
  if (newScreen)
    cache_->nextScreen();
  else
    cache_->beginRenewal();
  if (!queued_.replaceDrawings(std::move(drawings), rootToStage, width, height) && !newScreen) cache_->endRenewal();
}

void Renderer::prepareItems(render::AheadQueue::Queued& q) {
  const StageFit fit = fitStage(q.width, q.height, q.rootToStage);
  const Transform& stageToDevice = fit.stageToDevice;
  const Rect& cull = fit.area;
  const FilterChain none;
  for (; const AheadDrawing* a = q.ahead.front(); q.ahead.pop()) {
    const ScreenDrawing& d = *a->item;
    Transform t = stageToDevice * a->toStage;
    if (!isFinite(t) || t.sx == 0 || t.sy == 0) continue;
    Point scale = rasterScales(stageToDevice, t);
    if (d.art && t.apply(d.art->bounds).overlaps(cull)) artRaster(*d.art, scale.x, scale.y, none);
    if (a->margins && fit.hasMargins()) {
      const Transform cover = fit.coverToDevice * d.toRoot;
      const Point coverScale = rasterScales(fit.coverToDevice, cover);
      if (isFinite(cover) && !rasters_.refused)
        artRaster(*d.art, coverScale.x * kMarginSoftness, coverScale.y * kMarginSoftness, none);
    }
    if (!d.art && !d.text.empty()) textRaster(d.text, d.textStyle, scale.x, scale.y, none);
    if (rasters_.refused) return;  // this item's raster is the next slice's
  }
}

bool Renderer::prepareNext() {
  while (!queued_.empty()) {
    render::AheadQueue::Queued q = queued_.take();
    if (q.drawings) {
      if (q.width < 1 || q.height < 1) continue;
      rasters_.limitTo(1);
      use_ = render::RasterCache::Use::Ahead;
      prepareItems(q);
      use_ = render::RasterCache::Use::Draw;
      rasters_.unlimited();
      if (!q.ahead.done())
        queued_.putBack(std::move(q));
      else
        cache_->endRenewal();  // what the old forecast held and the new one did not ask for goes
      returnScratchMemory();
      return true;
    }
    if (auto clip = q.clip.lock()) {
      rasters_.limitTo(1);
      prepare(*clip, fitStage(q.width, q.height).stageToDevice, q.width, q.height);
      rasters_.unlimited();
      if (rasters_.refused) queued_.putBack(std::move(q));
      returnScratchMemory();
      return true;
    }
  }
  return false;
}

}  // namespace plum
