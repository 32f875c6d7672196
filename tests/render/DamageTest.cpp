// Frames composed into the window's own pixels: only what changed is recomposed, and the result
// is always the picture a whole new frame would show.

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "platform/render/Damage.h"

namespace plum::test {
namespace {

// The renderer under test lives through a whole test and carries its rasters and last frame from
// one call to the next, while the picture it is judged by comes from a new renderer each time. A
// pixel that should have been repainted but was not therefore shows up as a difference.
class DamageTest : public RenderFixture {
 protected:
  // Half the 800 x 600 stage each way, so one stage unit is half a device pixel. The cases below
  // count on it: x += 2.0 is a step of exactly one pixel, x += 0.3 a step of 0.15.
  static constexpr int kW = 400, kH = 300;
  void SetUp() override {
    RenderFixture::SetUp();
    target_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  }
  void TearDown() override {
    // The fixture owns the surface through a raw pointer, so this gives back the reference that
    // SetUp created.
    cairo_surface_destroy(target_);
    RenderFixture::TearDown();
  }
  // Hands on the reference that renderFrame returns. A test that goes on using the list takes a
  // copy, as the case loop below does.
  const std::vector<PixelRect>& frame(const Clip& root) {
    return renderer_->renderFrame(root, target_, exactFit(kW, kH));
  }
  // Pixels of the target that differ from a whole fresh picture of `root` over white, counted.
  int differences(const Clip& root, std::string& first) {
    // Made anew on each call, so no cached raster and no earlier frame can hide the same mistake
    // on both sides.
    Renderer fresh(artDir_);
    fresh.setKeepCompact(false);  // every raster open: the plainest way to the picture
    Bitmap want = fresh.renderToBitmap(root, kW, kH, exactFit(kW, kH), kWhiteBackground);
    // The pixels are read straight from memory, so cairo must first finish any drawing still
    // pending on the surface.
    cairo_surface_flush(target_);
    const unsigned char* data = cairo_image_surface_get_data(target_);
    int stride = cairo_image_surface_get_stride(target_), count = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // In RGB24 the top byte of a pixel is unused and may hold anything, so both sides are cut
        // down to their 24 colour bits.
        uint32_t got = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
        uint32_t expected = want.at(x, y) & 0xFFFFFF;
        // The order of the two tests matters: count goes up just for a pixel that differs, and the
        // text is written at the first one, in row order. When nothing differs, `first` keeps
        // whatever it held before.
        if (got != expected && count++ == 0)
          first = "at " + std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(got) +
                  " expected " + std::to_string(expected);
      }
    return count;
  }
  void fill(uint32_t colour) {
    cairo_surface_flush(target_);
    auto* data = cairo_image_surface_get_data(target_);
    int stride = cairo_image_surface_get_stride(target_);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) reinterpret_cast<uint32_t*>(data + y * stride)[x] = colour;
    // These pixels were written behind cairo's back. Marking the surface dirty makes cairo drop
    // what it may have cached of the old contents.
    cairo_surface_mark_dirty(target_);
  }
  cairo_surface_t* target_ = nullptr;
};

// A screen: an opaque backdrop, a half-transparent sprite, a masked sprite, a text line, a
// brightened group. Each change is followed by a frame that must equal a whole new picture.
TEST_F(DamageTest, EveryChangeRecomposesOnlyItsPixelsAndTheFrameEqualsAWholeNewOne) {
  auto root = group();
  root->addChild(shape(block("backdrop.svg", {0, 0, 800, 600}, "#E0C0F0")));
  // A figure over the whole stage, mostly clear: large enough to be kept packed, as the backdrop is.
  auto figure = shape(drawing("figure.svg", {0, 0, 800, 600},
                              "<ellipse cx=\"260\" cy=\"260\" rx=\"150\" ry=\"210\" fill=\"#F2C9A0\" "
                              "stroke=\"#3D1F47\" stroke-width=\"5\"/><circle cx=\"620\" cy=\"420\" r=\"40\" "
                              "fill=\"#3D1F47\" fill-opacity=\"0.5\"/>"));
  root->addChild(figure);
  auto sprite = shape(block("sprite.svg", {0, 0, 80, 80}, "#FF0000"), 100, 100);
  sprite->alpha = 0.6;
  root->addChild(sprite);
  // Overlaps the half-transparent sprite in stage 140..180 by 120..180, so a change of their order
  // alters real pixels and the swap case has something to repaint.
  auto other = shape(block("other.svg", {0, 0, 80, 80}, "#0000FF"), 140, 120);
  root->addChild(other);
  auto masked = shape(block("masked.svg", {0, 0, 120, 120}, "#00AA00"), 400, 300);
  auto spot = shape(drawing("spot.svg", {0, 0, 60, 60}, "<circle cx=\"30\" cy=\"30\" r=\"30\" fill=\"#000\"/>"), 420,
                    320);
  root->addChild(masked);
  root->addChild(spot);
  masked->setMask(spot.get());
  TextStyle style;
  style.size = 24;
  root->addChild(text("Hello", style, 500, 80));
  auto glow = group(600, 400);
  glow->addChild(shape(block("glow.svg", {0, 0, 60, 60}, "#884400")));
  root->addChild(glow);

  struct Case {
    const char* what;
    std::function<void()> change;
    bool damages;
    double mostOfTheTarget;  // the damaged share of the target's pixels is below this
  };
  // The changes add up: each case starts from the scene the one before it left, so their order
  // matters. The sprite goes from device x 50 to 51, then to 51.15, which snaps back to 51. The
  // other sprite is no longer snapped once it is scaled, so the same 0.3 does damage there.
  // Setting x to 800 with scaleX -1 lays the mirrored figure back over stage 0..800. A share of
  // 0.2 allows 24,000 of the 120,000 pixels; 1.01 allows the whole target.
  const Case kCases[] = {
      {"nothing", [] {}, false, 0},
      {"a sprite moves by a whole pixel", [&] { sprite->x += 2.0; }, true, 0.2},
      {"a sprite moves by less than a pixel: snapped, the same picture", [&] { sprite->x += 0.3; }, false, 0},
      {"a sprite fades", [&] { sprite->alpha = 0.3; }, true, 0.2},
      {"a sprite is hidden", [&] { other->visible = false; }, true, 0.2},
      {"nothing again", [] {}, false, 0},
      {"a sprite is shown", [&] { other->visible = true; }, true, 0.2},
      {"two sprites swap places in the order", [&] { root->bringToFront(sprite.get()); }, true, 0.2},
      {"a sprite is scaled", [&] { other->scaleX = 1.3; }, true, 0.2},
      {"a scaled sprite moves by part of a pixel", [&] { other->x += 0.3; }, true, 0.2},
      {"the mask moves", [&] { spot->x += 25; }, true, 0.2},
      {"the masked sprite moves", [&] { masked->y -= 10; }, true, 0.2},
      {"a group brightens", [&] { glow->brightness = 0.5; }, true, 0.2},
      {"the group brightens more", [&] { glow->brightness = 0.8; }, true, 0.2},
      {"the figure moves by whole pixels", [&] { figure->x += 6; }, true, 1.01},
      {"the figure is mirrored", [&] { figure->scaleX = -1; figure->x = 800; }, true, 1.01},
      {"a sprite moves over the mirrored figure", [&] { sprite->y += 40; }, true, 0.2},
      {"the backdrop moves", [&] { root->children().front()->x = 30; }, true, 1.01},
  };
  fill(0x123456);  // what the window held before: the first frame replaces all of it
  EXPECT_EQ(frame(*root).size(), 1u);
  std::string at;
  // Any pixel the first frame had missed would still hold the fill colour and be counted here.
  EXPECT_EQ(differences(*root, at), 0) << "the first frame " << at;
  for (const Case& c : kCases) {
    c.change();
    // Copied, so the list stays as it was for the checks that follow.
    const std::vector<PixelRect> damage = frame(*root);
    EXPECT_EQ(!damage.empty(), c.damages) << c.what;
    EXPECT_LE(damage.size(), Renderer::kMaxDamageRects) << c.what;
    long long area = 0;
    for (const PixelRect& r : damage) area += r.area();
    EXPECT_LE(double(area), c.mostOfTheTarget * kW * kH) << c.what << ": only the changed pixels";
    // Checked after the cases without damage too: there the frame repainted nothing, and the
    // pixels kept from before must still equal a fresh picture.
    EXPECT_EQ(differences(*root, at), 0) << c.what << ": " << at;
  }
}

TEST_F(DamageTest, AnOpaqueBackdropOverTheWholeTargetReplacesItWithoutAClear) {
  struct Case {
    const char* what;
    Rect backdrop;
    const char* fill;
    int clears;
  };
  // The second backdrop ends at device row 280 of 300, so 20 rows would keep the old contents if
  // nothing cleared them. The third covers everything, but what lies beneath would show through
  // it.
  const Case kCases[] = {
      {"an opaque backdrop over everything", {0, 0, 800, 600}, "#E0C0F0", 0},
      {"a backdrop that leaves a strip uncovered", {0, 0, 800, 560}, "#E0C0F0", 1},
      {"a see-through backdrop", {0, 0, 800, 600}, "rgba(0,0,255,0.5)", 1},
  };
  int n = 0;
  for (const Case& c : kCases) {
    auto root = group();
    // The index is raised here and read again on the next line, giving b0 with s1, then b1 with
    // s2, so no case shares a drawing with another.
    root->addChild(shape(block("b" + std::to_string(n++) + ".svg", c.backdrop, c.fill)));
    root->addChild(shape(block("s" + std::to_string(n) + ".svg", {0, 0, 50, 50}, "#FF0000"), 10, 10));
    fill(0x123456);
    // The target was just overwritten by hand and the tree is a new one, so what the renderer
    // remembers of its last frame no longer describes either.
    renderer_->forgetFrame();
    // The counter runs on from case to case, so each case looks at its increase.
    size_t before = renderer_->stats().framesCleared;
    frame(*root);
    EXPECT_EQ(int(renderer_->stats().framesCleared - before), c.clears) << c.what;
    std::string at;
    EXPECT_EQ(differences(*root, at), 0) << c.what << ": " << at;
  }
}

// The intro over the title screen: what an opaque drawing over the whole target hides is neither
// rasterised nor painted, and shows as soon as the drawing no longer hides it.
TEST_F(DamageTest, WhatAnOpaqueDrawingOverEverythingHidesIsNeitherRasterisedNorPainted) {
  constexpr ColorMatrix kHalfAlpha = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5, 0};
  struct Case {
    const char* what;
    Rect cover;
    const char* fill;
    std::function<void(Clip& holder)> setUp;  // on the clip that holds the cover
    bool hides;
  };
  // The scaled cover is 840 units wide and still spans the target, yet it must not count as
  // hiding: covering the area is not enough, its edges must also fall on whole pixels.
  const Case kCases[] = {
      {"an opaque drawing over everything", {0, 0, 800, 600}, "#203040", [](Clip&) {}, true},
      {"one larger than the target", {-20, -20, 840, 640}, "#203040", [](Clip&) {}, true},
      {"one that leaves a strip uncovered", {0, 0, 800, 560}, "#203040", [](Clip&) {}, false},
      {"a see-through one", {0, 0, 800, 600}, "rgba(0,0,255,0.5)", [](Clip&) {}, false},
      {"one faded a little", {0, 0, 800, 600}, "#203040", [](Clip& h) { h.alpha = 0.9; }, false},
      {"one under a filter that halves alpha", {0, 0, 800, 600}, "#203040",
       [&](Clip& h) { h.filters = {kHalfAlpha}; }, false},
      {"one in a brightened group", {0, 0, 800, 600}, "#203040", [](Clip& h) { h.brightness = 0.4; }, false},
      {"one scaled, so not at whole pixels", {0, 0, 800, 600}, "#203040", [](Clip& h) { h.scaleX = 1.05; }, false},
  };
  int n = 0;
  for (const Case& c : kCases) {
    // Names that are new in each case mean no raster can be left over from an earlier one, which
    // the exact counts below depend on.
    const std::string id = std::to_string(n++);
    auto root = group();
    root->addChild(shape(block("back" + id + ".svg", {0, 0, 800, 600}, "#E0C0F0")));
    root->addChild(shape(block("under" + id + ".svg", {0, 0, 80, 80}, "#FF0000"), 100, 100));
    auto masked = shape(block("masked" + id + ".svg", {0, 0, 120, 120}, "#00AA00"), 400, 300);
    auto spot = shape(drawing("spot" + id + ".svg", {0, 0, 60, 60}, "<circle cx=\"30\" cy=\"30\" r=\"30\"/>"), 420, 320);
    root->addChild(masked);
    root->addChild(spot);
    masked->setMask(spot.get());
    auto holder = group();
    holder->addChild(shape(block("cover" + id + ".svg", c.cover, c.fill)));
    root->addChild(holder);
    root->addChild(shape(block("above" + id + ".svg", {0, 0, 50, 50}, "#0000FF"), 10, 10));
    // Applied to the parent, not to the cover itself, so the renderer has to take inherited alpha,
    // filters, brightness and scale into account.
    c.setUp(*holder);

    fill(0x123456);
    renderer_->forgetFrame();
    const size_t before = renderer_->stats().drawingsRasterised;
    frame(*root);
    const size_t made = renderer_->stats().drawingsRasterised - before;
    // Six drawings are in the tree: the backdrop, the red block, the masked one, its mask, the
    // cover and the one above. When the cover hides, the first four are skipped.
    EXPECT_EQ(made, c.hides ? 2u : 6u) << c.what << ": the cover and what lies above it, or everything";
    std::string at;
    EXPECT_EQ(differences(*root, at), 0) << c.what << ": " << at;
    // Where the cover did hide, the drawings beneath were skipped until now, so this frame has to
    // rasterise them as well as repaint.
    holder->visible = false;  // the intro ends
    EXPECT_FALSE(frame(*root).empty()) << c.what;
    EXPECT_EQ(differences(*root, at), 0) << c.what << ", uncovered: " << at;
  }
}

TEST(DamageRects, MergeJoinsOverlapsDropsEmptiesAndKeepsToTheLimit) {
  struct Case {
    const char* what;
    std::vector<PixelRect> in;
    size_t maxRects;
    std::vector<PixelRect> out;
  };
  // Rectangles are x, y, width, height. In the chain the first two are apart until the third,
  // spanning x 8..22, touches both, so one pass over neighbours would not be enough. In the last
  // case the pair with the gap of 2 is joined into a width of 22, gap included, to get from three
  // down to two.
  const Case kCases[] = {
      {"apart", {{0, 0, 10, 10}, {50, 50, 10, 10}}, 8, {{0, 0, 10, 10}, {50, 50, 10, 10}}},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, 8, {{0, 0, 15, 15}}},
      {"a chain of overlaps", {{0, 0, 10, 10}, {20, 0, 10, 10}, {8, 0, 14, 5}}, 8, {{0, 0, 30, 10}}},
      {"empties", {{0, 0, 0, 10}, {3, 3, 4, -1}, {1, 1, 2, 2}}, 8, {{1, 1, 2, 2}}},
      {"past the limit, the closest pair", {{0, 0, 10, 10}, {12, 0, 10, 10}, {200, 200, 10, 10}}, 2,
       {{0, 0, 22, 10}, {200, 200, 10, 10}}},
  };
  // The vectors are compared element by element, so the order of the result is part of what is
  // checked.
  for (const Case& c : kCases) EXPECT_EQ(render::mergeRects(c.in, c.maxRects), c.out) << c.what;
}

}  // namespace
}  // namespace plum::test
