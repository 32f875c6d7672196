#pragma once
// Her album on a page: the looks kept in the browser's own database (IndexedDB), under the
// page's origin. The page reads every look once at start (at most 60, each a JPEG); the game
// reads and changes that copy at once, and each change is written to the database behind it. A
// look kept before the database has been read comes after whatever it holds. Records that are not
// the album's own (another shape, another size, broken bytes) are passed over and never shown.
// Without a database (a private window that refuses it) the album lasts as long as the page.

#include <set>

#include "platform/services/Album.h"

namespace plum::web {

class WebAlbum final : public AlbumStore {
 public:
  /// Starts reading the database.
  WebAlbum();
  std::vector<LookId> looks() override;
  std::vector<uint8_t> read(LookId id) override;
  bool add(const std::vector<uint8_t>& jpeg) override;
  void remove(LookId id) override;

 private:
  // The page's looks as it holds them, checked: newest first.
  std::vector<LookId> checked();
  std::set<LookId> good_, bad_;
};

}  // namespace plum::web
