// A large drawing with clear space in it is kept without its clear tiles, and every way a frame
// paints it (at whole pixels, mirrored, translucent, at a scale, through a colour filter) gives
// the very pixels of the whole raster. A large drawing made ahead waits packed and opens to the
// same pixels when first drawn.

#include <cstring>
#include <string>

#include "RenderFixture.h"
#include "platform/core/ScreenDrawings.h"

namespace plum::test {
namespace {

class RasterPiecesTest : public RenderFixture {};

TEST_F(RasterPiecesTest, EveryPaintOfARasterInPiecesShowsThePixelsOfTheWhole) {
  // Two blobs at opposite corners and a thin stroke between them: most tiles are clear, some are
  // cut by an antialiased edge, and a row of tiles holds two runs.
  const Art* art = drawing("sparse.svg", {0, 0, 400, 300},
                           "<circle cx=\"40\" cy=\"40\" r=\"30\" fill=\"#c03070\"/>"
                           "<circle cx=\"360\" cy=\"260\" r=\"35\" fill=\"#3070c0\" fill-opacity=\"0.6\"/>"
                           "<circle cx=\"360\" cy=\"40\" r=\"12\" fill=\"#30c070\"/>"
                           "<path d=\"M60,60 L340,240\" fill=\"none\" stroke=\"#202020\" stroke-width=\"1.3\"/>");
  struct Case {
    const char* what;
    double x, y, scaleX, scaleY, alpha;
    bool filtered;
  };
  const Case cases[] = {
      {"at whole pixels", 100, 80, 1, 1, 1, false},
      {"mirrored", 500, 80, -1, 1, 1, false},
      {"upside down", 100, 380, 1, -1, 1, false},
      {"translucent", 100, 80, 1, 1, 0.45, false},
      {"at a fractional place", 100.37, 80.61, 1, 1, 1, false},
      {"scaled down", 90, 70, 0.93, 0.91, 1, false},
      {"scaled up and mirrored", 600, 50, -1.17, 1.05, 0.8, false},
      {"through a colour filter", 100, 80, 1, 1, 1, true},
  };
  Renderer whole(artDir_);
  whole.setKeepCompact(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = group();
    auto s = shape(art, c.x, c.y);
    s->scaleX = c.scaleX;
    s->scaleY = c.scaleY;
    s->alpha = c.alpha;
    if (c.filtered) s->filters.push_back({0.2f, 0.7f, 0.1f, 0, 0, 0.3f, 0.5f, 0.2f, 0, 0, 0.1f, 0.2f, 0.7f, 0, 0.1f, 0, 0, 0, 1, 0});
    root->addChild(s);
    // 1600 x 1200 pixels: the drawing's raster is 800 x 600, over a large raster's threshold.
    renderer_->clearCache();
    whole.clearCache();
    const Bitmap a = renderer_->renderToBitmap(*root, 1600, 1200, exactFit(1600, 1200), kWhiteBackground);
    const Bitmap b = whole.renderToBitmap(*root, 1600, 1200, exactFit(1600, 1200), kWhiteBackground);
    keep(a, "pieces");
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
    EXPECT_EQ(differing, 0u);
    // Kept in pieces, it holds well under the whole raster's bytes.
    EXPECT_LT(renderer_->cachedBytes() * 2, whole.cachedBytes());
    EXPECT_GT(renderer_->cachedBytes(), 0u);
  }
}

TEST_F(RasterPiecesTest, SmallOrFullRastersStayWhole) {
  const Art* small = drawing("small.svg", {0, 0, 60, 40}, "<circle cx=\"10\" cy=\"10\" r=\"5\" fill=\"#f00\"/>");
  const Art* full = block("full.svg", {0, 0, 400, 300}, "#336699");
  Renderer whole(artDir_);
  whole.setKeepCompact(false);
  for (const Art* art : {small, full}) {
    SCOPED_TRACE(art->src);
    auto root = group();
    root->addChild(shape(art, 10, 10));
    renderer_->clearCache();
    whole.clearCache();
    renderer_->renderToBitmap(*root, 1600, 1200, exactFit(1600, 1200), kWhiteBackground);
    whole.renderToBitmap(*root, 1600, 1200, exactFit(1600, 1200), kWhiteBackground);
    EXPECT_EQ(renderer_->cachedBytes(), whole.cachedBytes());
  }
}

TEST_F(RasterPiecesTest, ADrawingMadeAheadWaitsPackedAndOpensToTheSamePixels) {
  // A backdrop: a gradient down the stage, bands and dots over it.
  const Art* backdrop = drawing("backdrop.svg", {0, 0, 800, 600},
                                "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                                "<stop offset=\"0\" stop-color=\"#EBD3F5\"/><stop offset=\"1\" stop-color=\"#FFF3FA\"/>"
                                "</linearGradient></defs><rect width=\"800\" height=\"600\" fill=\"url(#g)\"/>"
                                "<rect x=\"60\" width=\"30\" height=\"430\" fill=\"#fff\" fill-opacity=\"0.25\"/>"
                                "<circle cx=\"400\" cy=\"300\" r=\"120\" fill=\"#FFD166\" stroke=\"#3D1F47\" stroke-width=\"3\"/>");
  // A figure's part: flat colours with soft edges over clear space.
  const Art* part = drawing("part.svg", {0, 0, 400, 300},
                            "<ellipse cx=\"200\" cy=\"150\" rx=\"150\" ry=\"120\" fill=\"#F2C9A0\" stroke=\"#3D1F47\" stroke-width=\"4\"/>"
                            "<circle cx=\"150\" cy=\"130\" r=\"20\" fill=\"#3D1F47\" fill-opacity=\"0.7\"/>");
  for (const Art* art : {backdrop, part}) {
    SCOPED_TRACE(art->src);
    auto root = group();
    root->addChild(shape(art));
    auto list = std::make_shared<ScreenDrawings>();
    list->items.push_back({art, {}, {}, Transform{}});
    Renderer packed(artDir_), whole(artDir_);
    whole.setKeepCompact(false);
    for (Renderer* r : {&packed, &whole}) {
      r->setPrepareWhileRendering(false);
      r->prepareLater(list, Transform{}, 1600, 1200);
      while (r->prepareNext()) {
      }
    }
    ASSERT_GT(whole.cachedBytes(), size_t(1) << 20);
    EXPECT_LT(packed.cachedBytes() * 10, whole.cachedBytes()) << "made ahead, it waits packed";

    const size_t made = packed.stats().drawingsRasterised;
    const Bitmap a = packed.renderToBitmap(*root, 1600, 1200, exactFit(1600, 1200), kBlackBackground);
    const Bitmap b = whole.renderToBitmap(*root, 1600, 1200, exactFit(1600, 1200), kBlackBackground);
    EXPECT_EQ(packed.stats().drawingsRasterised, made) << "opened, not made again";
    EXPECT_GT(packed.cachedBytes() * 10, whole.cachedBytes()) << "drawn, it is open";
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace
}  // namespace plum::test
