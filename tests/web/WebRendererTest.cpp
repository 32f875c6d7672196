// The web renderer's work ahead of need, its cache and the page's list of a screen's drawings,
// under node. A small stand-in for the page (canvases that record nothing, drawings whose loads
// the test completes) is put in place of the browser's document before each test.

#include <emscripten.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../core/CoreFixture.h"
#include "platform/core/StageFit.h"
#include "platform/web/WebLoop.h"
#include "platform/web/WebRenderer.h"

namespace plum::web {
namespace {

// Canvases, a 2D context that does nothing, and drawings that stay loading until
// fakePage.loadAll(); fakePage.started counts the loads begun.
void installFakePage() {
  emscripten_run_script(R"JS(
    var ctx = {
      drawImage: function() { fakePage.drawn.push([this.scaleNow, this.globalAlpha]); }, getImageData: function() { return {data: new Uint8ClampedArray(4)}; },
      putImageData: function() {}, createImageData: function(w, h) { return {data: new Uint8ClampedArray(w * h * 4)}; },
      setTransform: function(a, b, c, d, e, f) { this.scaleNow = a; fakePage.placed.push([a, d, e, f]); },
      fillRect: function() {}, clearRect: function() {},
      save: function() {}, restore: function() {}, beginPath: function() {}, rect: function() {},
      clip: function() { fakePage.clips.push(1); },
      measureText: function(t) { return {width: 10 * t.length}; }, fillText: function() {}
    };
    var canvas = function() { return {width: 0, height: 0, getContext: function() { return ctx; }}; };
    var screen = canvas();
    globalThis.fakePage = {
      images: [], started: 0, placed: [], clips: [], drawn: [],
      loadAll: function() {
        var pending = fakePage.images;
        fakePage.images = [];
        pending.forEach(function(img) { img.onload(); });
      }
    };
    globalThis.document = {
      createElement: canvas, getElementById: function() { return screen; }
    };
    globalThis.Image = function() { fakePage.started++; fakePage.images.push(this); };
    globalThis.window = {innerWidth: 800, innerHeight: 600, devicePixelRatio: 1};
    // The bindings keep each drawing's load between tests: every test starts with none.
    if (typeof PW !== 'undefined') { PW.images = {}; PW.loading = 0; }
  )JS");
}

int loadsStarted() { return EM_ASM_INT({ return fakePage.started; }); }
void completeLoads() { EM_ASM({ fakePage.loadAll(); }); }

class WebRendererTest : public test::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    installFakePage();
    for (const char* name : {"a.svg", "b.svg", "c.svg", "d.svg", "e.svg", "f.svg"}) art(name, "0 0 100 100");
    symbols(R"(<symbol name="Dialog" frames="1">
                 <art src="a.svg"/><art src="b.svg"/><art src="c.svg"/><art src="d.svg"/><art src="e.svg"/>
               </symbol>
               <symbol name="Root" frames="1">
                 <art src="f.svg"/>
                 <child symbol="Dialog" name="dialog" visible="false"/>
               </symbol>)");
    root_ = library_.create("Root");
  }
  Clip& dialog() { return *root_->child("dialog"); }
  size_t made() const { return renderer_.stats().madeWhileDrawing; }

  WebRenderer renderer_;
  std::shared_ptr<Clip> root_;
};

// A hidden dialog queued ahead is made one drawing a slice, its loads started a few at a time,
// and its first showing draws from the rasters made: nothing is made while drawing it.
TEST_F(WebRendererTest, AQueuedDialogIsMadeASliceAtATimeAndItsFirstShowingMakesNothing) {
  renderer_.prepareLater(dialog().weak_from_this());
  EXPECT_FALSE(renderer_.prepareNext()) << "no frame drawn yet: no size to make rasters at";
  renderer_.renderFrame(*root_, 800, 600);
  completeLoads();  // the backdrop
  renderer_.renderFrame(*root_, 800, 600);
  ASSERT_EQ(made(), 1u);

  EXPECT_FALSE(renderer_.prepareNext()) << "the dialog's drawings are still on their way";
  EXPECT_EQ(loadsStarted(), 1 + WebRenderer::kPrepareLoads);
  completeLoads();
  for (size_t slice = 1; slice <= 4; ++slice) {
    ASSERT_TRUE(renderer_.prepareNext()) << slice;
    EXPECT_EQ(renderer_.stats().prepared, slice);
  }
  EXPECT_EQ(loadsStarted(), 6) << "the fifth load began as the first four ended";
  EXPECT_FALSE(renderer_.prepareNext()) << "the fifth is on its way";
  EXPECT_EQ(renderer_.preparesQueued(), 1u);
  completeLoads();
  ASSERT_TRUE(renderer_.prepareNext());
  EXPECT_FALSE(renderer_.prepareNext());
  EXPECT_EQ(renderer_.preparesQueued(), 0u);
  EXPECT_EQ(renderer_.unshownBytes(), size_t(5) * 100 * 100 * 4);

  dialog().visible = true;
  size_t composited = renderer_.stats().composited;
  renderer_.renderFrame(*root_, 800, 600);
  EXPECT_EQ(made(), 1u);
  EXPECT_EQ(renderer_.stats().composited - composited, 6u);
  EXPECT_EQ(renderer_.unshownBytes(), 0u) << "shown now";
  EXPECT_EQ(renderer_.frameBytes(), size_t(6) * 100 * 100 * 4);
}

TEST_F(WebRendererTest, AQueuedClipGoneByItsSliceIsSkipped) {
  auto lone = library_.create("Dialog");
  renderer_.renderFrame(*root_, 800, 600);
  renderer_.prepareLater(lone->weak_from_this());
  lone.reset();
  EXPECT_FALSE(renderer_.prepareNext());
  EXPECT_EQ(renderer_.preparesQueued(), 0u);
  EXPECT_EQ(renderer_.stats().prepared, 0u);
}

// A drawing queued at a stage scale is made at that scale's raster step: a clip drawn at a scale
// in the same step finds it, one in another step makes its own.
TEST_F(WebRendererTest, ADrawingQueuedAtAScaleServesTheClipsDrawnInItsScaleStep) {
  const Art* a = dialog().children().front()->art();
  ASSERT_NE(a, nullptr);
  renderer_.renderFrame(*root_, 800, 600);
  completeLoads();
  renderer_.renderFrame(*root_, 800, 600);  // the backdrop
  renderer_.prepareLater(*a, 1.45, 1.45);  // made at the step of 1.5
  EXPECT_FALSE(renderer_.prepareNext());
  completeLoads();
  ASSERT_TRUE(renderer_.prepareNext());
  struct Case {
    double scale;
    size_t newRasters;
  } cases[] = {{1.5, 0}, {1.4, 0}, {-1.5, 0}, {1.0, 1}, {2.0, 1}};
  for (const auto& c : cases) {
    dialog().visible = true;
    auto only = dialog().children().front();
    for (auto& child : dialog().children()) child->visible = child == only;
    dialog().scaleX = dialog().scaleY = c.scale;
    size_t before = made();
    renderer_.renderFrame(*root_, 800, 600);
    EXPECT_EQ(made() - before, c.newRasters) << "scale " << c.scale;
  }
}

// Rasters made ahead outlast the ones shown before them when the budget is short, until the
// screen they were made for has come (settlePrepared): then they go first as the least used.
TEST_F(WebRendererTest, RastersMadeAheadOutlastShownOnesUntilSettled) {
  auto artAt = [&](size_t i) { return dialog().children()[i]->art(); };
  renderer_.prefetch(*root_);
  completeLoads();
  renderer_.renderFrame(*root_, 800, 600);  // the backdrop, shown
  for (size_t i : {0, 1}) renderer_.prepareLater(*artAt(i), 1, 1);
  ASSERT_TRUE(renderer_.prepareNext());
  ASSERT_TRUE(renderer_.prepareNext());
  renderer_.renderFrame(*root_, 800, 600);  // the backdrop is now the most recently used
  const size_t one = 100 * 100 * 4;
  renderer_.setCacheBudget(2 * one);
  EXPECT_EQ(renderer_.cachedBytes(), 2 * one);
  EXPECT_EQ(renderer_.unshownBytes(), 2 * one) << "the backdrop went, not the two made ahead";

  renderer_.settlePrepared();
  EXPECT_EQ(renderer_.unshownBytes(), 0u);
  renderer_.prepareLater(*artAt(2), 1, 1);
  ASSERT_TRUE(renderer_.prepareNext());  // the least used of the first two goes for it
  EXPECT_EQ(renderer_.cachedBytes(), 2 * one);
  EXPECT_EQ(renderer_.unshownBytes(), one);
  EXPECT_EQ(renderer_.stats().evicted, 2u);
}

// The loop makes queued art only after its first frame, in the time the frame leaves.
TEST_F(WebRendererTest, TheLoopMakesQueuedArtOnlyAfterTheFirstFrame) {
  Stage stage;
  stage.setRoot(root_);
  WebLoop loop(renderer_, stage);
  renderer_.prefetch(*root_);
  completeLoads();
  renderer_.prepareLater(dialog().weak_from_this());
  loop.frame(1000);
  EXPECT_EQ(made(), 1u) << "the backdrop";
  EXPECT_EQ(renderer_.stats().prepared, 0u) << "the first frame makes nothing ahead";
  loop.frame(1016);
  EXPECT_GT(renderer_.stats().prepared, 0u);
  EXPECT_EQ(made(), 1u);
}

// On a page that is not 4:3 the stage is drawn fitted, keeping its shape, centred, and the
// screen's backdrop covers the margins; the page's touches (in the canvas's pixels) reach the
// stage through the fit the frame on show was drawn by.
TEST_F(WebRendererTest, OnAWideOrTallPageTheStageIsFittedAndTouchesMapThroughTheSameFit) {
  art("back.svg", "0 0 800 600");
  symbols(R"(<symbol name="Screen" frames="1"><art src="back.svg"/></symbol>)");
  struct Case {
    int width, height;
    double stageX, stageY;  // where the backdrop lands at the stage's scale
    double coverX, coverY;  // and where it lands covering the page
    double touchX, touchY;
    Point onStage;
  } cases[] = {
      {1920, 1080, 240, 0, 0, -180, 240 + 810, 630, {450, 350}},
      {1920, 1080, 240, 0, 0, -180, 10, 540, {0, 300}},  // in a margin: the stage's edge
      {768, 1024, 0, 224, -299, 0, 384, 224 + 96, {400, 100}},
      {768, 1024, 0, 224, -299, 0, 384, 1010, {400, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EM_ASM({ window.innerWidth = $0; window.innerHeight = $1; }, c.width, c.height);
    Stage stage;
    stage.setRoot(library_.create("Screen"));
    renderer_.prefetch(*stage.root());
    completeLoads();
    WebLoop loop(renderer_, stage);
    EM_ASM({ fakePage.placed = []; fakePage.clips = []; });
    loop.frame(1000);
    const bool atStage = EM_ASM_INT({ return fakePage.placed.some(function(p) { return p[2] === $0 && p[3] === $1; }); },
                                    c.stageX, c.stageY);
    const bool covering = EM_ASM_INT({ return fakePage.placed.some(function(p) { return p[2] === $0 && p[3] === $1; }); },
                                     c.coverX, c.coverY);
    EXPECT_TRUE(atStage) << "the backdrop on the stage, at " << c.stageX << ", " << c.stageY;
    EXPECT_TRUE(covering) << "the backdrop over the margins, at " << c.coverX << ", " << c.coverY;
    EXPECT_EQ(EM_ASM_INT({ return fakePage.clips.length; }), 3) << "two margins, then the stage: each within its own";
    loop.input(1, c.touchX, c.touchY);
    EXPECT_NEAR(stage.pointer().x, c.onStage.x, 1e-9);
    EXPECT_NEAR(stage.pointer().y, c.onStage.y, 1e-9);
  }
  EM_ASM({ window.innerWidth = 800; window.innerHeight = 600; });
}

// The margins show the backdrop softened (a raster at a fraction of the scale, stretched) and
// washed (at less than full alpha over the page's white), and over it what covers the whole stage
// with the alpha its clips give it: a dialog's dim darkens the margins as it darkens the stage.
TEST_F(WebRendererTest, TheMarginsShowTheBackdropSoftenedAndWhatCoversTheWholeStage) {
  art("back.svg", "0 0 800 600");
  art("dim.svg", "0 0 800 600");
  symbols(R"(<symbol name="Dim" frames="1"><art src="dim.svg"/></symbol>
             <symbol name="Screen" frames="1"><art src="back.svg"/><child symbol="Dim" name="dim"/></symbol>)");
  auto screen = library_.create("Screen");
  Clip& dim = *screen->child("dim");
  dim.alpha = 0.5;
  renderer_.prefetch(*screen);
  completeLoads();
  const double stretch = 1 / plum::kMarginSoftness;
  // Each paint on the page: whether it is stretched as the margins are, and its alpha.
  auto paints = [&] {
    EM_ASM({ fakePage.drawn = []; });
    renderer_.renderFrame(*screen, 1920, 1080);
    std::vector<std::pair<bool, double>> out;
    for (int i = 0, n = EM_ASM_INT({ return fakePage.drawn.length; }); i < n; ++i)
      out.push_back({std::fabs(EM_ASM_DOUBLE({ return fakePage.drawn[$0][0]; }, i) - stretch) < 1e-6,
                     EM_ASM_DOUBLE({ return fakePage.drawn[$0][1]; }, i)});
    return out;
  };
  renderer_.renderFrame(*screen, 1920, 1080);  // the rasters made, so that only the paints are seen
  using Paints = std::vector<std::pair<bool, double>>;
  const Paints margin{{true, plum::kMarginBackdropAlpha}, {true, 0.5}};
  const Paints onStage{{false, 1}, {false, 0.5}};
  Paints want;
  for (const Paints& p : {margin, margin, onStage}) want.insert(want.end(), p.begin(), p.end());
  EXPECT_EQ(paints(), want) << "each margin: the backdrop washed, then the dim; then the stage";
  dim.visible = false;
  want = {{true, plum::kMarginBackdropAlpha}, {true, plum::kMarginBackdropAlpha}, {false, 1}};
  EXPECT_EQ(paints(), want) << "the dim gone from the margins too";
}

// A screen's backdrop queued ahead for the margins is made as they draw it, so that its first
// showing on a page with margins makes nothing; on a page without margins nothing is made.
TEST_F(WebRendererTest, AScreensBackdropMadeAheadForTheMarginsIsFoundReady) {
  art("back.svg", "0 0 800 600");
  symbols(R"(<symbol name="Screen" frames="1"><art src="back.svg"/></symbol>)");
  auto screen = library_.create("Screen");
  const Art& back = *screen->children().front()->art();
  renderer_.prefetch(*screen);
  completeLoads();
  renderer_.renderFrame(*root_, 800, 600);
  renderer_.prepareBackdropLater(back, Transform{});
  EXPECT_FALSE(renderer_.prepareNext()) << "no margins at 4:3: nothing to make";
  renderer_.renderFrame(*root_, 1920, 1080);
  renderer_.prepareLater(back, 1, 1);
  renderer_.prepareBackdropLater(back, Transform{});
  while (renderer_.prepareNext()) {
  }
  EXPECT_EQ(renderer_.stats().prepared, 2u) << "at the stage's scale and covering the page";
  const size_t before = made();
  renderer_.renderFrame(*screen, 1920, 1080);
  EXPECT_EQ(made(), before) << "its first showing makes nothing";
}

// A large drawing made ahead takes a band a slice; a frame that wants it before the last band
// makes it whole at once.
TEST_F(WebRendererTest, ALargeDrawingMadeAheadTakesABandASlice) {
  art("big.svg", "0 0 1000 1000");  // 1000 x 1000 pixels at 800 x 600: four bands of 262 rows
  symbols(R"(<symbol name="Big" frames="1"><art src="big.svg"/></symbol>)");
  auto big = library_.create("Big");
  const Art* a = big->children().front()->art();
  renderer_.prefetch(*big);
  completeLoads();
  renderer_.renderFrame(*root_, 800, 600);
  struct Case {
    size_t bandsFirst;  // slices before a frame shows it
    size_t madeByTheFrame;
  } cases[] = {{4, 0}, {2, 1}};
  for (const auto& c : cases) {
    WebRenderer renderer;
    renderer.renderFrame(*root_, 800, 600);
    renderer.prepareLater(*a, 1, 1);
    for (size_t slice = 1; slice <= c.bandsFirst; ++slice) {
      ASSERT_TRUE(renderer.prepareNext()) << slice;
      EXPECT_EQ(renderer.stats().bands, slice);
      EXPECT_EQ(renderer.stats().prepared, slice == 4 ? 1u : 0u);
    }
    EXPECT_EQ(renderer.preparesQueued(), c.bandsFirst == 4 ? 0u : 1u);
    size_t before = renderer.stats().madeWhileDrawing;
    renderer.renderFrame(*big, 800, 600);
    EXPECT_EQ(renderer.stats().madeWhileDrawing - before, c.madeByTheFrame) << c.bandsFirst << " bands first";
    EXPECT_FALSE(renderer.prepareNext()) << "found made: the rest of the bands are not drawn";
    EXPECT_EQ(renderer.stats().bands, c.bandsFirst);
  }
}

// A drawing's image goes once it has been rasterised and left undrawn for a while (here at
// once); its raster stays in the cache, and a drawing wanted again is loaded again.
TEST_F(WebRendererTest, ARasterisedDrawingsImageIsLetGoAndLoadedAgainWhenWanted) {
  renderer_.renderFrame(*root_, 800, 600);
  completeLoads();
  renderer_.renderFrame(*root_, 800, 600);
  ASSERT_EQ(made(), 1u);
  EXPECT_EQ(loadsStarted(), 1);
  EM_ASM({ PW.imageKeepMs = -1; PW.swept = -Infinity; });
  renderer_.renderFrame(*root_, 800, 600);
  EXPECT_EQ(made(), 1u) << "drawn from its raster";
  renderer_.prefetch(*root_->children().front());  // the backdrop
  EXPECT_EQ(loadsStarted(), 2) << "its image was let go";
  EM_ASM({ PW.imageKeepMs = 10000; PW.swept = 0; });
}

// A picture asked for while its drawings are on their way (their images let go, or never
// fetched) waits for them and is painted whole between frames; pictures come in the order asked,
// one whose clip has gone is dropped, and one whose drawing never comes is painted as it can be.
TEST_F(WebRendererTest, ASavedPictureWaitsForItsDrawingsAndIsPaintedWhole) {
  WebPainter painter(renderer_);
  std::vector<std::string> got;
  auto note = [&got](const char* which) {
    return [&got, which](Bitmap picture) { got.push_back(which + std::to_string(picture.width)); };
  };
  painter.paintWhole(*root_, 80, 60, 0xFFFFFFFF, note("first"));
  EXPECT_TRUE(got.empty()) << "its drawing is on its way";
  EXPECT_EQ(loadsStarted(), 1) << "the paint starts the loads it waits for";
  painter.paintWhole(*root_, 40, 30, 0xFFFFFFFF, note("second"));
  auto lone = library_.create("Dialog");
  painter.paintWhole(*lone, 40, 30, 0xFFFFFFFF, note("gone"));
  lone.reset();
  painter.pump();
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(painter.waiting(), 3u);
  completeLoads();
  painter.pump();
  EXPECT_EQ(got, (std::vector<std::string>{"first80", "second40"}));
  EXPECT_EQ(painter.waiting(), 0u);

  // Whole at once: painted in the call.
  painter.paintWhole(*root_, 80, 60, 0xFFFFFFFF, note("again"));
  EXPECT_EQ(got.size(), 3u);

  // A drawing that never comes holds the picture back only so long.
  auto dialog = library_.create("Dialog");
  painter.paintWhole(*dialog, 80, 60, 0xFFFFFFFF, note("late"));
  for (int i = 1; i < WebPainter::kMaxWaits - 1; ++i) painter.pump();
  EXPECT_EQ(got.size(), 3u);
  painter.pump();
  EXPECT_EQ(got.back(), "late80");
}

// Until sound can start, a press the filter picks (the sound toggle) is kept from the game with
// its release; any other press reaches it, and once sound runs every press does.
TEST_F(WebRendererTest, ThePressThatStartsSoundOnTheToggleIsKeptFromTheGame) {
  Stage stage;
  stage.setRoot(root_);
  std::vector<std::string> saw;
  stage.addHandler(PointerEventType::Press, "test", [&](const PointerEvent&) { saw.push_back("press"); });
  stage.addHandler(PointerEventType::Release, "test", [&](const PointerEvent&) { saw.push_back("release"); });
  WebLoop loop(renderer_, stage);
  loop.frame(1000);  // a page of 800 x 600: its pixels are the stage's units
  loop.setPressBeforeSound([](Point p) { return p.x > 700; });
  enum { kUp = 3, kDown = 2, kDownBeforeSound = 7 };
  loop.input(kDownBeforeSound, 750, 20);
  loop.input(kUp, 750, 20);
  EXPECT_TRUE(saw.empty());
  loop.input(kDownBeforeSound, 50, 50);
  loop.input(kUp, 50, 50);
  loop.input(kDown, 750, 20);
  loop.input(kUp, 750, 20);
  EXPECT_EQ(saw, (std::vector<std::string>{"press", "release", "press", "release"}));
}

TEST(WebCacheBudget, WhatTheScreenDrawsTwiceOverAndWhatIsMadeAheadAtLeastTheFloor) {
  const size_t mb = size_t(1) << 20;
  struct Case {
    size_t frame, unshown, budget;
  } cases[] = {
      {0, 0, WebLoop::kMinCacheBytes},
      {mb, mb, WebLoop::kMinCacheBytes},
      {20 * mb, 0, 40 * mb},
      {20 * mb, 30 * mb, 70 * mb},
  };
  for (const auto& c : cases) EXPECT_EQ(WebLoop::cacheBudget(c.frame, c.unshown), c.budget) << c.frame << " " << c.unshown;
}

}  // namespace
}  // namespace plum::web
