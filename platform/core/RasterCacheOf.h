#pragma once
// The raster cache both renderers keep (the window's rasters, the page's canvases): every raster
// made, found by what it shows (its key, and the filter chain that made it), dropped least
// recently used first when the bytes held pass the budget. The newest raster stays even when it
// alone passes the budget: it is about to be drawn.
//
// `Policy` names the key (`Key`, hashed by `Hash`), the raster (`Raster`), what a raster weighs
// (`bytes(raster)`), how it is let go (`release(raster)`, the page's canvas), how it takes the
// entry's id (`stamp(raster, id)`), and which of two rules holds rasters back from the budget
// (`kHold`):
//
// - Hold::ForScreens (the window's): once the renderer tells it that screens change
//   (nextScreen), the cache keeps what the screens need rather than what was used last. A raster
//   the current screen drew in its last kHeldFrames frames, and one made ready ahead for a screen
//   to come (until it is drawn, or until two screens have begun without drawing it), are never
//   dropped for the budget; they may take the cache past it. What the screen before the current
//   one drew and the current one has not is dropped as a screen begins.
// - Hold::UntilShown (the page's): a raster made or wanted ahead and not drawn since is dropped
//   only when nothing else is left to drop; settleAhead() makes every one ordinary again. A new
//   budget may let the newest raster go too.
//
// Both count the bytes of the rasters drawn since nextFrame(), each once.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

#include "platform/core/FilterChain.h"
#include "platform/core/LruIndex.h"

namespace plum {

enum class RasterHold : uint8_t { ForScreens, UntilShown };

template <class Policy>
class RasterCacheOf {
 public:
  using Key = typename Policy::Key;
  using Raster = typename Policy::Raster;
  static constexpr RasterHold kHold = Policy::kHold;

  explicit RasterCacheOf(size_t budgetBytes) : budget_(budgetBytes) {}
  ~RasterCacheOf() {
    for (Entry& e : index_) Policy::release(e.raster);
  }
  RasterCacheOf(const RasterCacheOf&) = delete;
  RasterCacheOf& operator=(const RasterCacheOf&) = delete;

  /// Who asks for a raster: a frame that draws it, or a preparation ahead of the screen that
  /// will (the raster is then held, see above).
  enum class Use : uint8_t { Draw, Ahead };

  /// The cached raster, marked as just used; null when absent (or when a different filter
  /// chain with the same hash made it).
  const Raster* find(const Key& key, const FilterChain& chain, Use use = Use::Draw) {
    auto it = index_.find(key, chain);
    if (it == index_.end()) return nullptr;
    mark(*it, use);
    return &it->raster;
  }
  /// Stores a raster and returns the stored copy, then drops the least recently used others
  /// while over budget. `keepAlive` is held as long as the entry (a picture whose pixels the
  /// raster borrows). The returned pointer stays valid until the next insert.
  const Raster* insert(Key key, const FilterChain& chain, Raster raster, std::shared_ptr<const void> keepAlive = {},
                       Use use = Use::Draw) {
    // Another chain with the same hash made the raster under this key: this one takes its place.
    if (auto old = index_.at(key); old != index_.end()) erase(old);
    const size_t weight = Policy::bytes(raster);
    bytes_ += weight;
    Policy::stamp(raster, ++nextId_);
    if (keepAlive) ++kept_;
    Entry& e = index_.pushFront(Entry{std::move(key), chain, std::move(raster), weight, nextId_, std::move(keepAlive)});
    mark(e, use);
    trim(0, true);
    return &index_.begin()->raster;
  }
  /// The entry found under `key` takes `raster` in place of its own, the same pixels kept another
  /// way (a packed raster opened): its id, use and place stay, and nothing is dropped for it.
  /// Null when there is no such entry.
  const Raster* keepOtherwise(const Key& key, Raster raster) {
    auto found = index_.at(key);
    if (found == index_.end()) return nullptr;
    Entry& e = *found;
    const size_t weight = Policy::bytes(raster);
    bytes_ = bytes_ - e.bytes + weight;
    if (e.unshown) unshownBytes_ = unshownBytes_ - e.bytes + weight;
    e.bytes = weight;
    Policy::stamp(raster, e.id);
    Policy::release(e.raster);
    e.raster = std::move(raster);
    return &e.raster;
  }
  /// Drops what the budget would drop if `bytes` more were held now (the least recently used
  /// rasters not held): room made before a raster grows in its place, so that its pixels can take
  /// the memory of those let go.
  void makeRoom(size_t bytes) { trim(bytes, true); }

  /// Frames for which a raster the current screen drew is held (two seconds at 60 a second).
  static constexpr uint64_t kHeldFrames = 120;
  /// A frame is drawn: frameBytes() counts from here.
  void nextFrame() {
    ++frame_;
    frameBytes_ = 0;
  }
  /// A new screen has begun (Hold::ForScreens, see above).
  void nextScreen() {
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
  /// The forecast of the screens to come is being made again while the same screen shows: what
  /// was made ahead during this screen stays held until endRenewal(), and then only what the new
  /// forecast asked for (found or made with Use::Ahead since) is still held for a screen to come.
  void beginRenewal() {
    if (screen_ == 0) return;
    for (Entry& e : index_)
      if (e.aheadOf == screen_) e.renewing = true;
  }
  /// The renewed forecast has all been asked for: the rest of the old one is let go (see above).
  void endRenewal() {
    bool released = false;
    for (Entry& e : index_)
      if (e.renewing) {
        e.renewing = false;
        e.aheadOf = 0;
        released = true;
      }
    if (released) trim(0, true);
  }
  /// Rasters made ahead and not shown become ordinary entries (Hold::UntilShown: a screen came and
  /// did not draw them; they were guessed wrong).
  void settleAhead() {
    for (Entry& e : index_) e.unshown = false;
    unshownBytes_ = 0;
  }

  /// Bytes of the rasters held for a screen to come and not drawn yet.
  size_t bytesAhead() const {
    if constexpr (kHold == RasterHold::UntilShown) return unshownBytes_;
    size_t n = 0;
    for (const Entry& e : index_)
      if (e.aheadOf != 0) n += e.bytes;
    return n;
  }
  /// Bytes of the rasters drawn since nextFrame() (each once).
  size_t frameBytes() const { return frameBytes_; }
  /// Calls `each(key, raster, ahead)` for every entry, most recently used first (`ahead`: made
  /// ready for a screen to come and not drawn yet).
  template <class F>
  void forEach(F&& each) const {
    for (const Entry& e : index_) each(e.key, e.raster, ahead(e));
  }
  /// Drops every entry whose `keepAlive` only the cache still holds (pictures nobody shows).
  void dropOrphans() {
    if (kept_ == 0) return;
    for (auto it = index_.begin(); it != index_.end();) {
      auto next = std::next(it);
      if (it->keepAlive && it->keepAlive.use_count() == 1) erase(it);
      it = next;
    }
  }
  void clear() {
    for (auto it = index_.begin(); it != index_.end();) erase(it++);
  }

  size_t bytes() const { return bytes_; }
  /// Entries let go since the cache was made (dropped, replaced or cleared).
  uint64_t dropped() const { return dropped_; }
  /// Of those, the entries dropped to keep within the budget.
  uint64_t evicted() const { return evicted_; }
  size_t size() const { return index_.size(); }
  size_t budget() const { return budget_; }
  /// A new budget; entries past it are dropped at once, least recently used first.
  void setBudget(size_t bytes) {
    budget_ = bytes;
    trim(0, kHold == RasterHold::ForScreens);
  }

 private:
  struct Entry {
    Key key;
    FilterChain chain;
    Raster raster;
    size_t bytes = 0;
    uint64_t id = 0;
    std::shared_ptr<const void> keepAlive;
    uint64_t drawnAt = 0;  // the frame that last drew it
    uint64_t drawnIn = 0;  // and the screen (ForScreens)
    uint64_t aheadOf = 0;  // ForScreens: made ready while this screen showed, for the next; 0 when drawn since
    bool renewing = false;  // ForScreens: of the forecast being made again, not asked for by the new one yet
    bool unshown = false;   // UntilShown: made or wanted ahead, not drawn since
  };
  using Index = LruIndex<Entry, typename Policy::Hash>;

  bool ahead(const Entry& e) const { return kHold == RasterHold::UntilShown ? e.unshown : e.aheadOf != 0; }

  void mark(Entry& e, Use use) {
    e.renewing = false;
    if (use == Use::Draw) {
      if (e.drawnAt != frame_) {
        e.drawnAt = frame_;
        frameBytes_ += e.bytes;
      }
      e.drawnIn = screen_;
      // Made ready during this screen for one to come, it is still that screen's when this one
      // draws it too (the sound toggle on every screen): it stays held until that screen shows.
      if (e.aheadOf != screen_) e.aheadOf = 0;
      if (e.unshown) {
        e.unshown = false;
        unshownBytes_ -= e.bytes;
      }
    } else if constexpr (kHold == RasterHold::ForScreens) {
      e.aheadOf = screen_;
    } else if (!e.unshown && e.drawnAt != frame_) {
      // Wanted ahead again: kept until shown, unless the frame drawing now shows it already.
      e.unshown = true;
      unshownBytes_ += e.bytes;
    }
  }

  bool held(const Entry& e) const {
    if constexpr (kHold == RasterHold::UntilShown) return e.unshown;
    return screen_ > 0 && (e.aheadOf != 0 || (e.drawnIn == screen_ && frame_ - e.drawnAt < kHeldFrames));
  }

  // Drops what is not held, least recently used first, until `more` bytes would fit the budget;
  // with Hold::UntilShown the held go next, when that is not enough.
  void trim(size_t more, bool keepNewest) {
    for (bool heldToo : {false, true}) {
      if (heldToo && kHold != RasterHold::UntilShown) break;
      for (auto it = index_.end(); bytes_ + more > budget_ && it != index_.begin();) {
        --it;
        if ((keepNewest && it == index_.begin()) || (!heldToo && held(*it))) continue;
        ++evicted_;
        erase(it++);
      }
    }
  }

  void erase(typename Index::iterator it) {
    bytes_ -= it->bytes;
    if (it->unshown) unshownBytes_ -= it->bytes;
    if (it->keepAlive) --kept_;
    ++dropped_;
    Policy::release(it->raster);
    index_.erase(it);
  }

  uint64_t screen_ = 0;  // screens begun; 0 while nobody says screens change
  uint64_t frame_ = 0;   // frames drawn
  size_t budget_;
  size_t bytes_ = 0, frameBytes_ = 0, unshownBytes_ = 0;
  uint64_t nextId_ = 0;
  uint64_t dropped_ = 0, evicted_ = 0;
  size_t kept_ = 0;  // entries with keepAlive, so dropOrphans can skip its walk when there are none
  Index index_;      // most recently used first
};

}  // namespace plum
