/*
 * Software compositing and copying, pixel by pixel. Results are rounded to nearest and capped at
 * 255, so that no channel spills into its neighbour's bits.
 */
#include "Bitmap.h"

#include <algorithm>

namespace plum {

void drawOver(Bitmap& dst, const Bitmap& src, int x, int y) {
  // Only the overlap is walked: a source 10 wide at x = -3 fills columns 0 to 6 from its own
  // columns 3 to 9.
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(dst.width, x + src.width), y1 = std::min(dst.height, y + src.height);
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) {
      uint32_t s = src.at(px - x, py - y);
      uint32_t sa = s >> 24;
      if (sa == 0xFF) {
        dst.at(px, py) = s;
        continue;
      }
      uint32_t d = dst.at(px, py), out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // Only the destination is scaled, as the source is already premultiplied: sc 128, sa 128
        // over dc 200 gives 128 + 100 = 228.
        out |= std::min<uint32_t>(0xFF, sc + (dc * (255 - sa) + 127) / 255) << shift;
      }
      dst.at(px, py) = out;
    }
  }
}

Bitmap copyRect(const Bitmap& src, int x, int y, int w, int h) {
  Bitmap out(w, h, 0);
  for (int py = 0; py < out.height; ++py)
    for (int px = 0; px < out.width; ++px) {
      int sx = x + px, sy = y + py;
      if (sx >= 0 && sy >= 0 && sx < src.width && sy < src.height) out.at(px, py) = src.at(sx, sy);
    }
  return out;
}

Bitmap opaqueOnBlack(const Bitmap& src) {
  Bitmap out(src.width, src.height, 0xFF000000);
  for (size_t i = 0; i < src.pixels.size(); ++i) {
    uint32_t p = src.pixels[i], a = p >> 24;
    if (a == 0) continue;
    // Adding a / 2 rounds the division: 64 at alpha 128 becomes (16320 + 64) / 128 = 128.
    auto channel = [&](int shift) { return std::min<uint32_t>(0xFF, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
    out.pixels[i] = 0xFF000000u | channel(16) << 16 | channel(8) << 8 | channel(0);
  }
  return out;
}

}  // namespace plum
