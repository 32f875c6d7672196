// Drawings on the stage: where they land at any device size, how crisp they are, alpha and
// visibility, brightness, and what happens to drawings that cannot be read.

#include <vector>

#include "RenderFixture.h"

namespace plum::test {
namespace {

// Builds small clip trees from generated SVG blocks, draws them into bitmaps, and checks both the
// sampled pixels and the renderer's counters. The pixels show where a drawing lands and in what
// colour; the counters show whether it was rasterised anew, taken from the cache or skipped.
// Counters run on from frame to frame, so a test compares totals or takes a snapshot first and
// looks at the difference. The later tests queue hidden clips or a list of drawings, let the
// renderer prepare them slice by slice, and then show them to prove that the first showing makes
// no new raster.
class DrawingTest : public RenderFixture {};

// The cases vary the device size and the viewBox origin but keep the same box on the stage. The
// centred viewBox starts at (-50, -25), so its clip stands at (250, 125) to put the box's left top
// corner at (200, 100) like the others.
struct PlacementCase {
  const char* what;
  Rect viewBox;
  double x, y;         // the drawing clip's position on the stage
  int width, height;   // device pixels
};

TEST_F(DrawingTest, ADrawingLandsWhereItsBoundsSayAtAnyDeviceSize) {
  const PlacementCase cases[] = {
      {"stage size", {0, 0, 100, 50}, 200, 100, 800, 600},
      {"stretched wider than tall", {0, 0, 100, 50}, 200, 100, 1600, 900},
      {"smaller than the stage", {0, 0, 100, 50}, 200, 100, 400, 300},
      {"viewBox centred on the origin", {-50, -25, 100, 50}, 250, 125, 1600, 900},
  };
  // Numbers the SVG names, so each case has a drawing of its own and no raster can be carried over
  // from a case with another size or viewBox.
  int n = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = group();
    root->addChild(shape(block("b" + std::to_string(n++) + ".svg", c.viewBox, "#FF0000"), c.x, c.y));
    Bitmap b = draw(*root, c.width, c.height);
    keep(b, std::to_string(n));
    // The red box covers stage (200..300, 100..150) in every case.
    double sx = c.width / 800.0, sy = c.height / 600.0;
    // Turns a stage point into the device pixel that holds it, with each axis scaled by itself. At
    // 1600 x 900 the scales are 2 and 1.5, so stage (299, 149) becomes pixel (598, 223), just
    // inside a box that ends at column 600 and row 225.
    auto at = [&](double stageX, double stageY) {
      return pixel(b, int(std::floor(stageX * sx)), int(std::floor(stageY * sy)));
    };
    // The samples sit one unit inside the corners and two or three units outside the sides. Even
    // at 400 x 300, where two units are a single pixel, they stay off the border: stage x 198 is
    // column 99 and the box starts at column 100.
    const std::pair<Point, Rgba> samples[] = {
        {{201, 101}, kRed},   {{299, 101}, kRed},   {{201, 149}, kRed},   {{299, 149}, kRed},
        {{250, 125}, kRed},   {{198, 125}, kWhite}, {{302, 125}, kWhite}, {{250, 97}, kWhite},
        {{250, 153}, kWhite}, {{10, 10}, kWhite},
    };
    for (auto& [p, want] : samples) {
      Rgba got = at(p.x, p.y);
      EXPECT_TRUE(got.near(want, 2)) << "stage (" << p.x << ", " << p.y << "): expected " << want
                                     << ", got " << got;
    }
  }
}

// The edge column follows from the clip's place at stage x 100 and the colour change 50 units into
// the drawing. With a clip scale of 1.5 on a doubled stage that is (100 + 50 * 1.5) * 2 = 350; at
// 2000 pixels wide it is 150 * 2.5 = 375.
struct CrispCase {
  const char* what;
  int width, height;  // device pixels
  double scale;       // the drawing clip's own scale
  int edgeX;          // device column where blue starts
};

TEST_F(DrawingTest, DrawingsAreRasterisedAtTheDeviceScaleSoEdgesStaySharp) {
  // Left half red, right half blue; the edge between them falls on a whole device pixel in each
  // case, so a raster made at the device scale shows no blended column there. A raster made at
  // one pixel per unit and stretched would blur the edge over several columns.
  const Art* halves = drawing("halves.svg", {0, 0, 100, 100},
                              "<rect width=\"50\" height=\"100\" fill=\"#FF0000\"/>"
                              "<rect x=\"50\" width=\"50\" height=\"100\" fill=\"#0000FF\"/>");
  const CrispCase cases[] = {
      {"twice the stage", 1600, 1200, 1, 300},
      {"two and a half times, stretched", 2000, 1200, 1, 375},
      {"clip scaled 1.5 on a doubled stage", 1600, 1200, 1.5, 350},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = group();
    auto s = shape(halves, 100, 100);
    s->scaleX = s->scaleY = c.scale;
    root->addChild(s);
    Bitmap b = draw(*root, c.width, c.height);
    keep(b, std::to_string(&c - cases));
    // Stage row 150 lies inside the drawing in every case, as it starts at 100 and is at least 100
    // units tall.
    int row = int(std::lround(150 * c.height / 600.0));
    // Two columns on each side of the edge must match with no tolerance, so even slight blending
    // at the edge fails the test.
    for (int x : {c.edgeX - 2, c.edgeX - 1})
      EXPECT_TRUE(pixel(b, x, row).near(kRed, 0)) << "column " << x << ": expected " << kRed
                                                  << ", got " << pixel(b, x, row);
    for (int x : {c.edgeX, c.edgeX + 1})
      EXPECT_TRUE(pixel(b, x, row).near(kBlue, 0)) << "column " << x << ": expected " << kBlue
                                                   << ", got " << pixel(b, x, row);
  }
  // The counters cover all three cases together, so one drawing composited off the fast path is
  // enough to break the equality.
  EXPECT_EQ(renderer_->stats().composited, renderer_->stats().fastPath)
      << "every one of these drawings sits at its raster's own scale";
}

// Rasters are made at scale steps of an eighth and the 21 frames share them, so an animation does
// not rasterise on every frame. Because a shared raster is resized when drawn, each frame also
// checks that the drawing's right edge is where its exact scale puts it.
TEST_F(DrawingTest, AnAnimatedScaleReusesAFewRastersAndDrawsEveryStepInPlace) {
  auto root = group();
  auto s = shape(block("grow.svg", {0, 0, 100, 100}, "#FF0000"), 100, 100);
  root->addChild(s);
  for (int step = 0; step <= 20; ++step) {
    s->scaleX = s->scaleY = 1 + step * 0.01;  // 1.00 .. 1.20
    Bitmap b = draw(*root);
    // The cast drops the fraction, and the edge column itself may be blended, so the checks keep
    // clear of it. At scale 1.20 the edge is 220, and columns 218 and 221 are sampled.
    int edge = 100 + int(100 * s->scaleX);  // first column past the drawing
    EXPECT_TRUE(pixel(b, edge - 2, 150).near(kRed, 2))
        << "scale " << s->scaleX << ": expected red inside, got " << pixel(b, edge - 2, 150);
    EXPECT_TRUE(pixel(b, edge + 1, 150).near(kWhite, 2))
        << "scale " << s->scaleX << ": expected white outside, got " << pixel(b, edge + 1, 150);
  }
  EXPECT_EQ(renderer_->stats().drawingsRasterised, 3u) << "rasters at the steps 1, 1.125 and 1.25 only";
}

// The expected colours are red laid over the white background. Half of half gives an alpha of
// 0.25, which leaves green and blue at 255 * 0.75, about 191. Values outside 0 to 1 are clamped,
// so a child alpha of 3 draws as opaque and -1 draws nothing.
struct AlphaCase {
  const char* what;
  double parentAlpha, childAlpha;
  bool parentVisible, childVisible;
  Rgba expected;
};

TEST_F(DrawingTest, AlphaMultipliesDownTheTreeAndHiddenClipsDrawNothing) {
  const Art* red = block("red.svg", {0, 0, 100, 100}, "#FF0000");
  const AlphaCase cases[] = {
      {"opaque", 1, 1, true, true, kRed},
      {"half", 1, 0.5, true, true, {255, 128, 128, 255}},
      {"half of half", 0.5, 0.5, true, true, {255, 191, 191, 255}},
      {"alpha above 1 is 1", 1, 3, true, true, kRed},
      {"alpha 0", 1, 0, true, true, kWhite},
      {"negative alpha", 1, -1, true, true, kWhite},
      {"hidden", 1, 1, true, false, kWhite},
      {"hidden parent", 1, 1, false, true, kWhite},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = group();
    auto parent = group(50, 50);
    auto child = shape(red, 10, 10);
    parent->alpha = c.parentAlpha;
    parent->visible = c.parentVisible;
    child->alpha = c.childAlpha;
    child->visible = c.childVisible;
    parent->addChild(child);
    root->addChild(parent);
    // The red block covers stage 60 to 160 on both axes, the parent's 50 plus the child's 10, so
    // this point is well inside it.
    Rgba got = pixel(draw(*root), 100, 100);
    EXPECT_TRUE(got.near(c.expected, 2)) << "expected " << c.expected << ", got " << got;
  }
}

// Brightness is set on the group and must reach the drawing inside it. Each channel moves toward
// 255 by that fraction: at 0.5 green goes from 0 to 128 while red stays 255, and 4 gives the same
// white as 1.
TEST_F(DrawingTest, BrightnessMixesTowardWhiteAndKeepsAlpha) {
  const Art* red = block("red.svg", {0, 0, 100, 100}, "#FF0000");
  const std::pair<double, Rgba> cases[] = {
      {0, kRed}, {0.5, {255, 128, 128, 255}}, {1, kWhite}, {4, kWhite}};
  for (auto& [brightness, want] : cases) {
    SCOPED_TRACE("brightness " + std::to_string(brightness));
    auto root = group();
    auto lit = group(100, 100);
    lit->addChild(shape(red));
    lit->brightness = brightness;
    root->addChild(lit);
    // The background is black because white spilling outside the drawing would not show on the
    // default white one.
    Bitmap b = draw(*root, 800, 600, kBlackBackground);
    keep(b, std::to_string(int(brightness * 10)));
    EXPECT_TRUE(pixel(b, 150, 150).near(want, 2)) << "expected " << want << ", got " << pixel(b, 150, 150);
    EXPECT_TRUE(pixel(b, 90, 150).near(kBlack, 0))
        << "outside the drawing brightness adds nothing; got " << pixel(b, 90, 150);
  }
}

// The two failures differ: the first name is only registered in the library, while the second
// drawing has a tag that never closes. Neither may keep the drawing beside it from being painted.
TEST_F(DrawingTest, ADrawingThatCannotBeReadDrawsNothingAndIsReportedOnce) {
  const Art* missing = library_.addArt("nowhere.svg", {0, 0, 100, 100});
  const Art* broken = drawing("broken.svg", {0, 0, 100, 100}, "<rect width=\"100\"");
  const Art* fine = block("fine.svg", {0, 0, 100, 100}, "#FF0000");
  auto root = group();
  root->addChild(shape(missing, 0, 0));
  root->addChild(shape(broken, 200, 0));
  root->addChild(shape(fine, 400, 0));
  Bitmap b = draw(*root);
  // The second frame asks for the same drawings at twice the scale. A failure must be remembered
  // for the drawing and not for one raster size, or the list of problems would grow to four.
  draw(*root, 1600, 1200);
  EXPECT_TRUE(pixel(b, 50, 50).near(kWhite, 0)) << pixel(b, 50, 50);
  EXPECT_TRUE(pixel(b, 250, 50).near(kWhite, 0)) << pixel(b, 250, 50);
  EXPECT_TRUE(pixel(b, 450, 50).near(kRed, 0)) << "the good drawing still draws: " << pixel(b, 450, 50);
  ASSERT_EQ(renderer_->problems().size(), 2u);
  // Finding the name at position 0 means that the message starts with it; the rest of the wording
  // is left open. The order is the order in which the clips were added.
  EXPECT_EQ(renderer_->problems()[0].rfind("nowhere.svg: ", 0), 0u) << renderer_->problems()[0];
  EXPECT_EQ(renderer_->problems()[1].rfind("broken.svg: ", 0), 0u) << renderer_->problems()[1];
}

// The first block starts at stage x 900, past the 800 units of the stage, so only the second may
// count in either total.
TEST_F(DrawingTest, DrawingsOffTheTargetAreNeitherRasterisedNorPainted) {
  auto root = group();
  root->addChild(shape(block("away.svg", {0, 0, 100, 100}, "#FF0000"), 900, 100));
  root->addChild(shape(block("here.svg", {0, 0, 100, 100}, "#FF0000"), 100, 100));
  draw(*root);
  EXPECT_EQ(renderer_->stats().drawingsRasterised, 1u);
  EXPECT_EQ(renderer_->stats().composited, 1u);
}

TEST_F(DrawingTest, TheNextFrameCompositesFromTheCacheWithoutRasterising) {
  auto root = group();
  for (int i = 0; i < 5; ++i)
    root->addChild(shape(block("d" + std::to_string(i) + ".svg", {0, 0, 60, 60}, "#7B3F8C"), 100.0 * i, 0));
  draw(*root);
  // This is a copy, taken because the counters keep growing; the second frame is judged by the
  // difference.
  RenderStats first = renderer_->stats();
  draw(*root);
  EXPECT_EQ(renderer_->stats().drawingsRasterised, first.drawingsRasterised);
  EXPECT_EQ(renderer_->stats().cacheHits - first.cacheHits, 5u);
}

TEST_F(DrawingTest, ASmallCacheDropsOldRastersAndStillDrawsEverything) {
  // Replaces the fixture's renderer with one whose budget is 120000 bytes, exactly three 100 x 100
  // rasters at four bytes a pixel. The six drawings need twice that, so they cannot all stay
  // cached.
  renderer_ = std::make_unique<Renderer>(artDir_, 3 * 100 * 100 * 4);
  auto root = group();
  for (int i = 0; i < 6; ++i)
    root->addChild(shape(block("d" + std::to_string(i) + ".svg", {0, 0, 100, 100}, "#FF0000"), 120.0 * i, 0));
  // The second frame matters most: drawings whose rasters were dropped have to be made again and
  // still come out right, with the cache within its budget after each frame.
  for (int frame = 0; frame < 2; ++frame) {
    Bitmap b = draw(*root);
    for (int i = 0; i < 6; ++i)
      EXPECT_TRUE(pixel(b, 120 * i + 50, 50).near(kRed, 0)) << "drawing " << i << ": " << pixel(b, 120 * i + 50, 50);
    EXPECT_LE(renderer_->cachedBytes(), size_t(3 * 100 * 100 * 4));
  }
}

TEST_F(DrawingTest, ADrawingWithNoVisiblePixelKeepsNoPixelsAndIsNeverPainted) {
  auto root = group();
  root->addChild(shape(block("under.svg", {0, 0, 200, 200}, "#FF0000")));
  root->addChild(shape(block("zone.svg", {0, 0, 400, 300}, "rgba(0,0,255,0)")));  // a hit zone
  Bitmap b = draw(*root);
  EXPECT_TRUE(pixel(b, 50, 50).near(kRed, 0)) << pixel(b, 50, 50);
  // The zone counts as rasterised once, since that is how the renderer finds it empty. It must
  // then remember the result without pixels; a 400 x 300 raster would have taken 480000 bytes.
  EXPECT_EQ(renderer_->stats().drawingsRasterised, 2u);
  EXPECT_EQ(renderer_->stats().composited, 1u) << "only the red block is painted";
  EXPECT_EQ(renderer_->cachedBytes(), size_t(200 * 200 * 4)) << "the zone keeps no pixels";
  draw(*root);
  EXPECT_EQ(renderer_->stats().drawingsRasterised, 2u) << "and it is not rasterised again";
}

TEST_F(DrawingTest, AQueuedClipIsPreparedOneNewRasterASlice) {
  auto root = group();
  auto dialog = group();
  // The dialog stays hidden while it is prepared, as preparing looks past the queued clip's own
  // visibility.
  dialog->visible = false;
  for (int i = 0; i < 3; ++i)
    dialog->addChild(shape(block("part" + std::to_string(i) + ".svg", {0, 0, 100, 100}, "#0000FF"), 120.0 * i, 0));
  TextStyle style;
  dialog->addChild(text("Ask a grown-up", style, 0, 200));
  root->addChild(dialog);
  renderer_->prepareLater(dialog, 800, 600);
  // Three drawings and one text make four rasters. Both counters are added up because a slice may
  // make either kind, and the running total must equal the slice number.
  for (size_t slice = 1; slice <= 4; ++slice) {
    EXPECT_TRUE(renderer_->prepareNext()) << "slice " << slice;
    const RenderStats& s = renderer_->stats();
    EXPECT_EQ(s.drawingsRasterised + s.textsRasterised, slice) << "one new raster in slice " << slice;
  }
  EXPECT_EQ(renderer_->preparesQueued(), 0u) << "done once the last raster is made";
  EXPECT_FALSE(renderer_->prepareNext());
  dialog->visible = true;
  // Drawn at 800 x 600, the size given when the clip was queued, so the prepared rasters are at
  // the right scale.
  draw(*root);
  EXPECT_EQ(renderer_->stats().drawingsRasterised + renderer_->stats().textsRasterised, 4u)
      << "its first showing makes nothing";
}

// A screen's list of drawings (as the library walk gives it), prepared for a 1920 x 1080 target
// under a root that is scaled and moved: the drawings and the text its first showing draws.
TEST_F(DrawingTest, AQueuedListIsPreparedOneNewRasterASliceAtTheScalesItsShowingUses) {
  const Art* back = block("back.svg", {0, 0, 800, 600}, "#FFFFFF");
  const Art* small = block("small.svg", {0, 0, 100, 100}, "#0000FF");
  const Art* grown = block("grown.svg", {0, 0, 60, 60}, "#FF0000");
  const Art* away = block("away.svg", {0, 0, 50, 50}, "#00FF00");
  TextStyle style;
  auto screen = group(40, 30);
  screen->scaleX = screen->scaleY = 0.9;
  screen->addChild(shape(back));
  screen->addChild(shape(small, 100, 100));
  auto big = shape(grown, 300, 200);
  // The two axes are scaled differently, so the raster has to be prepared for each axis by itself
  // to serve the first showing.
  big->scaleX = 1.7;
  big->scaleY = 0.6;
  screen->addChild(big);
  screen->addChild(shape(away, 2000, 0));  // off the stage: neither drawn nor prepared
  screen->addChild(text("Wash her hair", style, 50, 500));
  // The queue gets this list and the root's transform in place of clips. The drawing off the stage
  // is put in the list too, so leaving it out is up to the renderer.
  auto list = std::make_shared<ScreenDrawings>();
  for (auto& c : screen->children())
    list->items.push_back({c->art(), c->text(), c->textStyle(), c->localTransform()});

  // Shown as the window shows a root: fitted to the screen, the root's own placement divided out.
  const StageFit fit = fitStage(1920, 1080, screen->localTransform());
  // Makes the small drawing's raster beforehand. The queue must then pass over it without spending
  // a slice, which is why the count below starts at one.
  renderer_->prepare(*screen->children()[1], fit.stageToDevice, 1920, 1080);  // already cached
  ASSERT_EQ(renderer_->stats().drawingsRasterised, 1u);
  renderer_->prepareLater(list, screen->localTransform(), 1920, 1080);
  size_t made = 1, slices = 0;
  while (renderer_->prepareNext()) {
    const RenderStats& s = renderer_->stats();
    EXPECT_LE(s.drawingsRasterised + s.textsRasterised, made + 1) << "slice " << slices;
    made = s.drawingsRasterised + s.textsRasterised;
    // Stops the loop with a failure if preparing never reports that it is done.
    ASSERT_LT(++slices, 10u);
  }
  EXPECT_EQ(slices, 4u) << "the backdrop, the backdrop over the margins, the scaled drawing and the text, a slice each";
  EXPECT_EQ(renderer_->preparesQueued(), 0u);

  const RenderStats prepared = renderer_->stats();
  renderer_->renderToBitmap(Renderer::screenLayers(*screen, nullptr, fit), 1920, 1080, kWhiteBackground);
  EXPECT_EQ(renderer_->stats().drawingsRasterised, prepared.drawingsRasterised) << "its first showing makes nothing";
  EXPECT_EQ(renderer_->stats().textsRasterised, prepared.textsRasterised);
  // The root moved down 30 units stands for a banner's strip: margins above, left and right.
  // (Each margin then stretches the backdrop it found over its own pixels: no drawing is made.)
  EXPECT_GE(renderer_->stats().cacheHits - prepared.cacheHits, 7u) << "four on the stage, the backdrop in three margins";
}

// An overlay that will show later: a hidden group holding a drawing, a masked drawing with its
// mask, and a hidden drawing of its own that showing the overlay would not draw either.
TEST_F(DrawingTest, PreparingAHiddenClipMakesEveryRasterShowingItDrawsAndPaintsNothing) {
  auto root = group();
  root->addChild(shape(block("backdrop.svg", {0, 0, 800, 600}, "#FFFFFF")));
  auto overlay = group(100, 100);
  // Only the queued or prepared clip's own hidden state is ignored. A hidden child keeps its
  // meaning, so the 40 x 40 drawing added below must not be rasterised.
  overlay->visible = false;
  overlay->addChild(shape(block("panel.svg", {0, 0, 200, 100}, "#0000FF")));
  auto masked = shape(block("masked.svg", {0, 0, 100, 100}, "#FF0000"), 300, 0);
  auto spot = shape(block("spot.svg", {0, 0, 50, 50}, "#00FF00"), 300, 0);
  overlay->addChild(masked);
  overlay->addChild(spot);
  // The mask is given as a plain pointer; the overlay holds the clip itself as a child.
  masked->setMask(spot.get());
  auto hidden = shape(block("hidden.svg", {0, 0, 40, 40}, "#000000"), 0, 200);
  hidden->visible = false;
  overlay->addChild(hidden);
  root->addChild(overlay);

  // Drawn before the preparation, so that the backdrop's raster is already in the counts taken
  // next.
  Bitmap before = draw(*root);
  const RenderStats cold = renderer_->stats();
  renderer_->prepare(*overlay, exactFit(800, 600), 800, 600);
  EXPECT_EQ(renderer_->stats().drawingsRasterised - cold.drawingsRasterised, 3u)
      << "the panel, the masked drawing and its mask; not the hidden drawing";
  EXPECT_EQ(renderer_->stats().composited, cold.composited) << "preparing paints nothing";

  overlay->visible = true;
  const RenderStats prepared = renderer_->stats();
  Bitmap shown = draw(*root);
  EXPECT_EQ(renderer_->stats().drawingsRasterised, prepared.drawingsRasterised)
      << "its first showing rasterises nothing";
  EXPECT_TRUE(pixel(shown, 150, 150).near(kBlue, 0)) << pixel(shown, 150, 150);
  // The point lies inside the 50 x 50 mask, which covers 400 to 450 across and 100 to 150 down.
  // Red there means that the mask limits the drawing and is not painted in its own green.
  EXPECT_TRUE(pixel(shown, 420, 120).near(kRed, 0)) << pixel(shown, 420, 120);
  EXPECT_TRUE(pixel(before, 150, 150).near(kWhite, 0)) << pixel(before, 150, 150);
}

TEST_F(DrawingTest, QueuedClipsArePreparedOneAFrameAfterTheFirstAndGoneOnesAreSkipped) {
  auto root = group();
  root->addChild(shape(block("backdrop.svg", {0, 0, 800, 600}, "#FFFFFF")));
  std::vector<std::shared_ptr<Clip>> overlays;
  for (int i = 0; i < 3; ++i) {
    auto o = shape(block("o" + std::to_string(i) + ".svg", {0, 0, 100, 100}, "#0000FF"), 120.0 * i, 0);
    o->visible = false;
    root->addChild(o);
    renderer_->prepareLater(o, 800, 600);
    overlays.push_back(o);
  }
  // Both steps are needed, since the parent and the vector each own the clip. Once both let go it
  // is destroyed, which shows that the queue does not keep a queued clip alive.
  root->removeChild(overlays[1].get());
  overlays[1].reset();  // gone before its turn
  // The gone clip still counts here; its entry is dropped only when its turn comes.
  ASSERT_EQ(renderer_->preparesQueued(), 3u);

  struct Expect {
    size_t rasterised, queued;
  };
  // In the third frame the queue falls from 2 to 0 while only one raster is added: skipping a gone
  // clip does not use up that frame's turn. The fourth frame finds nothing left to do.
  const Expect kFrames[] = {
      {1, 3},  // the first frame draws the backdrop and prepares nothing
      {2, 2},  // the second prepares the first overlay
      {3, 0},  // the third skips the gone one and prepares the last
      {3, 0},
  };
  for (size_t i = 0; i < std::size(kFrames); ++i) {
    draw(*root);
    EXPECT_EQ(renderer_->stats().drawingsRasterised, kFrames[i].rasterised) << "after frame " << i + 1;
    EXPECT_EQ(renderer_->preparesQueued(), kFrames[i].queued) << "after frame " << i + 1;
  }
  EXPECT_FALSE(renderer_->prepareNext());
  overlays[2]->visible = true;
  draw(*root);
  EXPECT_EQ(renderer_->stats().drawingsRasterised, 3u) << "the prepared overlay shows from the cache";
}

}  // namespace
}  // namespace plum::test
