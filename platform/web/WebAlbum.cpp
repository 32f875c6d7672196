/*
 * Serves the album from the page's copy of the looks, sorting ids into a good and a bad set by
 * what their bytes hold. Listing and adding run that check over the page's ids, while reading and
 * removing act only on ids already found good. An id must therefore have been listed or added
 * before read() or remove() does anything with it.
 */
#include "WebAlbum.h"

#include <algorithm>
#include <functional>

#include "Browser.h"

namespace plum::web {

namespace {

std::vector<uint8_t> pageBytes(LookId id) {
  // A missing look (-1), an empty one or one over the limit gives no bytes, before anything is
  // allocated.
  int size = pw_album_size(double(id));
  if (size <= 0 || size_t(size) > AlbumStore::kMaxLookBytes) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  pw_album_read(double(id), bytes.data(), size);
  return bytes;
}

}  // namespace

WebAlbum::WebAlbum() { pw_album_open(); }

std::vector<LookId> WebAlbum::checked() {
  std::vector<LookId> ids;
  int n = pw_album_count();
  for (int i = 0; i < n; ++i) {
    double id = pw_album_id(i);
    if (id >= 1) ids.push_back(LookId(id));
  }
  std::sort(ids.begin(), ids.end(), std::greater<>());
  std::vector<LookId> out;
  for (LookId id : ids) {
    // Each record is checked once: a record never changes under its id.
    if (!good_.count(id) && !bad_.count(id)) (isLookPicture(pageBytes(id)) ? good_ : bad_).insert(id);
    if (good_.count(id)) out.push_back(id);
  }
  return out;
}

std::vector<LookId> WebAlbum::looks() {
  std::vector<LookId> ids = checked();
  if (ids.size() > kMaxLooks) ids.resize(kMaxLooks);
  return ids;
}

std::vector<uint8_t> WebAlbum::read(LookId id) {
  if (!good_.count(id)) return {};
  return pageBytes(id);
}

bool WebAlbum::add(const std::vector<uint8_t>& jpeg) {
  if (!isLookPicture(jpeg)) return false;
  double id = pw_album_add(jpeg.data(), int(jpeg.size()));
  // Written as a negation so that a NaN id is refused along with 0.
  if (!(id >= 1)) return false;
  good_.insert(LookId(id));
  // The oldest looks past the limit go; records that are not looks are left as they are.
  std::vector<LookId> ids = checked();
  for (size_t i = kMaxLooks; i < ids.size(); ++i) remove(ids[i]);
  return true;
}

void WebAlbum::remove(LookId id) {
  if (!good_.erase(id)) return;
  pw_album_remove(double(id));
}

}  // namespace plum::web
