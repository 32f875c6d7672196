// Each screen's art made ready while the screen before it shows: the game hands its renderer the
// forecast of the next screens, the renderer makes it a raster a slice, and the next screen's
// first frame finds what it draws ready.

#include <cairo.h>

#include "../GameFixture.h"
#include "platform/render/Renderer.h"

namespace plum::test {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// The window's part, as a test: the forecasts go to the renderer at the window's size.
class RendererAhead final : public ArtPreparer {
 public:
  explicit RendererAhead(Renderer& renderer) : renderer_(renderer) {}
  void prepareSoon(std::shared_ptr<const ScreenDrawings> drawings, Transform rootToStage, bool newScreen) override {
    ++lists;
    renderer_.prepareLater(std::move(drawings), rootToStage, kWidth, kHeight, newScreen);
  }
  int lists = 0;

 private:
  Renderer& renderer_;
};

class ArtAheadTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    renderer_.setPrepareWhileRendering(false);
    root().setArtPreparer(&ahead_);
  }
  void TearDown() override {
    root().setArtPreparer(nullptr);
    cairo_surface_destroy(frame_);
  }
  size_t made() const { return renderer_.stats().drawingsRasterised + renderer_.stats().textsRasterised; }
  // As the window draws it: the stage fitted to the screen, the backdrop in the margins.
  void drawFrame() {
    const Clip& root = *stage().root();
    renderer_.renderFrame(Renderer::screenLayers(root, nullptr, fitStage(kWidth, kHeight, root.localTransform())), frame_);
  }
  // The idle slices until the queue is done: none makes more than one raster.
  void prepareAll() {
    int slices = 0;
    for (size_t before = made(); renderer_.prepareNext(); before = made()) {
      EXPECT_LE(made() - before, 1u) << "slice " << slices;
      ASSERT_LT(++slices, 2000) << "the queue never ends";
    }
    EXPECT_GT(slices, 0) << "nothing was queued";
  }

  // From the title through the wash to the styling screen's first frame.
  void toStylingDrawn() {
    click("playBut");
    click("goBut");
    drawFrame();
    washHair();
    click("nextBut");
    drawFrame();
  }

  Renderer renderer_{contentDir() / "art"};
  RendererAhead ahead_{renderer_};
  cairo_surface_t* frame_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
};

TEST_F(ArtAheadTest, TheStylingScreensFirstFrameAt1080pFindsEveryRasterReady) {
  click("playBut");
  click("goBut");
  drawFrame();  // the washing screen's first frame: the sound button, the wipe, what stays on
  ASSERT_GE(ahead_.lists, 2) << "the instructions and the washing screen each handed on a forecast";
  prepareAll();
  washHair();
  click("nextBut");
  ASSERT_EQ(root().clip().currentFrame(), frameOf(Screen::Styling));
  const RenderStats before = renderer_.stats();
  drawFrame();
  EXPECT_EQ(made(), before.drawingsRasterised + before.textsRasterised)
      << "the first showing of the styling screen rasterises nothing";
  EXPECT_GT(renderer_.stats().cacheHits - before.cacheHits, 60u);
}

TEST_F(ArtAheadTest, TheMakeupScreenIsForecastAsTheFirstStylingVisitLeavesTheHair) {
  toStylingDrawn();
  prepareAll();  // what the make-up screen would show with the hair still wet
  finishFirstStylingVisit();
  drawFrame();
  prepareAll();  // and again with the hair as the first visit leaves it
  click("nextBut1");
  ASSERT_EQ(root().clip().currentFrame(), frameOf(Screen::Makeup));
  const RenderStats before = renderer_.stats();
  drawFrame();
  // The hair as it shows (wet, it would be 19 rasters); what is left is what the entry's code
  // sets up beyond its forecast.
  EXPECT_LE(made() - before.drawingsRasterised - before.textsRasterised, 2u);
}

TEST_F(ArtAheadTest, TheWayBackFromMakeupFindsTheStylingScreenReady) {
  toStylingDrawn();
  finishFirstStylingVisit();
  drawFrame();
  prepareAll();
  click("nextBut1");
  drawFrame();
  prepareAll();  // the end screen's art, and the styling screen's for the way back
  click("backBut11");
  ASSERT_EQ(root().clip().currentFrame(), frameOf(Screen::Styling));
  const RenderStats before = renderer_.stats();
  drawFrame();
  // Without it the way back made 42 rasters, over 100 ms of work in a 1080p window.
  EXPECT_LE(made() - before.drawingsRasterised - before.textsRasterised, 2u);
}

TEST_F(ArtAheadTest, RastersMadeAheadStayUntilTheyShowWhateverTheBudget) {
  renderer_.setCacheBudget(1);  // every raster nobody holds goes at once
  click("playBut");
  click("goBut");
  drawFrame();
  prepareAll();
  const size_t ahead = renderer_.cachedBytesAhead();
  // The styling screen's art at 1080p, its large rasters packed until they show.
  EXPECT_GT(ahead, size_t(2) << 20);
  EXPECT_GT(renderer_.stats().drawingsRasterised, 60u);
  washHair();
  drawFrame();  // the washing screen goes on drawing under the budget
  click("nextBut");
  const RenderStats before = renderer_.stats();
  drawFrame();
  EXPECT_EQ(made(), before.drawingsRasterised + before.textsRasterised) << "none of it was dropped before it showed";
  EXPECT_LT(renderer_.cachedBytesAhead(), ahead) << "what showed is no longer held as ahead";
}

}  // namespace
}  // namespace plum::test
