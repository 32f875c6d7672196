// A large drawing is kept packed when its rows are long runs of one colour, else without its
// clear tiles when it has many, and every way a frame paints it (at whole pixels, mirrored,
// translucent, at a scale, through a colour filter) gives the very pixels of the whole raster.
// Packed, it is painted from its runs at whole pixels and opened when painted at a scale.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "RenderFixture.h"
#include "platform/core/ScreenDrawings.h"

namespace plum::test {
namespace {

class RasterPiecesTest : public RenderFixture {};

// A gradient that changes colour at every pixel along x, whatever the scale it is drawn at.
const std::string kFineGradient =
    "<defs><linearGradient id=\"fine\" x1=\"0\" x2=\"0.02\" spreadMethod=\"reflect\">"
    "<stop offset=\"0\" stop-color=\"#000000\"/><stop offset=\"1\" stop-color=\"#ffffff\"/>"
    "</linearGradient></defs>";

TEST_F(RasterPiecesTest, EveryPaintOfACompactRasterShowsThePixelsOfTheWhole) {
  // Two blobs at opposite corners and a thin stroke between them: most tiles are clear, some are
  // cut by an antialiased edge, and a row of tiles holds two runs. In flat colours the raster is
  // kept packed; shaded with a gradient (no two pixels alike along a row), in pieces.
  const std::string shapes =
      "<circle cx=\"40\" cy=\"40\" r=\"30\" fill=\"FILL\"/>"
      "<circle cx=\"360\" cy=\"260\" r=\"35\" fill=\"#3070c0\" fill-opacity=\"0.6\"/>"
      "<circle cx=\"360\" cy=\"40\" r=\"12\" fill=\"FILL\"/>"
      "<path d=\"M60,60 L340,240\" fill=\"none\" stroke=\"#202020\" stroke-width=\"1.3\"/>";
  auto withFill = [&](const std::string& fill) {
    std::string svg = shapes;
    for (size_t at; (at = svg.find("FILL")) != std::string::npos;) svg.replace(at, 4, fill);
    return svg;
  };
  const Art* flat = drawing("sparse.svg", {0, 0, 400, 300}, withFill("#c03070"));
  // A fine reflected gradient (no two pixels alike along a row) over the left part: too many runs
  // to pack, and clear tiles enough on the right to leave out.
  const Art* shaded = drawing("shaded.svg", {0, 0, 400, 300}, kFineGradient +
                              "<rect width=\"220\" height=\"300\" fill=\"url(#fine)\"/>" + withFill("#c03070"));
  struct Case {
    const char* what;
    double x, y, scaleX, scaleY, alpha;
    bool filtered;
    double brightness = 0;  // above 0, drawn through a group of its own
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
      {"in a brightened group", 130, 95, 1, 1, 1, false, 0.3},
  };
  Renderer whole(artDir_);
  whole.setKeepCompact(false);
  // Each with the share of the whole raster's bytes it may hold at most at whole pixels.
  const std::pair<const Art*, double> arts[] = {{flat, 0.1}, {shaded, 0.75}};
  for (const auto& [art, share] : arts)
    for (const Case& c : cases) {
      SCOPED_TRACE(art->src + ", " + c.what);
      auto root = group();
      auto s = shape(art, c.x, c.y);
      s->scaleX = c.scaleX;
      s->scaleY = c.scaleY;
      s->alpha = c.alpha;
      s->brightness = c.brightness;
      if (c.filtered) s->filters.push_back({0.2f, 0.7f, 0.1f, 0, 0, 0.3f, 0.5f, 0.2f, 0, 0, 0.1f, 0.2f, 0.7f, 0, 0.1f, 0, 0, 0, 1, 0});
      root->addChild(s);
      // 1600 x 1200 pixels: the drawing's raster is 800 x 600, over a large raster's threshold.
      renderer_->clearCache();
      whole.clearCache();
      const Bitmap a = renderer_->renderToBitmap(*root, 1600, 1200, exactFit(1600, 1200), kWhiteBackground);
      const Bitmap b = whole.renderToBitmap(*root, 1600, 1200, exactFit(1600, 1200), kWhiteBackground);
      keep(a, "compact");
      ASSERT_EQ(a.pixels.size(), b.pixels.size());
      size_t differing = 0;
      for (size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
      EXPECT_EQ(differing, 0u);
      // Packed or in pieces, it holds well under the whole raster's bytes; painted at a scale, a
      // packed one is opened into pieces.
      const bool scaled = std::fabs(c.scaleX) != 1 || std::fabs(c.scaleY) != 1;
      EXPECT_LT(double(renderer_->cachedBytes()), (scaled ? std::max(share, 0.5) : share) * double(whole.cachedBytes()));
      EXPECT_GT(renderer_->cachedBytes(), 0u);
    }
}

TEST_F(RasterPiecesTest, SmallRastersAndFullShadedOnesStayWhole) {
  const Art* small = drawing("small.svg", {0, 0, 60, 40}, "<circle cx=\"10\" cy=\"10\" r=\"5\" fill=\"#f00\"/>");
  // Shaded across its whole box: no clear tile, and too many runs to pack.
  const Art* full = drawing("full.svg", {0, 0, 400, 300},
                            kFineGradient + "<rect width=\"400\" height=\"300\" fill=\"url(#fine)\"/>");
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

TEST_F(RasterPiecesTest, AFlatDrawingStaysPackedAtWholePixelsAndOpensWhenPaintedAtAScale) {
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
    auto sameAsWhole = [&] {
      const Bitmap a = packed.renderToBitmap(*root, 1600, 1200, exactFit(1600, 1200), kBlackBackground);
      const Bitmap b = whole.renderToBitmap(*root, 1600, 1200, exactFit(1600, 1200), kBlackBackground);
      if (a.pixels.size() != b.pixels.size()) return false;
      for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i]) return false;
      return true;
    };
    EXPECT_TRUE(sameAsWhole()) << "at whole pixels";
    EXPECT_LT(packed.cachedBytes() * 10, whole.cachedBytes()) << "drawn at whole pixels, it stays packed";
    // A quantised scale the raster already has: painted from the same raster, filtered.
    root->children().front()->scaleX = 0.98;
    EXPECT_TRUE(sameAsWhole()) << "at a scale";
    EXPECT_GT(packed.cachedBytes() * 10, whole.cachedBytes()) << "painted at a scale, it is open";
    EXPECT_EQ(packed.stats().drawingsRasterised, made) << "opened, not made again";
  }
}

}  // namespace
}  // namespace plum::test
