// Colour-matrix filters and masks.

#include "RenderFixture.h"
#include "platform/render/ColorFilter.h"

namespace plum::test {
namespace {

// Four rows give the new red, green, blue and alpha; the columns weigh the old four, and the fifth
// is added as an offset. The first row takes red from blue, the third blue from red.
constexpr ColorMatrix kSwapRedBlue = {0, 0, 1, 0, 0,  //
                                      0, 1, 0, 0, 0,  //
                                      1, 0, 0, 0, 0,  //
                                      0, 0, 0, 1, 0};
constexpr ColorMatrix kNoRed = {0, 0, 0, 0, 0,  //
                                0, 1, 0, 0, 0,  //
                                0, 0, 1, 0, 0,  //
                                0, 0, 0, 1, 0};
constexpr ColorMatrix kHalfAlpha = {1, 0, 0, 0,   0,  //
                                    0, 1, 0, 0,   0,  //
                                    0, 0, 1, 0,   0,  //
                                    0, 0, 0, 0.5, 0};
// Adds 255 to green on the 0..255 scale, so pure red (255, 0, 0) becomes (255, 255, 0).
constexpr ColorMatrix kGreenOffset = {1, 0, 0, 0, 0,    //
                                      0, 1, 0, 0, 255,  //
                                      0, 0, 1, 0, 0,    //
                                      0, 0, 0, 1, 0};

class EffectsTest : public RenderFixture {};

TEST_F(EffectsTest, AColourMatrixChangesThePixelsAndTheFilteredRasterIsCached) {
  auto root = group();
  auto hair = group(100, 100);
  hair->addChild(shape(block("red.svg", {0, 0, 100, 100}, "#FF0000")));
  hair->filters = {kSwapRedBlue};
  root->addChild(hair);

  Bitmap first = draw(*root);
  keep(first, "swapped");
  EXPECT_TRUE(pixel(first, 150, 150).near(kBlue, 1)) << "expected " << kBlue << ", got " << pixel(first, 150, 150);
  // Copied before the next frame, since the later checks measure against these values.
  RenderStats after1 = renderer_->stats();
  EXPECT_EQ(after1.rastersFiltered, 1u);

  Bitmap second = draw(*root);
  EXPECT_EQ(second.pixels, first.pixels);
  EXPECT_EQ(renderer_->stats().rastersFiltered, 1u) << "the next frame must not filter again";
  EXPECT_EQ(renderer_->stats().drawingsRasterised, after1.drawingsRasterised);
  // One hit, not two: once the filtered raster is found, the plain one behind it is not looked up.
  EXPECT_EQ(renderer_->stats().cacheHits, after1.cacheHits + 1) << "the filtered raster is found";

  // The filters are part of what tells rasters apart, so without them the plain one is used again
  // and nothing is redone.
  hair->filters.clear();
  EXPECT_TRUE(pixel(draw(*root), 150, 150).near(kRed, 1)) << "taking the filter off shows red again";
  EXPECT_EQ(renderer_->stats().drawingsRasterised, after1.drawingsRasterised)
      << "the plain raster was kept beside the filtered one";
}

struct ChainCase {
  const char* what;
  // The inner clip's list runs first and the outer one's on its result, each from front to back.
  std::vector<ColorMatrix> outer, inner;
  Rgba expected;
};

TEST_F(EffectsTest, FiltersApplyInListOrderAndInnerClipsFirst) {
  const Art* red = block("red.svg", {0, 0, 100, 100}, "#FF0000");
  // Swapping turns red into blue, and dropping red then leaves it blue. The other way round red is
  // dropped first, which leaves black, and a swap cannot change that. The pairs split over two
  // clips repeat both orders. Halved alpha shows as (255, 128, 128) because the picture lies over
  // white.
  const ChainCase cases[] = {
      {"swap then drop red", {kSwapRedBlue, kNoRed}, {}, kBlue},
      {"drop red then swap", {kNoRed, kSwapRedBlue}, {}, kBlack},
      {"inner swap, outer drop red", {kNoRed}, {kSwapRedBlue}, kBlue},
      {"inner drop red, outer swap", {kSwapRedBlue}, {kNoRed}, kBlack},
      {"identity changes nothing", {kIdentityMatrix}, {}, kRed},
      {"offsets are in 0..255 and clamp", {kGreenOffset}, {}, {255, 255, 0, 255}},
      {"alpha row", {kHalfAlpha}, {}, {255, 128, 128, 255}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = group();
    auto outer = group(100, 100);
    auto inner = group();
    inner->addChild(shape(red));
    inner->filters = c.inner;
    outer->filters = c.outer;
    outer->addChild(inner);
    root->addChild(outer);
    Rgba got = pixel(draw(*root), 150, 150);
    EXPECT_TRUE(got.near(c.expected, 2)) << "expected " << c.expected << ", got " << got;
  }
}

TEST_F(EffectsTest, AMatrixActsOnStraightColourNotPremultiplied) {
  // Half-transparent red; swapping red and blue must give half-transparent blue, not a darker one.
  float p[4] = {255, 0, 0, 128};
  render::applyMatrix(kSwapRedBlue, p);
  EXPECT_FLOAT_EQ(p[0], 0);
  EXPECT_FLOAT_EQ(p[2], 255);
  EXPECT_FLOAT_EQ(p[3], 128);

  auto root = group();
  auto tinted = group(100, 100);
  tinted->addChild(shape(drawing("soft.svg", {0, 0, 100, 100},
                                 "<rect width=\"100\" height=\"100\" fill=\"#FF0000\" fill-opacity=\"0.5\"/>")));
  tinted->filters = {kSwapRedBlue};
  root->addChild(tinted);
  // Drawn over a transparent background, so the pixel keeps its own alpha of 128. Over white the
  // alpha would be 255 and the test would see a mix.
  Bitmap b = renderer_->renderToBitmap(*root, 800, 600, exactFit(800, 600), 0);
  Rgba got = pixel(b, 150, 150);
  EXPECT_TRUE(got.near({0, 0, 255, 128}, 2)) << "expected rgba(0,0,255,128), got " << got;
}

TEST_F(EffectsTest, FiltersActOnTextAndPicturesInTheSubtreeToo) {
  auto root = group();
  auto tinted = group();
  auto picture = group(300, 300);
  // The bitmap takes an alpha byte on top, the text colour below just 24 bits; both are opaque
  // red.
  picture->setBitmap(std::make_shared<Bitmap>(20, 20, 0xFFFF0000));
  tinted->addChild(picture);
  TextStyle style;
  style.size = 60;
  style.color = 0xFF0000;
  tinted->addChild(text("III", style, 100, 100));
  tinted->filters = {kSwapRedBlue};
  root->addChild(tinted);
  Bitmap b = draw(*root);
  keep(b, "tinted");
  EXPECT_TRUE(pixel(b, 310, 310).near(kBlue, 0)) << pixel(b, 310, 310);
  int blue = 0, red = 0;
  // The picture starts at (300, 300), outside this region, so the text alone is counted.
  for (int y = 100; y < 200; ++y)
    for (int x = 100; x < 300; ++x) {
      Rgba p = pixel(b, x, y);
      // Glyph edges blend with white, so just pixels close to full blue are counted here. Such a
      // blend keeps its blue high and cannot pass for red on the next line.
      blue += p.near(kBlue, 8);
      red += p.r > 128 && p.b < 128;
    }
  EXPECT_GT(blue, 50) << "the text turned blue";
  EXPECT_EQ(red, 0) << "no red text is left";
}

TEST_F(EffectsTest, AMaskLimitsWhatShowsAndIsNotDrawnItself) {
  auto root = group();
  auto item = shape(block("red.svg", {0, 0, 200, 200}, "#FF0000"), 100, 100);
  // Green on purpose: were the mask painted, or its colour used, the samples inside it would not
  // be pure red.
  auto mask = shape(block("spot.svg", {0, 0, 50, 50}, "#00FF00"), 150, 150);
  root->addChild(item);
  root->addChild(mask);
  item->setMask(mask.get());

  Bitmap b = draw(*root);
  keep(b, "masked");
  struct Sample {
    int x, y;
    Rgba want;
  };
  const Sample samples[] = {
      {160, 160, kRed}, {195, 195, kRed},      // inside the mask's shape
      {120, 120, kWhite}, {250, 250, kWhite},  // on the item, outside the mask
      {175, 90, kWhite},                       // off the item
  };
  for (auto& s : samples)
    EXPECT_TRUE(pixel(b, s.x, s.y).near(s.want, 0))
        << "(" << s.x << ", " << s.y << "): expected " << s.want << ", got " << pixel(b, s.x, s.y);

  // Moves the mask to 250..300, still on the item, so the same red appears in a new place and the
  // old one turns white.
  mask->x = 250;  // the mask moves, the visible part moves with it
  Bitmap moved = draw(*root);
  EXPECT_TRUE(pixel(moved, 260, 160).near(kRed, 0)) << pixel(moved, 260, 160);
  EXPECT_TRUE(pixel(moved, 160, 160).near(kWhite, 0)) << pixel(moved, 160, 160);

  // Unlinking ends both effects at once. The former mask comes later in the order, so it now lies
  // green over the item.
  item->setMask(nullptr);
  Bitmap plain = draw(*root);
  EXPECT_TRUE(pixel(plain, 120, 120).near(kRed, 0)) << "without the mask all of it shows";
  EXPECT_TRUE(pixel(plain, 260, 160).near(kGreen, 0)) << "and the former mask draws as itself";
}

TEST_F(EffectsTest, AMaskWeighsByTheAlphaOfItsPixelsAndWorksInsideScaledParents) {
  auto root = group();
  auto face = group(100, 100);
  // The item now covers stage 100..300 and the mask 100..200. On the doubled target a stage point
  // is looked up at twice its coordinates.
  face->scaleX = face->scaleY = 2;
  auto item = shape(block("red.svg", {0, 0, 100, 100}, "#FF0000"));
  // The black fill must not darken anything; its alpha of 0.5 alone counts, which mixes red half
  // with white.
  auto mask = shape(drawing("soft.svg", {0, 0, 50, 100},
                            "<rect width=\"50\" height=\"100\" fill=\"#000\" fill-opacity=\"0.5\"/>"));
  face->addChild(item);
  face->addChild(mask);
  item->setMask(mask.get());
  root->addChild(face);
  Bitmap b = draw(*root, 1600, 1200);
  keep(b, "soft");
  // Stage (100..300) is the item, the mask covers its left half at half strength.
  Rgba left = pixel(b, 2 * 150, 2 * 200), right = pixel(b, 2 * 250, 2 * 200);
  EXPECT_TRUE(left.near({255, 128, 128, 255}, 2)) << "expected half red, got " << left;
  EXPECT_TRUE(right.near(kWhite, 0)) << "expected white, got " << right;
}

TEST_F(EffectsTest, AClipInsideItsOwnMaskEndsTheLoop) {
  // `holder` masks `item`'s mask's child, which `holder` itself contains: drawing the masks
  // leads back to `item`, which is then drawn plainly rather than again with its mask.
  auto holder = group();
  auto item = shape(block("red.svg", {0, 0, 100, 100}, "#FF0000"), 100, 100);
  holder->addChild(item);
  // Not added to any parent: a mask can stand outside the drawn tree, and here the local pointer
  // keeps it alive.
  auto maskRoot = group();
  auto inner = shape(block("spot.svg", {0, 0, 100, 100}, "#00FF00"), 100, 100);
  maskRoot->addChild(inner);
  item->setMask(maskRoot.get());
  // Closes the ring: item, its mask, the child of that mask, holder, and item again. Without a
  // stop the renderer would go round it until the stack ran out.
  inner->setMask(holder.get());
  // Drawing starts at the item itself. The shapes in the ring are opaque over the same 100..200
  // square, so each mask lets it through and the sampled point must be fully red.
  Bitmap b = renderer_->renderToBitmap(*item, 800, 600, exactFit(800, 600), kWhiteBackground);
  EXPECT_TRUE(pixel(b, 150, 150).near(kRed, 0)) << pixel(b, 150, 150);
}

}  // namespace
}  // namespace plum::test
