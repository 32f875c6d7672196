// Pictures of the stage: renderToBitmap and PNG files.

#include <png.h>

#include "RenderFixture.h"

namespace plum::test {
namespace {

// Draws small groups offscreen and checks exact pixel values, then writes bitmaps out and decodes
// them again with libpng, so an encoding error cannot be hidden by a matching reader. The fixture
// supplies the renderer and the folder that holds the generated art and pictures.
class PictureTest : public RenderFixture {};

TEST_F(PictureTest, RenderToBitmapLeavesUncoveredPixelsAsTheBackground) {
  auto root = group();
  root->addChild(shape(block("red.svg", {0, 0, 100, 100}, "#FF0000"), 300, 200));
  Bitmap b = draw(*root, 400, 300, kWhiteBackground);
  ASSERT_EQ(b.width, 400);
  ASSERT_EQ(b.height, 300);
  int white = 0, red = 0;
  for (uint32_t p : b.pixels) {
    white += p == 0xFFFFFFFF;
    red += p == 0xFFFF0000;
  }
  // The 400 x 300 target shows the stage at half scale, so the block's side of 100 becomes 50
  // pixels.
  EXPECT_EQ(red, 50 * 50) << "the drawing covers stage 100 x 100, a quarter of that in pixels";
  // A sum of 120000 also rules out blended edge pixels: the block's edges must fall on whole
  // pixels.
  EXPECT_EQ(white + red, 400 * 300) << "everything else is the background, untouched";
  Bitmap clear = draw(*root, 400, 300, 0);
  EXPECT_EQ(clear.at(0, 0), 0u) << "a transparent background stays transparent";
}

TEST_F(PictureTest, RenderToBitmapRefusesSizesItCannotMake) {
  auto root = group();
  for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{20000, 10}}) {
    Bitmap b = renderer_->renderToBitmap(*root, w, h, exactFit(w, h), kWhiteBackground);
    EXPECT_TRUE(b.pixels.empty()) << w << " x " << h;
    EXPECT_EQ(b.width, 0);
  }
}

TEST_F(PictureTest, AClipCanBeDrawnInItsOwnSpace) {
  // The figure stands at (-200, -10) scaled 1.5 on a screen, yet its picture is its own space.
  auto root = group();
  auto figure = group(-200, -10);
  figure->scaleX = figure->scaleY = 1.5;
  figure->addChild(shape(block("red.svg", {0, 0, 100, 100}, "#FF0000"), 400, 300));
  root->addChild(figure);
  // The inverse cancels the figure's own placement. Without it the block's corner (400, 300) would
  // land at (400 * 1.5 - 200, 300 * 1.5 - 10) = (400, 440), leaving the red sample below white.
  Transform own = exactFit(800, 600) * inverse(figure->localTransform());
  Bitmap b = renderer_->renderToBitmap(*figure, 800, 600, own, kWhiteBackground);
  EXPECT_TRUE(pixel(b, 405, 305).near(kRed, 0)) << pixel(b, 405, 305);
  EXPECT_TRUE(pixel(b, 395, 305).near(kWhite, 0)) << pixel(b, 395, 305);
}

TEST_F(PictureTest, WritePngStoresStraightRgbaThatReadsBack) {
  Bitmap b(3, 2, 0xFFFFFFFF);
  b.at(0, 0) = 0x80800000;  // half-transparent red, premultiplied
  b.at(1, 0) = 0xFF0000FF;
  b.at(2, 1) = 0;
  std::string path = (artDir_ / "out.png").string();
  ASSERT_TRUE(writePng(path, b));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it: 3 * 2 * 4 = 24 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  // The first pixel's red is divided by its alpha again: 128 * 255 / 128 = 255.
  EXPECT_EQ(std::vector<unsigned char>(rgba.begin(), rgba.begin() + 8),
            (std::vector<unsigned char>{255, 0, 0, 128, 0, 0, 255, 255}));
  EXPECT_EQ(rgba[5 * 4 + 3], 0) << "transparent stays transparent";
}

TEST_F(PictureTest, WritePngRefusesEmptyPicturesAndUnwritablePaths) {
  EXPECT_FALSE(writePng((artDir_ / "empty.png").string(), Bitmap{}));
  EXPECT_FALSE(std::filesystem::exists(artDir_ / "empty.png"));
  Bitmap shortOne(4, 4);
  // Three pixels where 4 x 4 needs 16: the dimensions alone look valid.
  shortOne.pixels.resize(3);
  EXPECT_FALSE(writePng((artDir_ / "short.png").string(), shortOne));
  EXPECT_FALSE(writePng((artDir_ / "no" / "such" / "folder.png").string(), Bitmap(2, 2)));
}

}  // namespace
}  // namespace plum::test
