#include "RasterCache.h"

#include <functional>

#include "HashMix.h"

namespace plum::render {

size_t RasterKeyHash::operator()(const RasterKey& k) const {
  size_t h = size_t(k.source);
  h = hashMix(h, std::hash<const void*>{}(k.object));
  h = hashMix(h, bitsOf(k.scaleX));
  h = hashMix(h, bitsOf(k.scaleY));
  h = hashMix(h, size_t(k.filters));
  if (!k.detail.empty()) h = hashMix(h, std::hash<std::string>{}(k.detail));
  return h;
}

void RasterCache::mark(Entry& e, Use use) const {
  e.renewing = false;
  if (use == Use::Draw) {
    e.drawnIn = screen_;
    e.drawnAt = frame_;
    // Made ready during this screen for one to come, it is still that screen's when this one
    // draws it too (the sound toggle on every screen): it stays held until that screen shows.
    if (e.aheadOf != screen_) e.aheadOf = 0;
  } else {
    e.aheadOf = screen_;
  }
}

bool RasterCache::held(const Entry& e) const {
  return screen_ > 0 && (e.aheadOf != 0 || (e.drawnIn == screen_ && frame_ - e.drawnAt < kHeldFrames));
}

const Raster* RasterCache::find(const RasterKey& key, const FilterChain& chain, Use use) {
  auto it = index_.find(key, chain);
  if (it == index_.end()) return nullptr;
  mark(*it, use);
  return &it->raster;
}

const Raster* RasterCache::insert(RasterKey key, const FilterChain& chain, Raster raster,
                                  std::shared_ptr<const void> keepAlive, Use use) {
  if (auto old = index_.at(key); old != index_.end()) erase(old);
  bytes_ += raster.bytes;
  raster.id = ++nextId_;
  if (keepAlive) ++kept_;
  Entry& e = index_.pushFront(Entry{std::move(key), chain, std::move(raster), std::move(keepAlive)});
  mark(e, use);
  trim();
  return &index_.begin()->raster;
}

const Raster* RasterCache::keepOtherwise(const RasterKey& key, Raster raster) {
  auto found = index_.at(key);
  if (found == index_.end()) return nullptr;
  Entry& e = *found;
  bytes_ = bytes_ - e.raster.bytes + raster.bytes;
  raster.id = e.raster.id;
  e.raster = std::move(raster);
  return &e.raster;
}

void RasterCache::makeRoom(size_t bytes) { trim(bytes); }

void RasterCache::trim(size_t more) {
  // The newest entry stays even when it alone is over budget: it is about to be drawn. Held
  // entries stay too; the least recently used of the others go first.
  if (index_.empty()) return;
  auto it = std::prev(index_.end());
  while (bytes_ + more > budget_ && it != index_.begin()) {
    auto newer = std::prev(it);
    if (!held(*it)) erase(it);
    it = newer;
  }
}

void RasterCache::beginRenewal() {
  if (screen_ == 0) return;
  for (Entry& e : index_)
    if (e.aheadOf == screen_) e.renewing = true;
}

void RasterCache::endRenewal() {
  bool released = false;
  for (Entry& e : index_)
    if (e.renewing) {
      e.renewing = false;
      e.aheadOf = 0;
      released = true;
    }
  if (released) trim();
}

void RasterCache::nextScreen() {
  ++screen_;
  for (auto it = index_.begin(); it != index_.end();) {
    auto next = std::next(it);
    it->renewing = false;  // a renewal left unfinished: what it held stays held for this screen
    // Made ready for a screen that has not come: given up.
    if (it->aheadOf != 0 && it->aheadOf + 1 < screen_) it->aheadOf = 0;
    // Neither the screen that just ended nor any to come drew it or will.
    if (it->aheadOf == 0 && it->drawnIn + 1 < screen_) erase(it);
    it = next;
  }
}

size_t RasterCache::bytesAhead() const {
  size_t n = 0;
  for (const Entry& e : index_)
    if (e.aheadOf != 0) n += e.raster.bytes;
  return n;
}

void RasterCache::dropOrphans() {
  if (kept_ == 0) return;
  for (auto it = index_.begin(); it != index_.end();) {
    auto next = std::next(it);
    if (it->keepAlive && it->keepAlive.use_count() == 1) erase(it);
    it = next;
  }
}

void RasterCache::clear() {
  dropped_ += index_.size();
  index_.clear();
  bytes_ = 0;
  kept_ = 0;
}

void RasterCache::erase(Index::iterator it) {
  bytes_ -= it->raster.bytes;
  ++dropped_;
  if (it->keepAlive) --kept_;
  index_.erase(it);
}

}  // namespace plum::render

namespace plum::render {

void RasterCache::setBudget(size_t bytes) {
  budget_ = bytes;
  trim();
}

}  // namespace plum::render
