// Text fields and picture holders.

#include "RenderFixture.h"
#include "platform/render/TextRasteriser.h"

namespace plum::test {
namespace {

// Draws small scenes into bitmaps and judges them by their pixels: inkBox measures where text
// landed, and single pixels are read for colours and picture edges. A draw without a size gives
// one pixel per stage unit, so its ink box serves as the base for other window sizes, whose boxes
// are divided by width / 800 and height / 600. The renderer's counters, which add up over the
// draws of a test, show whether its caches were used.
class ContentTest : public RenderFixture {
 protected:
  /// The bounding box of pixels that differ from white.
  static Rect inkBox(const Bitmap& b) {
    // The box starts inside out, so the first ink pixel sets all four sides, and r stays -1 when
    // there is none.
    int l = b.width, t = b.height, r = -1, btm = -1;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        if (b.at(x, y) != 0xFFFFFFFF) {
          l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), btm = std::max(btm, y);
        }
    if (r < 0) return {};
    // Both edges are inclusive, hence the + 1: a single pixel at (5, 7) gives {5, 7, 1, 1}.
    return {double(l), double(t), double(r - l + 1), double(btm - t + 1)};
  }
};

TEST_F(ContentTest, TextIsSetInAndika) {
  // The limits in the tests below are measured on glyphs, so another font would shift them.
  EXPECT_EQ(render::resolvedTextFamily(true), "Andika");
  EXPECT_EQ(render::resolvedTextFamily(false), "Andika");
}

// width is both the wrap width and the span in which the line is aligned; minLines only sets the
// least height expected.
struct TextCase {
  const char* what;
  std::string text;
  TextStyle::Align align;
  double width;
  int minLines;
};

TEST_F(ContentTest, TextDrawsInsideItsBoxAlignedAndWrapped) {
  const TextCase cases[] = {
      {"left", "Wash", TextStyle::Align::Left, 400, 1},
      {"centre", "Wash", TextStyle::Align::Centre, 400, 1},
      {"right", "Wash", TextStyle::Align::Right, 400, 1},
      {"wrapped at the width", "Wash her hair and dry it", TextStyle::Align::Left, 150, 3},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextStyle style;
    style.size = 40;
    style.align = c.align;
    style.width = c.width;
    auto root = group();
    root->addChild(text(c.text, style, 100, 100));
    Bitmap b = draw(*root);
    keep(b, c.what[0] == 'w' ? "wrapped" : c.what);
    Rect ink = inkBox(b);
    ASSERT_FALSE(ink.empty()) << "nothing was drawn";
    // The 2 pixels of slack leave room for soft edges and for glyphs that lean slightly over their
    // origin.
    EXPECT_GE(ink.x, 100 - 2) << "ink starts left of the field";
    EXPECT_LE(ink.right(), 100 + c.width + 2) << "ink passes the wrap width";
    EXPECT_GE(ink.y, 100) << "ink starts above the field";
    // Every line but the last counts 1.2 times the size, and the last at least 20: three lines at
    // size 40 need 48 * 2 + 20 = 116, one line only 20.
    EXPECT_GE(ink.height, 40 * 1.2 * (c.minLines - 1) + 20) << "expected " << c.minLines << " lines";
    switch (c.align) {
      case TextStyle::Align::Left: EXPECT_LT(ink.x - 100, 8) << "left aligned"; break;
      // For a width of 400 the middle of the ink must lie 195 to 205 from the field's left edge.
      case TextStyle::Align::Centre: EXPECT_NEAR(ink.centre().x - 100, c.width / 2, 5) << "centred"; break;
      case TextStyle::Align::Right: EXPECT_GT(ink.right() - 100, c.width - 8) << "right aligned"; break;
    }
    // The colour is the style's dark plum where the strokes are solid.
    bool plum = false;
    // Stroke edges blend into the white ground, so one pixel close to the full colour is enough
    // and the search ends there.
    for (int y = int(ink.y); y < ink.bottom() && !plum; ++y)
      for (int x = int(ink.x); x < ink.right() && !plum; ++x)
        plum = pixel(b, x, y).near({0x3D, 0x1F, 0x47, 255}, 3);
    EXPECT_TRUE(plum) << "no pixel in the style's colour";
  }
}

TEST_F(ContentTest, TextStretchesWithTheDeviceAndIsLaidOutOncePerLook) {
  TextStyle style;
  style.size = 30;
  auto root = group();
  auto field = text("Style her hair", style, 100, 100);
  root->addChild(field);
  Rect base = inkBox(draw(*root));
  // 1600 x 600 stretches only across (2 and 1) and 1920 x 1080 unevenly (2.4 and 1.8), so a layout
  // scaled by a single factor fails.
  const std::pair<int, int> sizes[] = {{1600, 1200}, {1600, 600}, {1920, 1080}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    double sx = w / 800.0, sy = h / 600.0;
    Bitmap b = draw(*root, w, h);
    keep(b, std::to_string(w) + "x" + std::to_string(h));
    Rect ink = inkBox(b);
    // The glyphs stretch with the stage on each axis, as a drawing would.
    EXPECT_NEAR(ink.width / base.width, sx, 0.04 * sx) << "ink " << ink.width << " wide, base " << base.width;
    EXPECT_NEAR(ink.height / base.height, sy, 0.08 * sy) << "ink " << ink.height << " high, base " << base.height;
    EXPECT_NEAR(ink.x, base.x * sx, 3);
  }
  size_t made = renderer_->stats().textsRasterised;
  // The base draw at 800 x 600 and the three sizes make four.
  EXPECT_EQ(made, 4u) << "one layout per scale";
  draw(*root, 1920, 1080);
  EXPECT_EQ(renderer_->stats().textsRasterised, made) << "the next frame uses the cache";
  // The window stays the same, so the one new layout can only come from the text.
  field->setText("Go");
  draw(*root, 1920, 1080);
  EXPECT_EQ(renderer_->stats().textsRasterised, made + 1) << "new text, new layout";
}

// Where text lies on the stage must not depend on the window's shape: a grown-up's paragraph or a
// button's label stays inside its frame whether the window is 4:3, wide or tall.
TEST_F(ContentTest, TextInkLiesAtTheSameStagePlaceAtEveryWindowShape) {
  TextStyle style;
  style.size = 22;
  style.align = TextStyle::Align::Centre;
  style.width = 360;
  const Art* label = drawing(
      "label.svg", {-117, -42, 234, 84},
      "<text x=\"25\" y=\"4\" font-family=\"Andika\" font-weight=\"bold\" font-size=\"22\" "
      "text-anchor=\"middle\" fill=\"#3D1F47\">Privacy policy</text>");
  const Art* paragraph = drawing(
      "paragraph.svg", {0, 0, 500, 120},
      "<text x=\"20\" y=\"40\" font-family=\"Andika\" font-size=\"18\" fill=\"#3D1F47\">"
      "This game shows ads. Ask a grown-up before you tap one.</text>");
  struct Piece {
    const char* what;
    std::shared_ptr<Clip> clip;
  };
  const Piece pieces[] = {
      {"text field", text("Ask a grown-up before you tap an ad", style, 200, 150)},
      {"centred label in a drawing", shape(label, 400, 300)},
      {"long line in a drawing", shape(paragraph, 150, 380)},
  };
  const std::pair<int, int> shapes[] = {{1920, 1080}, {1080, 1920}, {1000, 1000}, {1600, 600}, {640, 480}};
  for (auto& piece : pieces) {
    SCOPED_TRACE(piece.what);
    auto root = group();
    root->addChild(piece.clip);
    // Base positions are stage units already, as this draw is at the stage's own size.
    Rect base = inkBox(draw(*root));
    ASSERT_FALSE(base.empty());
    for (auto [w, h] : shapes) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
      Bitmap b = draw(*root, w, h);
      // The first four letters differ between the three pieces, so their kept pictures don't
      // overwrite one another.
      keep(b, std::string(piece.what).substr(0, 4) + std::to_string(w) + "x" + std::to_string(h));
      Rect px = inkBox(b);
      double sx = w / 800.0, sy = h / 600.0;
      // The ink in stage units; a device pixel is at most 1.25 units here.
      Rect ink{px.x / sx, px.y / sy, px.width / sx, px.height / sy};
      // The tolerance is a little more than the largest pixel: at 640 x 480 one pixel covers 1 /
      // 0.8 = 1.25 units.
      EXPECT_NEAR(ink.x, base.x, 1.5) << "left edge";
      EXPECT_NEAR(ink.right(), base.right(), 1.5) << "right edge";
      EXPECT_NEAR(ink.y, base.y, 1.5) << "top edge";
      EXPECT_NEAR(ink.bottom(), base.bottom(), 1.5) << "bottom edge";
    }
  }
}

// A line that must fit its space (a banner's) whatever it says, also where the stage is stretched
// across or squeezed down as a banner strip is.
TEST_F(ContentTest, AShrinkingLineKeepsInsideItsWidthOnOneLine) {
  struct Case {
    const char* what;
    std::string text;
    double scaleX, scaleY;  // the field's parent, as a stretched banner strip
    int width, height;      // the window
  };
  const Case cases[] = {
      {"long, 4:3", "Six new colours to try, from Plum Twist Studio", 1, 1, 800, 600},
      {"long, squeezed strip", "Six new colours to try, from Plum Twist Studio", 1, 0.47, 1080, 1920},
      {"long, wide window", "More salon fun from Plum Twist Studio!", 1, 0.83, 1920, 1080},
      {"one long word", "Supercalifragilisticexpialidocious", 1, 0.8, 800, 400},
      {"short", "Look!", 1, 0.8, 1280, 800},
  };
  constexpr double kLeft = 180, kWidth = 300, kSize = 24;
  // The field in a strip 10 units down, scaled as the case says, drawn at the case's window size.
  auto drawInStrip = [this](const Case& c, const TextStyle& style) {
    auto root = group();
    // The scale sits on the parent, so the field has to fit its width under a stretch it doesn't
    // set itself.
    auto strip = group(0, 10);
    strip->scaleX = c.scaleX;
    strip->scaleY = c.scaleY;
    strip->addChild(text(c.text, style, kLeft, 0));
    root->addChild(strip);
    return draw(*root, c.width, c.height);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextStyle style;
    style.size = kSize;
    style.width = kWidth;
    style.shrink = true;
    Bitmap b = drawInStrip(c, style);
    keep(b, std::string(c.what).substr(0, 5));
    Rect px = inkBox(b);
    ASSERT_FALSE(px.empty()) << "nothing was drawn";
    // Back to the strip's units.
    double ux = c.width / 800.0 * c.scaleX, uy = c.height / 600.0 * c.scaleY;
    // The strip's 10 units of offset are taken off first, because they scale with the window but
    // not with the strip. At 1080 x 1920 with scaleY 0.47 that is 32 pixels, and the rest is
    // divided by 3.2 * 0.47 = 1.504.
    Rect ink{px.x / ux, (px.y - 10 * c.height / 600.0) / uy, px.width / ux, px.height / uy};
    EXPECT_GE(ink.x, kLeft - 1) << "ink starts left of the field";
    EXPECT_LE(ink.right(), kLeft + kWidth + 1) << "ink passes the field's width";
    // The limit is 28.8 units, less than two lines of full-size text would take.
    EXPECT_LT(ink.height, kSize * 1.2) << "one line, " << ink.height << " units high";
    EXPECT_EQ(renderer_->textLines(c.text, style), 1);
    if (c.text == "Look!") {
      // Drawn again without shrinking at the same window size, so the two boxes can be compared
      // directly in pixels.
      style.shrink = false;
      Rect natural = inkBox(drawInStrip(c, style));
      EXPECT_NEAR(px.width, natural.width, 1) << "a line that fits keeps its size";
      EXPECT_NEAR(px.height, natural.height, 1) << "a line that fits keeps its size";
    } else {
      // The ink must fill more than 255 of the 300 units, so a line shrunk far too small fails as
      // well.
      EXPECT_GT(ink.width, kWidth * 0.85) << "shrunk no further than it needs";
    }
  }
}

TEST_F(ContentTest, EmptyAndInvalidTextDrawSafely) {
  TextStyle odd;
  // A negative size and a zero width both reach the renderer as they are.
  odd.size = -5;
  odd.width = 0;
  auto root = group();
  root->addChild(text("", TextStyle{}, 10, 10));
  root->addChild(text("   ", TextStyle{}, 10, 10));
  // The bytes FF and FE can't occur in UTF-8, so this text has to be repaired before it can be
  // drawn.
  root->addChild(text("bad \xFF\xFE bytes", TextStyle{}, 10, 200));
  root->addChild(text("tiny", odd, 10, 400));
  Bitmap b = draw(*root);
  EXPECT_FALSE(inkBox(b).empty()) << "the repaired text still shows";
}

TEST_F(ContentTest, APictureHoldersPixelsAppearAtItsOriginOneUnitPerPixel) {
  // Pixels are opaque ARGB, here green. The red rows at the top would show up at the bottom if the
  // picture were drawn upside down.
  auto picture = std::make_shared<Bitmap>(40, 20, 0xFF00FF00);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 40; ++x) picture->at(x, y) = 0xFFFF0000;  // red top rows
  auto root = group();
  auto holder = group(100, 50);
  holder->setBitmap(picture);
  root->addChild(holder);
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1600, 1200}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    Bitmap b = draw(*root, w, h);
    // k is 1 or 2, so the same stage points are read at both sizes.
    int k = w / 800;
    // Stage y 60 is the picture's row 10, below the four red rows; y 51 is row 1, inside them.
    EXPECT_TRUE(pixel(b, (100 + 20) * k, (50 + 10) * k).near(kGreen, 0)) << pixel(b, 120 * k, 60 * k);
    EXPECT_TRUE(pixel(b, 120 * k, 51 * k).near(kRed, 0)) << "top rows: " << pixel(b, 120 * k, 51 * k);
    EXPECT_TRUE(pixel(b, 120 * k, 49 * k).near(kWhite, 0)) << "above it: " << pixel(b, 120 * k, 49 * k);
    // The picture ends at x 140 and y 70, so 141 and 71 lie just outside; a picture drawn even
    // slightly too large would colour them.
    EXPECT_TRUE(pixel(b, (100 + 41) * k, 60 * k).near(kWhite, 0)) << "right of it: " << pixel(b, 141 * k, 60 * k);
    EXPECT_TRUE(pixel(b, 120 * k, (50 + 21) * k).near(kWhite, 0)) << "below it: " << pixel(b, 120 * k, 71 * k);
  }
  // Both draws share one surface, so a change of window size doesn't wrap the picture again.
  EXPECT_EQ(renderer_->stats().picturesWrapped, 1u) << "one cairo surface per picture";
}

TEST_F(ContentTest, PicturesNobodyShowsLeaveTheCacheAndMalformedOnesDrawNothing) {
  auto root = group();
  auto holder = group();
  root->addChild(holder);
  holder->setBitmap(std::make_shared<Bitmap>(30, 30, 0xFF0000FF));
  draw(*root);
  // The count is read again only after another draw, the first one that no longer shows the
  // picture.
  size_t with = renderer_->cachedRasters();
  holder->setBitmap(nullptr);
  draw(*root);
  EXPECT_EQ(renderer_->cachedRasters(), with - 1);

  auto broken = std::make_shared<Bitmap>(30, 30, 0xFF0000FF);
  // Only 10 of the 900 pixels remain, so drawing by width and height would read past the end of
  // the vector.
  broken->pixels.resize(10);  // fewer pixels than its size says
  holder->setBitmap(broken);
  EXPECT_TRUE(pixel(draw(*root), 5, 5).near(kWhite, 0));
  holder->setBitmap(std::make_shared<Bitmap>(0, 0));
  EXPECT_TRUE(pixel(draw(*root), 5, 5).near(kWhite, 0));
}

}  // namespace
}  // namespace plum::test
