// JPEG encoding of the saved picture.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "platform/image/Jpeg.h"

namespace plum {
namespace {

// The bytes are read back with the codec library itself, so the header's size and colour sampling
// can be checked as well as the pixels.
TEST(JpegTest, AnOpaquePictureEncodesAtItsSizeAndKeepsItsColours) {
  Bitmap picture(800, 600, 0xFFFFFFFF);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) picture.at(x, y) = 0xFF7B3F8C;  // plum in the corner
  std::vector<uint8_t> jpeg = encodeJpeg(picture, 100);
  ASSERT_GT(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);

  tjhandle tj = tjInitDecompress();
  int w = 0, h = 0, sub = 0, space = 0;
  ASSERT_EQ(tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &w, &h, &sub, &space), 0);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(sub, TJSAMP_444) << "full-resolution colour at quality 100";
  std::vector<unsigned char> rgb(size_t(w) * h * 3);
  ASSERT_EQ(tjDecompress2(tj, jpeg.data(), jpeg.size(), rgb.data(), w, 0, h, TJPF_RGB, 0), 0);
  tjDestroy(tj);
  auto px = [&](int x, int y) { return &rgb[(size_t(y) * w + x) * 3]; };
  // JPEG loses a little even at quality 100, so each channel may be off by 2. The point 50, 50
  // lies in the middle of the 100-pixel square, away from its edges.
  EXPECT_NEAR(px(50, 50)[0], 0x7B, 2);
  EXPECT_NEAR(px(50, 50)[1], 0x3F, 2);
  EXPECT_NEAR(px(50, 50)[2], 0x8C, 2);
  EXPECT_GE(px(700, 500)[0], 253);
}

TEST(JpegTest, AnEmptyPictureGivesNoBytes) {
  EXPECT_TRUE(encodeJpeg(Bitmap(), 100).empty());
  Bitmap broken;
  // Width and height are set by hand while the pixel vector stays empty, so an encoder going by
  // the size alone would read past it.
  broken.width = 10;
  broken.height = 10;  // no pixels behind the size
  EXPECT_TRUE(encodeJpeg(broken, 100).empty());
}

}  // namespace
}  // namespace plum
