/*
 * Keeps looks in memory, oldest first; add() lets in only what isLookPicture() accepts, so looks()
 * and read() need no checks of their own.
 */
#include "Album.h"

#include <algorithm>
#include <string>

#include "platform/image/Picture.h"

namespace plum {

bool isLookPicture(const std::vector<uint8_t>& jpeg) {
  int w = 0, h = 0;
  // The byte limit is tested first, so an oversized input is refused before its header is parsed.
  if (jpeg.size() > AlbumStore::kMaxLookBytes || !jpegSize(jpeg, w, h)) return false;
  if (w != AlbumStore::kLookWidth || h != AlbumStore::kLookHeight) return false;
  // Read at an eighth of its size: the decoder still reads every byte, so a broken one shows.
  std::string why;
  return decodePicture(jpeg, why, PictureFit::scaleInto(w / 8, h / 8)).has_value();
}

std::vector<LookId> MemoryAlbum::looks() {
  std::vector<LookId> ids;
  for (auto it = looks_.rbegin(); it != looks_.rend(); ++it) ids.push_back(it->id);
  return ids;
}

std::vector<uint8_t> MemoryAlbum::read(LookId id) {
  for (const Look& l : looks_)
    if (l.id == id) return l.jpeg;
  return {};
}

bool MemoryAlbum::add(const std::vector<uint8_t>& jpeg) {
  if (!isLookPicture(jpeg)) return false;
  // Ids only grow, so a removed look's id is not given again.
  looks_.push_back({next_++, jpeg});
  // With 61 looks, end() - 60 points at the second, so only the oldest goes.
  if (looks_.size() > kMaxLooks) looks_.erase(looks_.begin(), looks_.end() - long(kMaxLooks));
  return true;
}

void MemoryAlbum::remove(LookId id) {
  std::erase_if(looks_, [id](const Look& l) { return l.id == id; });
}

}  // namespace plum
