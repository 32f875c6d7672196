// Pictures of the stage: renderToBitmap, PNG files, the stage mapping and the raster cache.

#include <png.h>

#include "RenderFixture.h"
#include "platform/render/RasterCache.h"

namespace plum::test {
namespace {

// Checks pictures drawn off screen down to exact pixel values, the scale and transform arithmetic
// behind them, PNG files read back through libpng, and which rasters a cache keeps. Tests on the
// fixture use its renderer and its art folder, where the PNG files are written as well. The
// mapping and cache tests need neither, and the cache ones work on rasters that carry only a byte
// count, under keys that differ only by an address.
class PictureTest : public RenderFixture {};

TEST_F(PictureTest, RenderToBitmapLeavesUncoveredPixelsAsTheBackground) {
  auto root = group();
  root->addChild(shape(block("red.svg", {0, 0, 100, 100}, "#FF0000"), 300, 200));
  Bitmap b = draw(*root, 400, 300, kWhiteBackground);
  ASSERT_EQ(b.width, 400);
  ASSERT_EQ(b.height, 300);
  int white = 0, red = 0;
  // Exact values work because no edge is blended: at half scale the block runs from 150 to 200
  // across and from 100 to 150 down, all whole pixels.
  for (uint32_t p : b.pixels) {
    white += p == 0xFFFFFFFF;
    red += p == 0xFFFF0000;
  }
  EXPECT_EQ(red, 50 * 50) << "the drawing covers stage 100 x 100, a quarter of that in pixels";
  EXPECT_EQ(white + red, 400 * 300) << "everything else is the background, untouched";
  Bitmap clear = draw(*root, 400, 300, 0);
  EXPECT_EQ(clear.at(0, 0), 0u) << "a transparent background stays transparent";
}

TEST_F(PictureTest, RenderToBitmapRefusesSizesItCannotMake) {
  auto root = group();
  // A zero side, a negative side and one that is too long. 20000 x 10 has fewer pixels than the
  // 800 x 600 picture made below, so it is the side that counts here, not the area.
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
  // Drawing the figure applies its own transform, and the inverse on the right cancels it, leaving
  // just the stage mapping, which is 1 to 1 at 800 x 600. Without it the block's corner would land
  // at (-200 + 1.5 * 400, -10 + 1.5 * 300) = (400, 440), and the red sample at (405, 305) would be
  // white.
  Transform own = exactFit(800, 600) * inverse(figure->localTransform());
  Bitmap b = renderer_->renderToBitmap(*figure, 800, 600, own, kWhiteBackground);
  EXPECT_TRUE(pixel(b, 405, 305).near(kRed, 0)) << pixel(b, 405, 305);
  EXPECT_TRUE(pixel(b, 395, 305).near(kWhite, 0)) << pixel(b, 395, 305);
}

TEST(StageMapping, ExactFitStretchesTheStageOverTheTarget) {
  Transform t = exactFit(1920, 1080);
  EXPECT_DOUBLE_EQ(t.sx, 2.4);
  EXPECT_DOUBLE_EQ(t.sy, 1.8);
  Point corner = t.apply(Point{800, 600});
  EXPECT_DOUBLE_EQ(corner.x, 1920);
  EXPECT_DOUBLE_EQ(corner.y, 1080);
  // Forwards, (10, 10) goes to (2 * 10 + 10, 4 * 10 + 20) = (30, 60), so the inverse must bring
  // that point back.
  Transform back = inverse(Transform{2, 4, 10, 20});
  Point p = back.apply(Point{30, 60});
  EXPECT_DOUBLE_EQ(p.x, 10);
  EXPECT_DOUBLE_EQ(p.y, 10);
  // A zero scale cannot be undone; that axis comes out as zeros instead of infinities from a
  // division.
  Transform flat = inverse(Transform{0, 2, 5, 5});
  EXPECT_EQ(flat.sx, 0);
  EXPECT_EQ(flat.tx, 0);
}

TEST(StageMapping, ScalesAreRoundedUpToAFewSteps) {
  // The wanted values are multiples of 1/8 down to 0.125 and powers of two below that: 2.3 goes up
  // to 19/8, 0.05 to 1/16. An excess as tiny as 1.0000000001 does not cost a whole step. Very
  // small scales stop at 1/1024, while zero, negative, NaN and infinite ones give 0.
  const std::pair<double, double> cases[] = {
      {1, 1},          {1.0000000001, 1}, {0.9999999, 1},  {1.01, 1.125},  {0.7, 0.75},
      {1.5, 1.5},      {2.3, 2.375},      {0.125, 0.125},  {0.1, 0.125},   {0.05, 0.0625},
      {0.03, 0.03125}, {1e-6, 1.0 / 1024}, {0, 0},         {-1, 0},        {NAN, 0},
      {INFINITY, 0},
  };
  for (auto [in, want] : cases) EXPECT_DOUBLE_EQ(quantiseScale(in), want) << "scale " << in;
}

TEST_F(PictureTest, WritePngStoresStraightRgbaThatReadsBack) {
  Bitmap b(3, 2, 0xFFFFFFFF);
  b.at(0, 0) = 0x80800000;  // half-transparent red, premultiplied
  b.at(1, 0) = 0xFF0000FF;
  b.at(2, 1) = 0;
  std::string path = (artDir_ / "out.png").string();
  ASSERT_TRUE(writePng(path, b));

  // libpng's simplified API wants the struct zeroed and its version set before the first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // Set between the two read calls: it chooses the layout of the output, and PNG_IMAGE_SIZE
  // depends on it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  // The first pixel's red is divided by its alpha, 128 * 255 / 128 = 255, and the channels move
  // from ARGB to RGBA order.
  EXPECT_EQ(std::vector<unsigned char>(rgba.begin(), rgba.begin() + 8),
            (std::vector<unsigned char>{255, 0, 0, 128, 0, 0, 255, 255}));
  // Pixel (2, 1) is number 1 * 3 + 2 = 5, and alpha is the last of its four bytes.
  EXPECT_EQ(rgba[5 * 4 + 3], 0) << "transparent stays transparent";
}

TEST_F(PictureTest, WritePngRefusesEmptyPicturesAndUnwritablePaths) {
  EXPECT_FALSE(writePng((artDir_ / "empty.png").string(), Bitmap{}));
  EXPECT_FALSE(std::filesystem::exists(artDir_ / "empty.png"));
  // Claims 16 pixels but holds 3, so writing it by its width and height would read past the end.
  Bitmap shortOne(4, 4);
  shortOne.pixels.resize(3);
  EXPECT_FALSE(writePng((artDir_ / "short.png").string(), shortOne));
  EXPECT_FALSE(writePng((artDir_ / "no" / "such" / "folder.png").string(), Bitmap(2, 2)));
}

render::Raster sized(size_t bytes) {
  render::Raster r;
  r.bytes = bytes;
  return r;
}

// The static array gives each id an address that stays the same from call to call, so equal ids
// make equal keys. `id` must be from 0 to 7.
render::RasterKey keyOf(int id) {
  static int objects[8];
  return {render::RasterKey::Source::Art, &objects[id], 1, 1, 0, {}};
}

TEST(RasterCache, DropsTheLeastRecentlyUsedWhenOverBudget) {
  render::RasterCache cache(1000);
  render::FilterChain none;
  cache.insert(keyOf(0), none, sized(400));
  cache.insert(keyOf(1), none, sized(400));
  ASSERT_NE(cache.find(keyOf(0), none), nullptr);  // 0 is now the most recent
  // This makes 1200 bytes against a budget of 1000; dropping one raster of 400 is enough.
  cache.insert(keyOf(2), none, sized(400));
  EXPECT_NE(cache.find(keyOf(0), none), nullptr);
  EXPECT_EQ(cache.find(keyOf(1), none), nullptr) << "1 was the least recently used";
  EXPECT_NE(cache.find(keyOf(2), none), nullptr);
  EXPECT_EQ(cache.bytes(), 800u);

  cache.insert(keyOf(3), none, sized(5000));
  EXPECT_EQ(cache.size(), 1u) << "a raster over the whole budget stays alone, for its frame";
  EXPECT_NE(cache.find(keyOf(3), none), nullptr);
}

TEST(RasterCache, TellsFilterChainsApartEvenWhenTheirHashesMeet) {
  render::RasterCache cache(1000);
  // Swaps the first and third channels, so this chain is not left out as an identity would be.
  render::FilterChain a = render::FilterChain{}.inside({ColorMatrix{0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                                                    1, 0, 0, 0, 0, 0, 0, 0, 1, 0}});
  render::FilterChain b = render::FilterChain{}.inside({kIdentityMatrix});
  EXPECT_TRUE(b.empty()) << "the identity is left out";
  render::RasterKey key = keyOf(4);
  // Set by hand to force the clash, so only a comparison of the chains themselves can tell the two
  // lookups apart.
  key.filters = 77;  // the same hash for both
  cache.insert(key, a, sized(10));
  EXPECT_NE(cache.find(key, a), nullptr);
  EXPECT_EQ(cache.find(key, b), nullptr);
}

}  // namespace
}  // namespace plum::test
