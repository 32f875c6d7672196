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

const Raster* RasterCache::find(const RasterKey& key, const FilterChain& chain) {
  auto found = map_.find(key);
  if (found == map_.end()) return nullptr;
  auto it = found->second;
  if (!(it->chain == chain)) return nullptr;
  if (it != lru_.begin()) lru_.splice(lru_.begin(), lru_, it);
  return &it->raster;
}

const Raster* RasterCache::insert(RasterKey key, const FilterChain& chain, Raster raster,
                                  std::shared_ptr<const void> keepAlive) {
  if (auto old = map_.find(key); old != map_.end()) erase(old->second);
  bytes_ += raster.bytes;
  raster.id = ++nextId_;
  if (keepAlive) ++kept_;
  lru_.push_front(Entry{key, chain, std::move(raster), std::move(keepAlive)});
  map_.emplace(std::move(key), lru_.begin());
  // The newest entry stays even when it alone is over budget: it is about to be drawn.
  while (bytes_ > budget_ && lru_.size() > 1) erase(std::prev(lru_.end()));
  return &lru_.front().raster;
}

void RasterCache::dropOrphans() {
  if (kept_ == 0) return;
  for (auto it = lru_.begin(); it != lru_.end();) {
    auto next = std::next(it);
    if (it->keepAlive && it->keepAlive.use_count() == 1) erase(it);
    it = next;
  }
}

void RasterCache::clear() {
  map_.clear();
  lru_.clear();
  bytes_ = 0;
  kept_ = 0;
}

void RasterCache::erase(List::iterator it) {
  bytes_ -= it->raster.bytes;
  if (it->keepAlive) --kept_;
  map_.erase(it->key);
  lru_.erase(it);
}

}  // namespace plum::render

namespace plum::render {

void RasterCache::setBudget(size_t bytes) {
  budget_ = bytes;
  while (bytes_ > budget_ && !lru_.empty()) erase(std::prev(lru_.end()));
}

}  // namespace plum::render
