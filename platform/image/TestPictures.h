#pragma once
// Pictures made from code for the tests, the benchmarks and the scenario runner's server: PNGs
// in a soft pattern or in four coloured quarters, and pictures that cost a decoder dearly (a JPEG
// header claiming far more than its data, a progressive JPEG of very many scans, a PNG whose
// compressed data runs far past its rows, a GIF whose screen is far larger than its frame).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace plum {

/// How a served test picture looks: a soft pattern, or with a colour (0xRRGGBB) its four quarters
/// (a sprite sheet's tiles) in that colour, its channels turned once and twice, and its inverse;
/// whether its four corners (squares a tenth of the shorter side) are fully transparent; and how
/// its rows are stored.
struct PngLook {
  std::optional<uint32_t> colour;
  bool transparentCorners = false;
  bool interlaced = false;  // stored in the seven passes of an interlaced PNG
};

/// The bytes of a PNG of width x height pixels (1 to 4096 each); empty for a size out of range.
std::string makePng(int width, int height, const PngLook& look);

/// An opaque PNG in the soft pattern, so that a picture shows as something.
std::string makeOpaquePng(int width, int height);

/// A real baseline JPEG of 64 x 64 pixels (about 1 KB) whose frame header claims
/// claimedWidth x claimedHeight: its data ends long before such a picture would.
std::string makeJpegClaiming(int claimedWidth, int claimedHeight);

/// A valid progressive JPEG of width x height pixels in `scans` scans (from 191 to 2081: each
/// coefficient of each component refined bit by bit); fewer than 191 gives the encoder's
/// standard script of 10 scans. Its colour is at half resolution (4:2:0), or with `fullColour`
/// at full resolution (4:4:4), which costs a decoder twice the memory.
std::string makeProgressiveJpeg(int width, int height, int scans, bool fullColour = false);

/// A width x height PNG (1 to 4096 each) of one grey whose single IDAT holds its rows and then
/// `surplus` zero bytes more in the same compressed stream: about a thousandth of that in the
/// file (16 x 16 with 8 GiB of surplus is just under 8 MiB).
std::string makePngWithSurplus(int width, int height, uint64_t surplus);

/// A GIF of a screenWidth x screenHeight logical screen (1 to 65535 each) holding one frame of
/// frameWidth x frameHeight pixels of one colour at its top-left corner: a few dozen bytes that
/// claim a large picture.
std::string makeGifOnScreen(int screenWidth, int screenHeight, int frameWidth = 1, int frameHeight = 1);

}  // namespace plum
