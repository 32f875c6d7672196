// The painter's picture of one clip, made ready ahead: a paint after preparing rasterises nothing
// and is the very picture a cold paint makes, of the clip as it is at the paint.

#include <algorithm>
#include <functional>
#include <string>

#include "RenderFixture.h"
#include "platform/render/ClipPainter.h"

namespace plum::test {
namespace {

constexpr int kW = 400, kH = 300;
constexpr ColorMatrix kSwapRedBlue = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};

// A figure on a screen, placed and scaled there as the end screen has it: a body, a hair group
// with a hidden second style, a masked necklace, and a name tag.
class SavedPictureTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    screen = group();
    screen->addChild(shape(block("backdrop.svg", {0, 0, 800, 600}, "#E0C0F0")));
    figure = group(220, 40);
    figure->scaleX = figure->scaleY = 0.8;
    screen->addChild(figure);
    figure->addChild(shape(drawing("body.svg", {0, 0, 200, 260}, "<ellipse cx=\"100\" cy=\"130\" rx=\"90\" ry=\"120\" fill=\"#F0B090\"/>"), 40, 20));
    hair = group(60, 0);
    figure->addChild(hair);
    hair->addChild(shape(block("hair1.svg", {0, 0, 160, 90}, "#6A3010")));
    otherStyle = shape(block("hair2.svg", {0, 0, 160, 120}, "#202080"));
    otherStyle->visible = false;
    hair->addChild(otherStyle);
    necklace = shape(block("necklace.svg", {0, 0, 120, 30}, "#FFD700"), 80, 200);
    clasp = shape(drawing("clasp.svg", {0, 0, 40, 40}, "<circle cx=\"20\" cy=\"20\" r=\"20\"/>"), 120, 195);
    figure->addChild(necklace);
    figure->addChild(clasp);
    necklace->setMask(clasp.get());
    TextStyle style;
    style.size = 20;
    figure->addChild(text("Plum", style, 90, 250));
  }
  Bitmap paint(RendererPainter& painter) { return painter.paint(*figure, kW, kH, kWhiteBackground); }
  // A cold paint by a renderer of its own: what the picture must be.
  Bitmap cold() {
    Renderer fresh(artDir_);
    RendererPainter painter(fresh);
    return paint(painter);
  }
  // Runs the painter's slices to the end; the most new drawings any one of them made.
  size_t prepareAll(RendererPainter& painter, int& slices) {
    size_t most = 0;
    slices = 0;
    for (size_t made = renderer_->stats().drawingsRasterised; painter.prepareNext() && slices < 1000; ++slices) {
      most = std::max(most, renderer_->stats().drawingsRasterised - made);
      made = renderer_->stats().drawingsRasterised;
    }
    return most;
  }
  std::shared_ptr<Clip> screen, figure, hair, otherStyle, necklace, clasp;
};

TEST_F(SavedPictureTest, APreparedPictureIsPaintedWithoutRasterisingAndIsTheSamePicture) {
  RendererPainter painter(*renderer_);
  painter.prepareLater(*figure, kW, kH);
  EXPECT_TRUE(painter.preparing());
  EXPECT_EQ(renderer_->stats().drawingsRasterised, 0u) << "nothing is made when it is asked for";
  int slices = 0;
  EXPECT_LE(prepareAll(painter, slices), 2u) << "a slice makes one drawing (a masked one with its mask)";
  EXPECT_FALSE(painter.preparing());
  EXPECT_GT(slices, 3);
  EXPECT_LE(slices, 5) << "four drawings and a text in four slices, and the walk's end: a clip that "
                          "makes nothing takes no slice of its own";
  EXPECT_EQ(renderer_->stats().drawingsRasterised, 4u) << "every shown drawing, the hidden style not";

  const RenderStats before = renderer_->stats();
  Bitmap picture = paint(painter);
  EXPECT_EQ(renderer_->stats().drawingsRasterised, before.drawingsRasterised) << "the paint only composes";
  EXPECT_EQ(renderer_->stats().textsRasterised, before.textsRasterised);
  EXPECT_TRUE(picture.pixels == cold().pixels) << "byte for byte the picture of a cold paint";
  EXPECT_FALSE(painter.prepareNext()) << "nothing left";
}

TEST_F(SavedPictureTest, ALookChangedAfterPreparingIsPaintedAsItIsAtThePaint) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case kCases[] = {
      {"another hair style shown", [&] { hair->children().front()->visible = false, otherStyle->visible = true; }},
      {"a colour put on the hair", [&] { hair->filters = {kSwapRedBlue}; }},
      {"the necklace moved", [&] { necklace->y += 12; }},
      {"the figure placed elsewhere and scaled on the screen", [&] { figure->x = 10, figure->scaleX = 1.3; }},
      {"the necklace taken off", [&] { necklace->visible = false; }},
  };
  for (const Case& c : kCases) {
    RendererPainter painter(*renderer_);
    painter.prepareLater(*figure, kW, kH);
    int slices = 0;
    prepareAll(painter, slices);
    c.change();
    EXPECT_TRUE(paint(painter).pixels == cold().pixels) << c.what << ": the look as it is now, not as prepared";
  }
}

TEST_F(SavedPictureTest, AChangeHalfwayAndAGoneClipEndTheWalkCleanly) {
  RendererPainter painter(*renderer_);
  painter.prepareLater(*figure, kW, kH);
  ASSERT_TRUE(painter.prepareNext());
  hair->removeChild(otherStyle.get());
  otherStyle.reset();
  necklace->visible = false;
  int slices = 0;
  prepareAll(painter, slices);
  EXPECT_TRUE(paint(painter).pixels == cold().pixels);

  painter.prepareLater(*figure, kW, kH);  // the figure goes before the walk ends
  screen->removeChild(figure.get());
  figure.reset();
  hair.reset(), necklace.reset(), clasp.reset();
  EXPECT_FALSE(painter.prepareNext());
  EXPECT_FALSE(painter.preparing());
}

}  // namespace
}  // namespace plum::test
