#pragma once
// The raster cache: every picture the renderer has made (drawings, filtered drawings, text,
// pictures), kept by what it shows and at which scale, and dropped least recently used first
// when the pixels held pass the byte budget.
//
// Once the renderer tells it that screens change (nextScreen), the cache keeps what the screens
// need rather than what was used last: a raster the current screen drew in its last
// kHeldFrames frames, and one made ready ahead for a screen to come (until it is drawn, or until
// two screens have begun without drawing it), are never dropped for the budget; they may take
// the cache past it. What the screen before the current one drew and the current one has not is
// dropped as a screen begins; the rest goes least recently used first when the budget is passed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ColorFilter.h"
#include "Raster.h"
#include "platform/core/LruIndex.h"

namespace plum::render {

struct RasterKey {
  enum class Source : uint8_t { Art, Text, Bitmap };
  Source source = Source::Art;
  const void* object = nullptr;  // the Art record or the Bitmap; null for text
  double scaleX = 1, scaleY = 1;  // raster pixels per content unit
  uint64_t filters = 0;           // FilterChain::hash()
  std::string detail;             // text: the string and its style

  bool operator==(const RasterKey&) const = default;
};

struct RasterKeyHash {
  size_t operator()(const RasterKey& k) const;
};

class RasterCache {
 public:
  explicit RasterCache(size_t budgetBytes) : budget_(budgetBytes) {}

  /// Who asks for a raster: a frame that draws it, or a preparation ahead of the screen that
  /// will (the raster is then held until drawn, see above).
  enum class Use : uint8_t { Draw, Ahead };

  /// The cached raster, marked as just used; null when absent (or when a different filter
  /// chain with the same hash made it).
  const Raster* find(const RasterKey& key, const FilterChain& chain, Use use = Use::Draw);
  /// Stores a raster and returns the stored copy, then drops the least recently used others
  /// while over budget. `keepAlive` is held as long as the entry (a picture whose pixels the
  /// surface borrows). The returned pointer stays valid until the next insert.
  const Raster* insert(RasterKey key, const FilterChain& chain, Raster raster,
                       std::shared_ptr<const void> keepAlive = {}, Use use = Use::Draw);
  /// The entry found under `key` takes `raster` in place of its own, the same pixels kept another
  /// way (a packed raster opened): its id, use and place stay, and nothing is dropped for it.
  /// Null when there is no such entry.
  const Raster* keepOtherwise(const RasterKey& key, Raster raster);
  /// Drops what the budget would drop if `bytes` more were held now (the least recently used
  /// rasters not held): room made before a raster grows in its place, so that its pixels can take
  /// the memory of those let go.
  void makeRoom(size_t bytes);
  /// Frames for which a raster the current screen drew is held (two seconds at 60 a second).
  static constexpr uint64_t kHeldFrames = 120;
  /// A new screen has begun (see above).
  void nextScreen();
  /// The forecast of the screens to come is being made again while the same screen shows: what
  /// was made ahead during this screen stays held until endRenewal(), and then only what the new
  /// forecast asked for (found or made with Use::Ahead since) is still held for a screen to come.
  void beginRenewal();
  /// The renewed forecast has all been asked for: the rest of the old one is let go (see above).
  void endRenewal();
  /// A frame has been drawn.
  void frameDrawn() { ++frame_; }
  /// Bytes of the rasters held for a screen to come and not drawn yet.
  size_t bytesAhead() const;
  /// Calls `each(key, raster, ahead)` for every entry, most recently used first (`ahead`: made
  /// ready for a screen to come and not drawn yet).
  template <class F>
  void forEach(F&& each) const {
    for (const Entry& e : index_) each(e.key, e.raster, e.aheadOf != 0);
  }
  /// Drops every entry whose `keepAlive` only the cache still holds (pictures nobody shows).
  void dropOrphans();
  void clear();

  size_t bytes() const { return bytes_; }
  /// Entries let go since the cache was made (dropped, replaced or cleared).
  uint64_t dropped() const { return dropped_; }
  size_t size() const { return index_.size(); }
  size_t budget() const { return budget_; }
  /// A new budget; entries past it are dropped at once, least recently used first.
  void setBudget(size_t bytes);

 private:
  struct Entry {
    RasterKey key;
    FilterChain chain;
    Raster raster;
    std::shared_ptr<const void> keepAlive;
    uint64_t drawnIn = 0;  // the screen that last drew it
    uint64_t drawnAt = 0;  // and the frame
    uint64_t aheadOf = 0;  // made ready while this screen showed, for the next; 0 when drawn since
    bool renewing = false;  // of the forecast being made again, and not asked for by the new one yet
  };
  using Index = LruIndex<Entry, RasterKeyHash>;

  void erase(Index::iterator it);
  void mark(Entry& e, Use use) const;
  bool held(const Entry& e) const;
  // Drops what is not held, least recently used first, until `more` bytes would fit the budget.
  void trim(size_t more = 0);
  uint64_t screen_ = 0;  // screens begun; 0 while nobody says screens change
  uint64_t frame_ = 0;   // frames drawn

  size_t budget_;
  size_t bytes_ = 0;
  uint64_t nextId_ = 0;
  uint64_t dropped_ = 0;
  size_t kept_ = 0;  // entries with keepAlive, so dropOrphans can skip its walk when there are none
  Index index_;  // most recently used first
};

}  // namespace plum::render
