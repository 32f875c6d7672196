#include "Jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <bit>

namespace plum {

std::vector<uint8_t> encodeJpeg(const Bitmap& picture, int quality) {
  if (picture.width <= 0 || picture.height <= 0 || picture.pixels.size() < size_t(picture.width) * picture.height)
    return {};
  tjhandle tj = tjInitCompress();
  if (!tj) return {};
  // 0xAARRGGBB words lie in memory as B, G, R, A on a little-endian machine and A, R, G, B on a
  // big-endian one.
  const int format = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  quality = std::clamp(quality, 1, 100);
  const int subsampling = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
  int rc = tjCompress2(tj, reinterpret_cast<const unsigned char*>(picture.pixels.data()), picture.width,
                       picture.width * 4, picture.height, format, &out, &size, subsampling, quality, TJFLAG_ACCURATEDCT);
  std::vector<uint8_t> bytes;
  if (rc == 0 && out) bytes.assign(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

}  // namespace plum
