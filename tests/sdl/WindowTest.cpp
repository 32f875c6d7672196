// The game window under SDL's dummy video driver: input reaches the stage in stage units, the
// loop ends when asked or closed, and the frame shows the stage; on a clock the test moves, the
// loop's steps, its work between frames and the overlay over the game. Skipped where no window
// opens.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/Library.h"
#include "platform/sdl/Window.h"

namespace plum::test {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    dir_ = std::filesystem::temp_directory_path() / ("plum-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "blue.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" "
                                        "width=\"100\" height=\"100\"><rect width=\"100\" height=\"100\" "
                                        "fill=\"#0000FF\"/></svg>";
    std::ofstream(dir_ / "red.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" "
                                       "width=\"100\" height=\"100\"><rect width=\"100\" height=\"100\" "
                                       "fill=\"#FF0000\"/></svg>";
    renderer_ = std::make_unique<Renderer>(dir_);
    window_ = std::make_unique<GameWindow>(*renderer_);
    if (!window_->open()) GTEST_SKIP() << "no window can open here: " << window_->error();
    auto root = std::make_shared<Clip>(library_, nullptr);
    root->addChild(square("red.svg", 400, 300));
    stage_.setRoot(root);
    stage_.addKeyHandler("test", [this](Key) { ++backs_; });
    stage_.addActivationHandler("test", [this](bool active) { activations_.push_back(active); });
  }
  void TearDown() override {
    window_.reset();
    renderer_.reset();
    std::filesystem::remove_all(dir_);
  }
  /// A 100 x 100 drawing at (x, y).
  std::shared_ptr<Clip> square(const char* svg, double x, double y) {
    auto c = std::make_shared<Clip>(library_, nullptr, Clip::Kind::Shape);
    c->initShape(library_.addArt(svg, {0, 0, 100, 100}));
    c->x = x;
    c->y = y;
    return c;
  }
  /// Opens the window again on a clock the test moves (nowMs_).
  void reopenOnTestClock(GameWindow::Options options = {}) {
    window_.reset();
    window_ = std::make_unique<GameWindow>(*renderer_, [this] { return nowMs_; });
    ASSERT_TRUE(window_->open(options)) << window_->error();
  }
  /// Opens the window again on the test's clock at width x height; false when the driver gives
  /// no window of that size.
  bool reopenAtSize(int width, int height) {
    GameWindow::Options options;
    options.width = width;
    options.height = height;
    reopenOnTestClock(options);
    return window_->pixelWidth() == width && window_->pixelHeight() == height;
  }
  /// A root whose backdrop is a blue drawing over the whole stage.
  std::shared_ptr<Clip> rootWithBackdrop() {
    auto root = std::make_shared<Clip>(library_, nullptr);
    auto backdrop = square("blue.svg", 0, 0);
    backdrop->scaleX = 8;
    backdrop->scaleY = 6;
    root->addChild(backdrop);
    return root;
  }
  /// `rgb` as the margins show a backdrop of that one colour: washed with white.
  static uint32_t washed(uint32_t rgb) {
    auto mix = [](uint32_t c) { return uint32_t(std::lround(c * kMarginBackdropAlpha + 255 * (1 - kMarginBackdropAlpha))); };
    return mix(rgb >> 16 & 0xFF) << 16 | mix(rgb >> 8 & 0xFF) << 8 | mix(rgb & 0xFF);
  }
  uint32_t pixelAt(double stageX, double stageY) const {
    cairo_surface_t* frame = window_->frameImage();
    auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(frame));
    int stride = cairo_image_surface_get_stride(frame) / 4;
    int x = int(stageX * window_->pixelWidth() / 800), y = int(stageY * window_->pixelHeight() / 600);
    return px[y * stride + x] & 0xFFFFFF;
  }
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(window_->sdlWindow());
    return e;
  }

  std::filesystem::path dir_;
  Library library_;
  Stage stage_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<GameWindow> window_;
  int backs_ = 0;
  std::vector<bool> activations_;
  // Starts away from zero so that a step taken from the absolute time would show: the first step
  // must come out as 40, not 5040.
  double nowMs_ = 5000;
};

// A layer over the right half of the stage with a blue square at (600, 100).
struct RightHalfOverlay final : OverlayLayer {
  explicit RightHalfOverlay(Library& library) {
    auto root = std::make_shared<Clip>(library, nullptr);
    auto blue = std::make_shared<Clip>(library, nullptr, Clip::Kind::Shape);
    // Placed at (600, 100), the square covers x 600 to 700 and y 100 to 200, clear of the game's
    // red square, so a pixel of either colour tells which stage was drawn.
    blue->initShape(library.addArt("blue.svg", {0, 0, 100, 100}));
    blue->x = 600;
    blue->y = 100;
    root->addChild(blue);
    own.setRoot(root);
  }
  Stage& stage() override { return own; }
  // The edge itself belongs to the overlay: x 400 is taken, 399 is left to the game.
  bool takesPointer(Point p) const override { return p.x >= 400; }
  // The comma counts the offer first and then answers, so an offer that is turned down is counted
  // too.
  bool takeBack() override { return ++backsOffered, usesBack; }
  bool wantsCursor() const override { return false; }
  void setSurface(int w, int h, double) override { surfaceWidth = w; }
  // Records the step as the loop hands it over, after any clamping, and then moves this layer's
  // own stage by the same amount.
  void advance(double ms) override {
    steps.push_back(ms);
    own.advance(ms);
  }
  Stage own;
  bool usesBack = true;
  int backsOffered = 0;
  int surfaceWidth = 0;
  std::vector<double> steps;
};

TEST_F(WindowTest, InputReachesTheStageInStageUnits) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 200;
  e.motion.y = 150;
  push(e);
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_DOUBLE_EQ(stage_.pointer().x, 200);
  EXPECT_DOUBLE_EQ(stage_.pointer().y, 150);

  SDL_Event touch{};
  touch.type = SDL_FINGERDOWN;
  touch.tfinger.fingerId = 7;
  // SDL gives finger positions as fractions of the window, not pixels: 0.25 of 800 is 200 and 0.5
  // of 600 is 300.
  touch.tfinger.x = 0.25f;
  touch.tfinger.y = 0.5f;
  push(touch);
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_DOUBLE_EQ(stage_.pointer().x, 200);
  EXPECT_DOUBLE_EQ(stage_.pointer().y, 300);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  push(key);
  key.key.keysym.sym = SDLK_AC_BACK;
  push(key);
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_EQ(backs_, 2) << "Escape and Back both reach the stage";
}

TEST_F(WindowTest, AResizedWindowDrawsAtItsNewSizeAndScalesTheInput) {
  SDL_SetWindowSize(window_->sdlWindow(), 1600, 600);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_->sdlWindow(), &w, &h);
  // The size is read back because a driver may ignore the request, and the numbers below hold only
  // at 1600.
  if (w != 1600) GTEST_SKIP() << "this video driver does not resize windows";
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 800;
  e.motion.y = 300;
  push(e);
  // The pass has to take up the new size before it converts the motion. Scaled by the old width of
  // 800, the same event would land at stage x 800 instead of 400.
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_EQ(window_->pixelWidth(), 1600);
  EXPECT_EQ(window_->pixelHeight(), 600);
  EXPECT_DOUBLE_EQ(stage_.pointer().x, 400) << "window x 800 of 1600 is the middle of the stage";
  EXPECT_DOUBLE_EQ(stage_.pointer().y, 300);
}

// On a window that is not 4:3 the stage keeps its shape, centred, with the screen's backdrop
// in the margins; a touch or a click is taken back through the same fit, and only what changed
// is sent, at the fitted place.
TEST_F(WindowTest, OnAWideOrTallWindowTheStageKeepsItsShapeAndInputMapsThroughTheSameFit) {
  struct Case {
    int width, height;
    PixelRect area;  // where the stage shows
    double squeeze = 0;  // the banner's height in stage units, as the ads squeeze the root
  };
  for (const Case& c : {Case{1920, 1080, {240, 0, 1440, 1080}}, Case{768, 1024, {0, 224, 768, 576}},
                        Case{800, 600, {80, 120, 640, 480}, 120}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " squeezed by " + std::to_string(c.squeeze));
    if (!reopenAtSize(c.width, c.height)) GTEST_SKIP() << "this video driver gives no window of that size";
    // The screen's backdrop, below the red square.
    auto root = rootWithBackdrop();
    auto red = square("red.svg", 400, 300);
    root->addChild(red);
    root->y = c.squeeze;
    root->scaleY = (600 - c.squeeze) / 600;
    stage_.setRoot(root);
    ASSERT_TRUE(window_->pass(stage_, 16));

    cairo_surface_t* frame = window_->frameImage();
    auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(frame));
    const int stride = cairo_image_surface_get_stride(frame) / 4;
    auto at = [&](int x, int y) { return px[y * stride + x] & 0xFFFFFF; };
    const uint32_t washedBlue = washed(0x0000FF);
    // The 100-unit red square at (400, 300): as wide as it is tall on the screen.
    const double s = double(c.area.width) / 800;
    const int cx = c.area.x + int(450 * s), cy = c.area.y + int(350 * s);
    int left = cx, right = cx, top = cy, bottom = cy;
    while (left > 0 && at(left - 1, cy) == 0xFF0000u) --left;
    while (right < c.width - 1 && at(right + 1, cy) == 0xFF0000u) ++right;
    while (top > 0 && at(cx, top - 1) == 0xFF0000u) --top;
    while (bottom < c.height - 1 && at(cx, bottom + 1) == 0xFF0000u) ++bottom;
    EXPECT_NEAR(right - left + 1, 100 * s, 1.5) << "its width";
    EXPECT_NEAR(bottom - top + 1, 100 * s, 1.5) << "its height: the same, her shape kept";
    EXPECT_NEAR(left, c.area.x + 400 * s, 1) << "centred";
    EXPECT_NEAR(top, c.area.y + 300 * s, 1);
    // The margins show the backdrop, not black bars: softened, washed with white.
    const int mx = c.area.x > 0 ? c.area.x / 2 : c.width / 2, my = c.area.y > 0 ? c.area.y / 2 : c.height / 2;
    EXPECT_EQ(at(mx, my), washedBlue) << "a margin";
    EXPECT_EQ(at(c.width - 1 - mx / 2, c.height - 1 - my / 2), washedBlue) << "the other margin";

    // A click on the square's middle reaches the stage at its middle; one in a margin, the edge.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = cx;
    e.motion.y = cy;
    push(e);
    // In stage units, where the squeezed root has its point (350 in it).
    const double middleY = c.squeeze + 350 * (600 - c.squeeze) / 600;
    ASSERT_TRUE(window_->pass(stage_, 16));
    EXPECT_NEAR(stage_.pointer().x, 450, 1);
    EXPECT_NEAR(stage_.pointer().y, middleY, 1);
    e.motion.x = mx;
    e.motion.y = my;
    push(e);
    SDL_Event touch{};
    touch.type = SDL_FINGERDOWN;
    touch.tfinger.fingerId = 3;
    touch.tfinger.x = float(cx) / c.width;
    touch.tfinger.y = float(cy) / c.height;
    ASSERT_TRUE(window_->pass(stage_, 16));
    EXPECT_TRUE(stage_.pointer().x == 0 || stage_.pointer().y == c.squeeze) << "taken to the stage's edge";
    push(touch);
    ASSERT_TRUE(window_->pass(stage_, 16));
    EXPECT_NEAR(stage_.pointer().x, 450, 1) << "a finger through the same fit";
    EXPECT_NEAR(stage_.pointer().y, middleY, 1);
    touch.type = SDL_FINGERUP;
    push(touch);

    // The square moves right by 50 units: what is sent lies on the stage, around it.
    ASSERT_TRUE(window_->pass(stage_, 16));
    red->x = 450;
    ASSERT_TRUE(window_->pass(stage_, 16));
    ASSERT_FALSE(window_->lastSent().empty());
    PixelRect sent;
    for (const PixelRect& r : window_->lastSent()) sent = unite(sent, r);
    EXPECT_EQ(intersect(sent, c.area), sent) << "nothing outside the stage changed";
    EXPECT_LE(sent.x, left + 1);
    EXPECT_GE(sent.right(), int(left + 150 * s) - 1);
    EXPECT_EQ(at(left + int(25 * s), cy), 0x0000FFu) << "the place it left shows the backdrop again";
    EXPECT_EQ(at(left + int(125 * s), cy), 0xFF0000u) << "it shows where it went";
  }
}

// Whatever covers the whole stage above the backdrop (a dialog's dim) covers the margins too,
// with the alpha its clips give it: the margin beside the stage's edge darkens as that edge does,
// and brightens again when it goes.
TEST_F(WindowTest, ADimOverTheWholeStageDimsTheMarginsAsMuchAsTheStagesEdge) {
  std::ofstream(dir_ / "dim.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" "
                                     "width=\"100\" height=\"100\"><rect width=\"100\" height=\"100\" "
                                     "fill=\"#000000\" opacity=\"0.5\"/></svg>";
  struct Case {
    int width, height;
    double dialogAlpha;
    double darkened;  // what is left of each channel under the dim
  };
  for (const Case& c : {Case{1920, 1080, 1, 0.5}, Case{768, 1024, 1, 0.5}, Case{1920, 1080, 0.5, 0.75}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", the dialog at alpha " +
                 std::to_string(c.dialogAlpha));
    if (!reopenAtSize(c.width, c.height)) GTEST_SKIP() << "this video driver gives no window of that size";
    auto root = rootWithBackdrop();
    // The dialog: a clip at (0, 0) holding the dim over the whole stage and a red card.
    auto dialog = std::make_shared<Clip>(library_, nullptr);
    auto dim = square("dim.svg", 0, 0);
    dim->scaleX = 8;
    dim->scaleY = 6;
    dialog->addChild(dim);
    dialog->addChild(square("red.svg", 350, 250));
    dialog->alpha = c.dialogAlpha;
    dialog->visible = false;
    root->addChild(dialog);
    stage_.setRoot(root);

    const StageFit fit = fitStage(c.width, c.height);
    const PixelRect area{int(fit.area.x), int(fit.area.y), int(fit.area.width), int(fit.area.height)};
    // A pixel of the stage by its edge, and of the margin beside it.
    const bool wide = area.x > 0;
    const int ex = wide ? area.x + 3 : c.width / 2, ey = wide ? c.height / 2 : area.y + 3;
    const int mx = wide ? area.x - 3 : c.width / 2, my = wide ? c.height / 2 : area.y - 3;
    auto at = [&](int x, int y) {
      cairo_surface_t* frame = window_->frameImage();
      auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(frame));
      return px[y * (cairo_image_surface_get_stride(frame) / 4) + x] & 0xFFFFFF;
    };
    auto expectDarkened = [&](uint32_t before, uint32_t after, const char* what) {
      for (int shift : {16, 8, 0}) {
        const double b = before >> shift & 0xFF, a = after >> shift & 0xFF;
        EXPECT_NEAR(a, b * c.darkened, 2) << what << ": channel at bit " << shift << " was " << b << ", now " << a;
      }
    };
    ASSERT_TRUE(window_->pass(stage_, 16));
    const uint32_t edge = at(ex, ey), margin = at(mx, my);
    EXPECT_EQ(edge, 0x0000FFu) << "the stage's edge shows the backdrop";
    EXPECT_EQ(margin, washed(0x0000FF)) << "the margin shows it washed";

    dialog->visible = true;
    ASSERT_TRUE(window_->pass(stage_, 16));
    expectDarkened(edge, at(ex, ey), "the stage's edge");
    expectDarkened(margin, at(mx, my), "the margin beside it");
    EXPECT_NE(at(c.width / 2, c.height / 2) & 0xFF0000u, 0u) << "the card is on the stage";
    EXPECT_EQ(at(wide ? area.x / 2 : c.width / 2, wide ? c.height / 2 : area.y / 2) & 0xFF0000u,
              at(mx, my) & 0xFF0000u) << "the card, on the stage only, never reaches the margins";

    dialog->visible = false;
    ASSERT_TRUE(window_->pass(stage_, 16));
    EXPECT_EQ(at(ex, ey), edge) << "the dim gone from the stage";
    EXPECT_EQ(at(mx, my), margin) << "and from the margin";
  }
}

TEST_F(WindowTest, ActivationIsHandedOnOnlyWhenItChanges) {
  // Drains the events queued by opening the window, so that the next pass handles just the four
  // pushed below.
  window_->pass(stage_, 0);
  activations_.clear();  // whatever the driver said while opening
  push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  push(windowEvent(SDL_WINDOWEVENT_RESTORED));
  push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  window_->pass(stage_, 0);
  // Four events make two changes: losing focus gives false, minimising an already inactive window
  // adds nothing, and restoring and regaining focus together give a single true.
  EXPECT_EQ(activations_, (std::vector<bool>{false, true}));
}

TEST_F(WindowTest, TheLoopFollowsRealTimeDrawsTheStageAndEndsWhenClosed) {
  int passes = 0;
  double before = stage_.clock().now();
  // The callback is asked before each pass, so the fourth call, where passes becomes 4, ends the
  // loop without a pass of its own.
  window_->run(stage_, [&] { return ++passes <= 3; });
  EXPECT_EQ(passes, 4) << "three passes, then keepRunning said no";
  EXPECT_GT(stage_.clock().now(), before) << "the clock moved on with real time";
  // Only an upper bound can be checked in real time: however long the machine stalls, one pass
  // adds at most kMaxStepMs.
  EXPECT_LE(stage_.clock().now() - before, 3 * GameWindow::kMaxStepMs);

  cairo_surface_t* frame = window_->frameImage();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(window_->pixelWidth(), cairo_image_surface_get_width(frame));
  auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(frame));
  int stride = cairo_image_surface_get_stride(frame) / 4;
  int w = window_->pixelWidth(), h = window_->pixelHeight();
  // Stage point (450, 350) is the centre of the red square, scaled to pixels; pixel 0 is the top
  // left corner, where nothing is drawn.
  EXPECT_EQ(px[(h * 350 / 600) * stride + w * 450 / 800] & 0xFFFFFF, 0xFF0000u) << "the drawing shows";
  EXPECT_EQ(px[0] & 0xFFFFFF, 0xFFFFFFu) << "the rest is cleared to white";

  push(windowEvent(SDL_WINDOWEVENT_CLOSE));
  passes = 0;
  // The limit of 1000 stops the test from hanging should the close be missed. The pass after the
  // loop still answers false, so being closed lasts.
  window_->run(stage_, [&] { return ++passes < 1000; });
  EXPECT_EQ(passes, 1) << "the close ends the loop in its first pass";
  EXPECT_FALSE(window_->pass(stage_, 16));
}

TEST_F(WindowTest, TheLoopStepsOnItsClockWithTheWorkBetweenFramesAndTheOverlay) {
  reopenOnTestClock();
  RightHalfOverlay overlay(library_);
  int pumps = 0;
  window_->loop().addBetweenFrames([&] { ++pumps; });
  window_->loop().setOverlay(&overlay);
  // The clock moves before each pass: 40 ms, a 3 s stall, then 10 ms.
  const double moves[] = {40, 3000, 10};
  int passes = 0;
  double before = stage_.clock().now();
  window_->run(stage_, [&] {
    // Checked before moves is indexed, so the fourth call reads nothing past the end. Moving the
    // clock here puts the whole 40 ms into the pass that follows.
    if (passes == 3) return false;
    nowMs_ += moves[passes++];
    return true;
  });
  EXPECT_EQ(pumps, 3) << "the work between frames runs once a pass";
  EXPECT_EQ(overlay.steps, (std::vector<double>{40, GameWindow::kMaxStepMs, 10})) << "the stall is clamped";
  EXPECT_DOUBLE_EQ(stage_.clock().now() - before, 40 + GameWindow::kMaxStepMs + 10) << "the game moves as the overlay";
  EXPECT_EQ(overlay.surfaceWidth, window_->pixelWidth());
  EXPECT_EQ(pixelAt(650, 150), 0x0000FFu) << "the overlay is drawn";
  EXPECT_EQ(pixelAt(450, 350), 0xFF0000u) << "the game under it too";
  EXPECT_EQ(stage_.root()->parent(), nullptr) << "the game's root is its own again after the loop";

  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 600;
  e.motion.y = 100;
  push(e);
  // Only x changes and both motions wait for the same pass, which shows that each event is routed
  // by its own point: 600 is in the overlay's half, 100 is not.
  e.motion.x = 100;
  push(e);
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_DOUBLE_EQ(overlay.own.pointer().x, 600) << "a point the overlay takes goes to it";
  EXPECT_DOUBLE_EQ(stage_.pointer().x, 100) << "the rest to the game";

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  push(key);
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_EQ(overlay.backsOffered, 1);
  EXPECT_EQ(backs_, 0) << "the overlay used the Back key";
  // The second press is still offered to the overlay first; its refusal is what lets the press
  // reach the game's handler.
  overlay.usesBack = false;
  push(key);
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_EQ(backs_, 1) << "an overlay that does not use it leaves it to the game";
}


TEST_F(WindowTest, APassSendsOnlyWhatChangedAndNothingWhenIdle) {
  for (bool windowSurface : {true, false}) {
    SCOPED_TRACE(windowSurface ? "into the window's pixels" : "through a texture");
    GameWindow::Options options;
    options.windowSurface = windowSurface;
    reopenOnTestClock(options);
    if (windowSurface && !window_->drawsIntoWindowSurface()) GTEST_SKIP() << "this video driver has no window surface";
    EXPECT_EQ(window_->drawsIntoWindowSurface(), windowSurface);
    const int w = window_->pixelWidth(), h = window_->pixelHeight();
    const PixelRect all{0, 0, w, h};

    ASSERT_TRUE(window_->pass(stage_, 16));
    EXPECT_EQ(window_->lastSent(), (std::vector<PixelRect>{all})) << "the first frame is sent whole";
    ASSERT_TRUE(window_->pass(stage_, 16));
    EXPECT_TRUE(window_->lastSent().empty()) << "nothing moved: nothing is sent";

    // The red square moves right by 50: the pixels it left and those it covers now change.
    stage_.root()->children()[0]->x = 450;
    ASSERT_TRUE(window_->pass(stage_, 16));
    ASSERT_FALSE(window_->lastSent().empty());
    PixelRect sent;
    long long area = 0;
    // Two measures of what was sent: the bounding box shows that enough was covered, the summed
    // area that not too much was. Overlapping rectangles count twice in the sum.
    for (const PixelRect& r : window_->lastSent()) sent = unite(sent, r), area += r.area();
    // The edges of the old place (400 to 500) and the new one (450 to 550) together, in pixels.
    // The checks allow one pixel for rounding. At 800 by 600 the changed part is 150 by 100, or
    // 15000 pixels, against a limit of 120000.
    const int left = 400 * w / 800, right = 550 * w / 800, top = 300 * h / 600, bottom = 400 * h / 600;
    EXPECT_LE(sent.x, left + 1);
    EXPECT_GE(sent.right(), right - 1);
    EXPECT_LE(sent.y, top + 1);
    EXPECT_GE(sent.bottom(), bottom - 1);
    EXPECT_LT(area, all.area() / 4) << "only the square's neighbourhood is sent";
    EXPECT_EQ(pixelAt(425, 350), 0xFFFFFFu) << "the place it left is white again";
    EXPECT_EQ(pixelAt(525, 350), 0xFF0000u) << "it shows where it went";

    // An expose (the window was covered) sends the whole frame again, though nothing moved.
    push(windowEvent(SDL_WINDOWEVENT_EXPOSED));
    ASSERT_TRUE(window_->pass(stage_, 16));
    EXPECT_EQ(window_->lastSent(), (std::vector<PixelRect>{all}));
    EXPECT_EQ(pixelAt(525, 350), 0xFF0000u);
    ASSERT_TRUE(window_->pass(stage_, 16));
    EXPECT_TRUE(window_->lastSent().empty());
    // The stage outlives the round, and the next round's expected edges start from x 400 again.
    stage_.root()->children()[0]->x = 400;
  }
}

TEST_F(WindowTest, QueuedArtIsPreparedAfterTheFrameIsSent) {
  reopenOnTestClock();
  auto blue = std::make_shared<Clip>(library_, nullptr, Clip::Kind::Shape);
  blue->initShape(library_.addArt("blue.svg", {0, 0, 100, 100}));
  renderer_->prepareLater(blue, window_->pixelWidth(), window_->pixelHeight());
  const size_t before = renderer_->stats().drawingsRasterised;
  // The test clock stands still, so by the window's own reckoning drawing the frame takes no time
  // and the rest of the pass is free for the queue.
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_EQ(window_->lastSent().size(), 1u) << "the frame was sent";
  EXPECT_EQ(renderer_->preparesQueued(), 0u) << "the pass had time over for the queued drawing";
  EXPECT_EQ(renderer_->stats().drawingsRasterised, before + 2) << "the red square, then the blue one";
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_EQ(renderer_->stats().drawingsRasterised, before + 2) << "nothing is made twice";
}

TEST_F(WindowTest, IdleWorkIsASliceInPassesWithTimeOverOnceNoArtIsQueued) {
  reopenOnTestClock();
  int slices = 0;
  bool slow = false;
  // Counts the call and answers true each time, so the counts below show that even then a pass
  // runs no more than one slice.
  window_->setIdleWork([&] { return ++slices > 0; });
  window_->loop().addBetweenFrames([&] {
    // Runs inside the pass, so the 20 ms count against that pass. Without it the clock does not
    // move and every pass has time over.
    if (slow) nowMs_ += 20;  // a pass that takes longer than half a frame
  });
  auto blue = std::make_shared<Clip>(library_, nullptr, Clip::Kind::Shape);
  blue->initShape(library_.addArt("blue.svg", {0, 0, 100, 100}));
  renderer_->prepareLater(blue, window_->pixelWidth(), window_->pixelHeight());
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_EQ(renderer_->preparesQueued(), 0u);
  // The queue is empty by the end of this pass, yet the slice waits for the next one: a pass that
  // prepared art does no idle work as well.
  EXPECT_EQ(slices, 0) << "queued art comes first";
  ASSERT_TRUE(window_->pass(stage_, 16));
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_EQ(slices, 2) << "one slice a pass";
  slow = true;
  ASSERT_TRUE(window_->pass(stage_, 16));
  EXPECT_EQ(slices, 2) << "none in a pass without time over";
}

}  // namespace
}  // namespace plum::test
