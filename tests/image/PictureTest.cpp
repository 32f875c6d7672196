// Decoding downloaded pictures, and refusing what is not one or is too large.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

#include "platform/image/Jpeg.h"
#include "platform/image/Picture.h"
#include "platform/image/TestPictures.h"

namespace plum {
namespace {

// A PNG of straight RGBA pixels, written with libpng into memory.
std::vector<uint8_t> makePng(int w, int h, const std::vector<uint8_t>& rgba) {
  // The caller must give w * h * 4 bytes, row after row from the top; nothing here checks the
  // length.
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng hands the file over in pieces. The callback finds the vector through the io pointer set
  // here and appends each piece, so out must outlive the write struct.
  png_set_write_fn(png, &out, [](png_structp p, png_bytep d, png_size_t n) {
    auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
    o->insert(o->end(), d, d + n);
  }, nullptr);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(rgba.data() + size_t(y) * w * 4));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A GIF with a four-colour palette (index 3 transparent) and the given frames of indices, its
// rows stored in order or interlaced (in four passes).
std::vector<uint8_t> makeGif(int w, int h, const std::vector<std::vector<GifPixelType>>& frames, bool interlaced = false) {
  std::vector<uint8_t> out;
  int error = 0;
  // The first argument comes back to the callback as UserData. Returning n tells giflib that the
  // whole piece was taken; a smaller number would count as a write error.
  GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* d, int n) {
    auto* o = static_cast<std::vector<uint8_t>*>(g->UserData);
    o->insert(o->end(), d, d + n);
    return n;
  }, &error);
  GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  // giflib makes a colour map only for a power of two, so the palette has four entries although
  // the last serves just as the transparent index.
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 2, 0, map);
  for (const auto& frame : frames) {
    // The 1 switches transparency on and the two zeros are the frame's delay. The block applies to
    // the image that follows it, so it is written again before each frame.
    GifByteType control[4] = {1, 0, 0, 3};  // transparent colour index 3
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(gif, 0, 0, w, h, interlaced, nullptr);
    // giflib writes lines in the order they are given, even for an interlaced image, so the rows
    // are put in pass order here. With h = 16 the passes give 0, 8, then 4, 12, then 2, 6, 10, 14,
    // then the odd rows.
    std::vector<int> order;
    for (const auto& [start, step] : interlaced ? std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                                               : std::vector<std::pair<int, int>>{{0, 1}})
      for (int y = start; y < h; y += step) order.push_back(y);
    for (int y : order) EGifPutLine(gif, const_cast<GifPixelType*>(frame.data() + size_t(y) * w), w);
  }
  EGifCloseFile(gif, &error);
  // The screen descriptor took its own copy of the map, so this one is still ours to free.
  GifFreeMapObject(map);
  return out;
}

// The shared picture makers return strings, while decodePicture takes a byte vector.
std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Overwrites four bytes in place, highest first: 5000 is 0x1388 and becomes 00 00 13 88. The
// vector must already reach at + 4.
void putBigEndian(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

TEST(PictureTest, PngJpegAndGifDecodeToPremultipliedPixels) {
  std::string why;
  auto png = decodePicture(makePng(2, 1, {255, 0, 0, 255, 0, 255, 0, 128}), why);
  ASSERT_TRUE(png) << why;
  EXPECT_EQ(png->width, 2);
  EXPECT_EQ(png->at(0, 0), 0xFFFF0000u);
  // Alpha 128 scales the green 255 down to 128, so both the alpha and the green byte read 0x80.
  EXPECT_EQ(png->at(1, 0), 0x80008000u) << "half-transparent green, premultiplied";

  Bitmap source(16, 8, 0xFF2060A0);
  auto jpeg = decodePicture(encodeJpeg(source, 100), why);
  ASSERT_TRUE(jpeg) << why;
  EXPECT_EQ(jpeg->height, 8);
  // Pixels are laid out as ARGB, so a shift by 8 leaves green in the low byte. The margin of 3
  // allows for JPEG loss.
  EXPECT_NEAR(int(jpeg->at(3, 3) >> 8 & 0xFF), 0x60, 3);
  EXPECT_EQ(jpeg->at(3, 3) >> 24, 0xFFu);

  // Indices run row by row: red, green, then blue, transparent. The second frame is green all
  // over, so red at 0, 0 and a clear pixel at 1, 1 can only come from the first.
  auto gif = decodePicture(makeGif(2, 2, {{0, 1, 2, 3}, {1, 1, 1, 1}}), why);
  ASSERT_TRUE(gif) << why;
  EXPECT_EQ(gif->at(0, 0), 0xFFFF0000u);
  EXPECT_EQ(gif->at(1, 0), 0xFF00FF00u) << "the first frame, not the second";
  EXPECT_EQ(gif->at(1, 1), 0u) << "the transparent index";
}

TEST(PictureTest, PicturesClaimingMoreThanTheLimitAreRefusedFromTheirHeader) {
  std::string why;
  // A real PNG header whose size is changed to 5000 x 5000 (with its checksum mended).
  std::vector<uint8_t> png = makePng(1, 1, {0, 0, 0, 255});
  // Width sits at byte 16 and height at 20, after the 8-byte signature and the chunk's length and
  // type. The checksum at 29 covers 17 bytes from 12, the type and 13 bytes of data. Left
  // unmended, it would have the header refused as damaged, and the size limit would go untested.
  putBigEndian(png, 16, 5000);
  putBigEndian(png, 20, 5000);
  putBigEndian(png, 29, uint32_t(crc32(0, png.data() + 12, 17)));
  EXPECT_FALSE(decodePicture(png, why));
  EXPECT_EQ(why, "too large: 5000 x 5000");

  std::vector<uint8_t> gif = makeGif(1, 1, {{0}});
  // Only the logical screen is widened; the frame inside stays 1 x 1. The refusal must therefore
  // come from the screen's size.
  gif[6] = 0x88;  // logical screen width 5000, little-endian
  gif[7] = 0x13;
  EXPECT_FALSE(decodePicture(gif, why));
  EXPECT_EQ(why, "too large: 5000 x 1");

  std::vector<uint8_t> jpeg = encodeJpeg(Bitmap(8, 8, 0xFFFFFFFF), 90);
  // The scan starts after the two-byte start marker, and the i + 8 bound keeps the writes below
  // inside the vector.
  for (size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // the frame header: height and width follow
      // Past the two marker bytes come two of length and one of precision, so the height starts at
      // i + 5. 0x2000 is 8192, while the width stays 8.
      jpeg[i + 5] = 0x20;
      jpeg[i + 6] = 0x00;
      break;
    }
  EXPECT_FALSE(decodePicture(jpeg, why));
  EXPECT_EQ(why, "too large: 8 x 8192");
}

TEST(PictureTest, BytesThatAreNotAWholePictureAreRefused) {
  struct Case { const char* what; std::vector<uint8_t> bytes; };
  std::vector<uint8_t> png = makePng(4, 4, std::vector<uint8_t>(64, 200));
  png.resize(png.size() / 2);
  std::vector<uint8_t> gif = makeGif(4, 4, {std::vector<GifPixelType>(16, 1)});
  // The header and screen descriptor take 13 bytes and the four-colour palette 12 more, so a cut
  // at 20 falls inside the palette.
  gif.resize(20);
  // Read whole at its own size, then cut off: nothing of the read may stay behind.
  std::string interlaced = makePng(40, 40, PngLook{{}, false, true});
  interlaced.resize(interlaced.size() / 2);
  const std::string html = "<html><body>Not found</body></html>";
  const Case cases[] = {
      {"an error page", std::vector<uint8_t>(html.begin(), html.end())},
      {"nothing", {}},
      {"a cut PNG", png},
      {"a cut GIF", gif},
      {"a cut interlaced PNG", bytesOf(interlaced)},
      {"a JPEG start and nothing else", {0xFF, 0xD8, 0xFF, 0xE0}},
  };
  for (const auto& c : cases) {
    // A new string for each case, so a reason left by an earlier refusal can't satisfy the second
    // check.
    std::string why;
    EXPECT_FALSE(decodePicture(c.bytes, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(PictureTest, LargePicturesAreKeptAtTheSizeTheirFitGives) {
  // A picture with a red left half and a blue right half shows which way it was folded.
  auto halves = [](int w, int h) {
    // Four bytes a pixel in RGBA order, as makePng wants them. The halves meet at w / 2, and alpha
    // is full so premultiplying changes nothing.
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        p[0] = x < w / 2 ? 255 : 0, p[1] = 0, p[2] = x < w / 2 ? 0 : 255, p[3] = 255;
      }
    return makePng(w, h, rgba);
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    PictureFit fit;
    int w, h;
  };
  // The stage fit takes the smaller of 800 / w and 600 / h and never enlarges: 300 x 1200 is
  // halved to 150 x 600, and 200 x 100 stays. Sides are rounded but keep at least one pixel: 1700
  // x 1200 gives 1200 * 800 / 1700 = 564.7, so 565, and 3 x 2000 gives a width of 0.9, so 1. The
  // sheet fit cuts without scaling, so 500 x 300 keeps its full height and becomes 400 x 300.
  const PictureFit stage = PictureFit::scaleInto(800, 600), sheet = PictureFit::cropTo(400, 400);
  const Case cases[] = {
      {"a wide PNG", halves(4000, 1000), stage, 800, 200},
      {"a tall PNG", halves(300, 1200), stage, 150, 600},
      {"a small PNG stays", halves(200, 100), stage, 200, 100},
      {"the whole fit keeps it", halves(1600, 100), PictureFit::whole(), 1600, 100},
      {"a PNG of the stage's shape", bytesOf(makeOpaquePng(4096, 3072)), stage, 800, 600},
      {"a JPEG", bytesOf(makeProgressiveJpeg(1700, 1200, 0)), stage, 800, 565},
      {"a GIF", makeGif(1000, 100, {std::vector<GifPixelType>(100000, 1)}), stage, 800, 80},
      {"an interlaced PNG", bytesOf(makePng(1600, 1200, PngLook{0x102030, false, true})), stage, 800, 600},
      {"a narrow interlaced PNG (passes left empty)", bytesOf(makePng(3, 2000, PngLook{{}, false, true})), stage, 1, 600},
      {"a small interlaced PNG", bytesOf(makePng(5, 3, PngLook{{}, false, true})), stage, 5, 3},
      {"a cropped interlaced PNG", bytesOf(makePng(900, 700, PngLook{0x102030, false, true})), sheet, 400, 400},
      {"an interlaced GIF", makeGif(1000, 100, {std::vector<GifPixelType>(100000, 1)}, true), stage, 800, 80},
      {"a cropped PNG", halves(2000, 1000), sheet, 400, 400},
      {"a cropped JPEG", bytesOf(makeJpegClaiming(64, 64)), sheet, 64, 64},
      {"a cropped GIF", makeGif(500, 300, {std::vector<GifPixelType>(150000, 2)}), sheet, 400, 300},
      {"a fit of no size keeps one pixel", halves(300, 200), PictureFit::scaleInto(0, -5), 1, 1},
      {"a crop of no size keeps one pixel", halves(300, 200), PictureFit::cropTo(-1, 0), 1, 1},
  };
  for (const auto& c : cases) {
    std::string why;
    auto picture = decodePicture(c.bytes, why, c.fit);
    // The picture is read just below, so a failed decode has to end the test here; wrong sizes
    // only get reported and the other cases go on.
    ASSERT_TRUE(picture) << c.what << ": " << why;
    EXPECT_EQ(picture->width, c.w) << c.what;
    EXPECT_EQ(picture->height, c.h) << c.what;
  }
  std::string why;
  auto folded = decodePicture(halves(4000, 1000), why, stage);
  ASSERT_TRUE(folded);
  // 4000 columns become 800, so each kept column stands for five. Column 10 comes from 50 to 54,
  // well inside the red half, and 790 from 3950 to 3954 in the blue.
  EXPECT_EQ(folded->at(10, 100), 0xFFFF0000u);
  EXPECT_EQ(folded->at(790, 100), 0xFF0000FFu);
  // The two columns where the halves meet are means of both, never another colour.
  EXPECT_EQ(folded->at(399, 100) & 0xFF00FF00u, 0xFF000000u);
  // Interlaced pictures come out with their rows in place: quarters in the colour, its channels
  // turned once and twice, and its inverse.
  auto interlaced = decodePicture(bytesOf(makePng(1600, 1200, PngLook{0x102030, false, true})), why, stage);
  ASSERT_TRUE(interlaced);
  // At 800 x 600 the quarters meet at 400, 300, and one point is read in each. The inverse of 10
  // 20 30 is EF DF CF; turning the channels once gives 20 30 10, and twice 30 10 20.
  EXPECT_EQ(interlaced->at(100, 100), 0xFF102030u);
  EXPECT_EQ(interlaced->at(700, 500), 0xFFEFDFCFu);
  EXPECT_EQ(interlaced->at(700, 100), 0xFF203010u);
  EXPECT_EQ(interlaced->at(100, 500), 0xFF301020u);
  // The passes' pixels fall where they belong: a soft pattern read interlaced and kept smaller
  // is the same as the same pattern read in order.
  auto inOrder = decodePicture(bytesOf(makePng(1000, 700, PngLook{})), why, stage);
  auto inPasses = decodePicture(bytesOf(makePng(1000, 700, PngLook{{}, false, true})), why, stage);
  ASSERT_TRUE(inOrder && inPasses);
  // The comparison is exact, with no rounding margin, so the result of shrinking must not depend
  // on the order in which the pixels arrive.
  EXPECT_EQ(inOrder->pixels, inPasses->pixels);
  std::vector<GifPixelType> rows(size_t(16) * 16);
  // Each row has one colour, and the colours repeat every three rows. Row 8 is the second row
  // stored; left in the order of arrival it would land in row 1 and show blue (8 % 3 = 2) where
  // green belongs. Index 3 is not used, so no row is transparent.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = GifPixelType(i / 16 % 3);
  auto gif = decodePicture(makeGif(16, 16, {rows}, true), why, PictureFit::whole());
  ASSERT_TRUE(gif);
  const uint32_t palette[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (int y = 0; y < 16; ++y) EXPECT_EQ(gif->at(5, y), palette[y % 3]) << "row " << y;
  auto cropped = decodePicture(halves(2000, 1000), why, sheet);
  ASSERT_TRUE(cropped);
  // The red half reaches to column 999, so a crop of the first 400 columns is red throughout. Had
  // the picture been shrunk to 400 across, column 399 would be blue.
  EXPECT_EQ(cropped->at(399, 399), 0xFFFF0000u) << "the top-left of the picture, not a fold of it";
}

TEST(PictureTest, JpegsAreRefusedAtTheFirstSignOfTooMuchWork) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;  // empty: decodes
  };
  // The memory figures follow from two bytes a coefficient: 4096 x 4096 x 3 channels x 2 is 96 MB.
  // With colour halved in both directions the three channels count as one and a half, which gives
  // 48 MB. These two rows hold the memory limit between them, and the ten-scan and 191-scan rows
  // do the same for the scan limit.
  const Case cases[] = {
      {"a progressive JPEG in the standard ten scans", makeProgressiveJpeg(300, 200, 0), ""},
      {"a progressive JPEG in 191 scans", makeProgressiveJpeg(64, 64, 191), "too many scans"},
      {"a progressive JPEG in 1000 scans", makeProgressiveJpeg(64, 64, 1000), "too many scans"},
      {"a short JPEG claiming 4096 x 4096", makeJpegClaiming(4096, 4096), "a broken JPEG"},
      // Its whole-picture coefficients take 96 MB; at half-resolution colour (48 MB) it decodes.
      {"a progressive 4096 x 4096 JPEG in full colour", makeProgressiveJpeg(4096, 4096, 0, true), "needs too much memory"},
      {"a progressive 4096 x 4096 JPEG", makeProgressiveJpeg(4096, 4096, 0), ""},
  };
  for (const auto& c : cases) {
    std::string why;
    auto picture = decodePicture(bytesOf(c.bytes), why, PictureFit::scaleInto(800, 600));
    // An accepted picture must leave the reason empty, so one comparison covers both outcomes.
    EXPECT_EQ(why, c.why) << c.what;
    EXPECT_EQ(bool(picture), std::string(c.why).empty()) << c.what;
  }
  // The hostile pictures are what they say: that many scans, and a body far too short.
  auto scans = [](const std::string& jpeg) {
    int n = 0;
    // FF DA is the marker that starts a scan. Compressed data puts a zero after each FF byte, so
    // the pair can't turn up inside it and be counted. The casts are needed because char may be
    // signed, and then 0xFF would never match.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) n += uint8_t(jpeg[i]) == 0xFF && uint8_t(jpeg[i + 1]) == 0xDA;
    return n;
  };
  EXPECT_EQ(scans(makeProgressiveJpeg(64, 64, 1000)), 1000);
  EXPECT_EQ(scans(makeProgressiveJpeg(64, 64, 0)), 10);
  EXPECT_LT(makeJpegClaiming(4096, 4096).size(), 2000u);
}

// A PNG is read as far as its rows and a few bytes more: compressed data that runs on past them
// makes a broken picture, and the zeros after it are never inflated (64 MiB of them here, 64 KB
// in the file; the benchmark has the 8 GiB one).
TEST(PictureTest, PngsWhoseDataRunsPastTheirRowsAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    PictureFit fit;
    const char* why;  // empty: decodes
  };
  const PictureFit stage = PictureFit::scaleInto(800, 600);
  const Case cases[] = {
      {"rows and nothing more", makePngWithSurplus(16, 16, 0), PictureFit::whole(), ""},
      {"one byte more", makePngWithSurplus(16, 16, 1), PictureFit::whole(), "a broken PNG"},
      {"64 MiB more", makePngWithSurplus(16, 16, 64 << 20), stage, "a broken PNG"},
      {"64 MiB more after large rows", makePngWithSurplus(4096, 1024, 64 << 20), stage, "a broken PNG"},
      // The crop's rows are whole long before the picture's: what follows is not read at all.
      {"a crop of its top", makePngWithSurplus(16, 2000, 64 << 20), PictureFit::cropTo(16, 16), ""},
  };
  for (const auto& c : cases) {
    std::string why;
    auto picture = decodePicture(bytesOf(c.bytes), why, c.fit);
    EXPECT_EQ(why, c.why) << c.what;
    EXPECT_EQ(bool(picture), std::string(c.why).empty()) << c.what;
    if (picture) {
      EXPECT_EQ(picture->at(picture->width - 1, picture->height - 1), 0xFF808080u) << c.what;
    }
  }
  EXPECT_LT(makePngWithSurplus(16, 16, 64 << 20).size(), 100000u);
}

// A decode ends when its caller gives up, whatever the picture: asked now and then as rows are
// read, a true answer ends it with "given up"; a picture of only a few rows of work is asked
// only a few times, however large its header says it is.
TEST(PictureTest, ADecodeEndsWhenItsCallerGivesUp) {
  struct Case {
    const char* what;
    std::string bytes;
    int rows;  // rows of work: the decode is asked at least rows / 64 times
  };
  const Case cases[] = {
      {"a PNG", makeOpaquePng(2000, 2000), 2000},
      {"an interlaced PNG", makePng(2000, 2000, PngLook{{}, false, true}), 2000},
      {"a JPEG", makeProgressiveJpeg(1024, 1024, 0), 1024},
      {"a GIF", makeGifOnScreen(1000, 1000, 1000, 1000), 1000},
  };
  for (const auto& c : cases) {
    int asked = 0;
    std::string why;
    EXPECT_TRUE(decodePicture(bytesOf(c.bytes), why, PictureFit::scaleInto(800, 600), [&] { return ++asked < 0; }))
        << c.what << ": " << why;
    EXPECT_GE(asked, c.rows / 64) << c.what;
    const int enough = asked / 2;
    asked = 0;
    EXPECT_FALSE(decodePicture(bytesOf(c.bytes), why, PictureFit::scaleInto(800, 600), [&] { return ++asked > enough; }))
        << c.what;
    EXPECT_EQ(why, "given up") << c.what;
    EXPECT_EQ(asked, enough + 1) << c.what << ": it ends at the first true answer";
  }
  // A GIF whose screen is 4096 x 4096 around a single pixel: the screen costs nothing but the
  // kept picture, at any fit, and that pixel is where it belongs.
  const std::string gif = makeGifOnScreen(4096, 4096);
  EXPECT_LT(gif.size(), 60u);
  for (const PictureFit& fit : {PictureFit::whole(), PictureFit::scaleInto(800, 600), PictureFit::scaleInto(1, 1)}) {
    int asked = 0;
    std::string why;
    auto picture = decodePicture(bytesOf(gif), why, fit, [&] { return ++asked < 0; });
    ASSERT_TRUE(picture) << why;
    EXPECT_LE(asked, 1);
    if (fit.mode == PictureFit::Mode::Whole) {
      EXPECT_EQ(picture->at(0, 0), 0xFFFF8FB1u);
      EXPECT_EQ(picture->at(1, 0), 0u);
      EXPECT_EQ(picture->at(4095, 4095), 0u);
    }
  }
}

}  // namespace
}  // namespace plum
