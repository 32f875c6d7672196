// The colour screen on the real figure: one colour at a time on the ten hair pieces, Reset,
// Next and Back.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../GameFixture.h"
#include "colour/ColourStation.h"
#include "shell/ClientFigure.h"

namespace plum::test {
namespace {

class ColourStationTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    walkToStyling();
    finishFirstStylingVisit();
    enterColourScreen();
  }
  // By the styling screen's colour button.
  void enterColourScreen() {
    click("colourBut");
    ASSERT_EQ(stage().root()->currentFrame(), 5);
    stage().advance(1000);
  }
  Clip& piece(int n) { return at(hairPiecePath(n)); }
  std::string style(int n) { return std::string(hairPiecePath(n)) + "/h01_mc"; }
  Clip& dyeLayer(int n) { return at(style(n) + "/dye_mc"); }
  // The colour lies on each piece's dyeable layer and nowhere else in the piece.
  void expectColour(int option, const char* what) {
    for (int n = 1; n <= 10; ++n) {
      EXPECT_TRUE(piece(n).filters.empty()) << what << ", piece " << n;
      EXPECT_TRUE(at(style(n) + "/line_mc").filters.empty()) << what << ", piece " << n;
      if (option == 0) {
        EXPECT_TRUE(dyeLayer(n).filters.empty()) << what << ", piece " << n;
      } else {
        ASSERT_EQ(dyeLayer(n).filters.size(), 1u) << what << ", piece " << n;
        EXPECT_EQ(dyeLayer(n).filters[0], colourOptionMatrix(option)) << what << ", piece " << n;
      }
    }
  }
  long sounds(const char* name) {
    long n = 0;
    for (auto& s : devices_.audio.starts()) n += s.name == name;
    return n;
  }
};

TEST_F(ColourStationTest, ASecondColourReplacesTheFirstAndSwatchesAreSilent) {
  EXPECT_FALSE(piece(3).mouseChildren) << "a press on the hair finds the piece itself";
  devices_.audio.clear();
  click("coloropt3_mc");
  click("coloropt5_mc");
  expectColour(5, "option 3 then 5");
  EXPECT_EQ(sounds("btns"), 0);
  EXPECT_EQ(at("coloropt5_mc/lock").filters[0], colourOptionMatrix(5)) << "the swatch shows its colour";
}

TEST_F(ColourStationTest, ResetTakesTheColourOffAndRestoresTheRememberedStyles) {
  root().playthrough.c[1] = 0;  // strand 2 never styled
  root().playthrough.c[2] = 7;  // strand 3 remembers style 7
  click("coloropt1_mc");
  devices_.audio.clear();
  click("resetBut");
  expectColour(0, "after Reset");
  EXPECT_EQ(at("mainmodelMC_mc/hairMC_mc/h2_mc/h01_mc").currentFrame(), 1);
  EXPECT_EQ(at("mainmodelMC_mc/hairMC_mc/h3_mc/h01_mc").currentFrame(), 7);
  EXPECT_EQ(sounds("btns"), 1);
  EXPECT_EQ(stage().root()->currentFrame(), 5) << "the screen stays";
}

TEST_F(ColourStationTest, TheDyedHairIsInThePictureTheSaveDraws) {
  // The fringe's centre in the figure's own coordinates, as the saved picture has them.
  auto fringe = [this] {
    Bitmap picture = devices_.painter.paint(at(kClientFigure), 800, 600, 0xFFFFFFFF);
    return picture.at(400, 98);
  };
  uint32_t plain = fringe();
  click("coloropt3_mc");
  click("nextBut1");
  uint32_t dyed = fringe();
  EXPECT_NE(dyed, plain);
  auto green = [](uint32_t p) { return int(p >> 8 & 0xFF) - int(p >> 16 & 0xFF); };
  EXPECT_GT(green(dyed), green(plain) + 40) << "option 3 turns the brown hair green";
  // The outline of a lock (strand 6's, beside her temple) stays dark plum in the picture.
  uint32_t outline = devices_.painter.paint(at(kClientFigure), 800, 600, 0xFFFFFFFF).at(433, 76);
  EXPECT_EQ(outline & 0xFFFFFF, 0x3D1F47u);
}

TEST_F(ColourStationTest, TheDyeChangesTheHairOfEveryStyleAndLeavesItsOutlines) {
  auto near = [](uint32_t p, uint32_t rgb, int within = 6) {
    for (int shift : {0, 8, 16})
      if (std::abs(int(p >> shift & 0xFF) - int(rgb >> shift & 0xFF)) > within) return false;
    return true;
  };
  // An outline pixel on the edge of a later part of the lock may blend a little of the hair
  // beneath into its plum; a dyed outline is much further off.
  constexpr int kEdgeBlend = 30;
  auto paint = [this](int n) { return devices_.painter.paint(piece(n), 800, 600, 0xFFFFFFFF); };
  for (int n = 1; n <= 10; ++n) {
    std::vector<int> styles = n <= kFrontStrands ? std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 21}
                                                 : std::vector<int>{1, 2, 3, 4, 8};
    for (int frame : styles) {
      at(style(n)).showFrame(frame);
      removeColour(root());
      Bitmap plain = paint(n);
      applyColourOption(root(), 3);
      Bitmap dyed = paint(n);
      Rect box = at(style(n)).localBounds();
      int outline = 0, hair = 0, outlineDyed = 0, hairKept = 0;
      for (int y = std::max(0, int(box.y)); y < std::min(600, int(box.bottom())); ++y)
        for (int x = std::max(0, int(box.x)); x < std::min(800, int(box.right())); ++x) {
          if (near(plain.at(x, y), 0x3D1F47)) {
            ++outline;
            outlineDyed += !near(dyed.at(x, y), 0x3D1F47, kEdgeBlend);
          } else if (near(plain.at(x, y), 0x8B5A2B)) {
            ++hair;
            hairKept += near(dyed.at(x, y), 0x8B5A2B);
          }
        }
      SCOPED_TRACE("piece " + std::to_string(n) + ", style " + std::to_string(frame));
      EXPECT_GT(outline, 20) << "the style has its dark outline";
      EXPECT_GT(hair, 20) << "the style has its brown hair";
      EXPECT_EQ(outlineDyed, 0) << "outline pixels the dye reached";
      EXPECT_EQ(hairKept, 0) << "hair pixels the dye missed";
    }
  }
}

TEST_F(ColourStationTest, NextKeepsTheColourAndBackTakesItOff) {
  click("coloropt2_mc");
  click("nextBut1");
  EXPECT_EQ(stage().root()->currentFrame(), 6);
  expectColour(2, "on the make-up screen");
  EXPECT_FALSE(stage().hasHandler(PointerEventType::Click, "colourClick"));

  root().moveTo("page2");
  stage().advance(1000);
  enterColourScreen();
  click("coloropt4_mc");
  click("backBut");
  EXPECT_EQ(stage().root()->currentFrame(), 4);
  expectColour(0, "back on the styling screen");
  EXPECT_TRUE(piece(1).mouseChildren) << "the styling entry gives the release buttons the pointer again";
}

}  // namespace
}  // namespace plum::test
