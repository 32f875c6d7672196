// The picture decoder on any downloaded bytes, and what the game does with a decoded picture: the
// more-games sheet laid on its working canvas and the four icon tiles cut from it, plus a cut at
// a place the input chooses (partly or wholly outside the picture).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "platform/image/Picture.h"
#include "promo/MoreGames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace plum;
  int16_t cut[4] = {};
  if (size >= sizeof cut) {
    std::memcpy(cut, data, sizeof cut);
    data += sizeof cut;
    size -= sizeof cut;
  }
  // The fits the game decodes with (a promotional picture kept to fit the stage, the sheet's
  // corner), or the picture whole, chosen by two bits the cut does not use.
  const PictureFit fits[] = {PictureFit::whole(), PictureFit::scaleInto(800, 600),
                             PictureFit::cropTo(MoreGames::kSheetSide, MoreGames::kSheetSide),
                             PictureFit::scaleInto(1, 1)};
  const PictureFit& fit = fits[(uint16_t(cut[2]) >> 12) & 3];
  std::string why;
  auto picture = decodePicture(std::vector<uint8_t>(data, data + size), why, fit);
  if (!picture) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  FUZZ_CHECK(picture->width > 0 && picture->height > 0);
  FUZZ_CHECK(picture->width <= kMaxPictureSide && picture->height <= kMaxPictureSide);
  if (fit.mode != PictureFit::Mode::Whole) FUZZ_CHECK(picture->width <= fit.width && picture->height <= fit.height);
  FUZZ_CHECK(picture->pixels.size() == size_t(picture->width) * size_t(picture->height));

  constexpr int side = MoreGames::kSheetSide, tile = MoreGames::kTileSide;
  Bitmap canvas(side, side, 0);
  drawOver(canvas, *picture, 0, 0);
  for (int y = 0; y < side; y += tile)
    for (int x = 0; x < side; x += tile) {
      Bitmap icon = opaqueOnBlack(copyRect(canvas, x, y, tile, tile));
      FUZZ_CHECK(icon.width == tile && icon.height == tile);
    }
  // Sizes stay small so a cut never asks for more memory than a picture may have.
  int w = cut[2] & 0x3FF, h = cut[3] & 0x3FF;
  Bitmap piece = copyRect(*picture, cut[0], cut[1], w, h);
  FUZZ_CHECK(piece.pixels.size() == size_t(w) * size_t(h));
  drawOver(canvas, *picture, cut[0], cut[1]);
  return 0;
}
