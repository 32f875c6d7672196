#pragma once
// Decoding downloaded pictures: PNG, JPEG, and the first frame of a GIF, each with its own
// well-kept library. The work and the memory of one decode are bounded before it starts:
// - the size is read from the header (PNG IHDR, JPEG frame header, GIF logical screen) and
//   checked before any pixel buffer is made, so a picture that claims to be huge costs nothing;
// - a progressive JPEG may have at most kMaxJpegScans scans, and a JPEG decoder's own working
//   memory at most kMaxJpegWorkBytes;
// - the first sign of broken bytes (a bad checksum, data that ends early, a corrupt-data
//   warning) refuses the picture there and then;
// - a PNG is read only as far as its rows: compressed data that inflates to a byte more than
//   they need is a broken PNG, seen within at most one row past them, and what follows is never
//   inflated; its side chunks (text, profiles) are skipped unread;
// - a GIF's logical screen around its first frame costs only the kept picture: the work follows
//   the frame's pixels, not the size the header claims;
// - a caller may end any decode early: `giveUp` is asked now and then (every 64 rows, every
//   piece of a PNG, as a JPEG's decoder reports progress) and a true answer refuses the picture
//   with "given up";
// - the picture is brought to the size it is kept at while it is read (rows are folded into a
//   smaller picture as they come), so a large picture never exists at full size when the format
//   allows it (JPEG, non-interlaced PNG).
// Bytes that are not one of these pictures are refused; nothing else is ever made of them.
//
//   std::string why;
//   auto picture = decodePicture(bytes, why, PictureFit::scaleInto(800, 600));
//   if (!picture) drop(why);   // "not a picture", "too large: 5000 x 5000", "a broken PNG", …

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"

namespace plum {

inline constexpr int kMaxPictureSide = 4096;
inline constexpr int kMaxJpegScans = 100;
inline constexpr long kMaxJpegWorkBytes = 64L << 20;

/// The size a decoded picture is kept at.
struct PictureFit {
  enum class Mode {
    Whole,  // its own size
    Scale,  // scaled down, aspect kept, to lie within width x height; smaller ones stay as they are
    Crop,   // only its top-left width x height pixels (less when it is smaller)
  };
  Mode mode = Mode::Whole;
  int width = 0;
  int height = 0;

  static PictureFit whole() { return {}; }
  static PictureFit scaleInto(int w, int h) { return {Mode::Scale, w, h}; }
  static PictureFit cropTo(int w, int h) { return {Mode::Crop, w, h}; }
  // A width or height below 1 is taken as 1.
  /// The size a w x h picture is kept at.
  void keptSize(int w, int h, int& keptW, int& keptH) const;
};

/// Asked now and then during a decode, on the decoding thread: true ends it ("given up").
using GiveUp = std::function<bool()>;

/// The picture in premultiplied ARGB at the size `fit` gives, or nullopt with `why` set.
/// Safe to call from any thread; calls share nothing but what `giveUp` shares.
std::optional<Bitmap> decodePicture(const std::vector<uint8_t>& bytes, std::string& why,
                                    const PictureFit& fit = PictureFit::whole(), const GiveUp& giveUp = {});

/// The size a JPEG's header gives, read without decoding a pixel; false when the bytes are not
/// a JPEG whose header can be read. Safe to call from any thread.
bool jpegSize(const std::vector<uint8_t>& bytes, int& width, int& height);

}  // namespace plum
