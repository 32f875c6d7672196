// The hair pieces' style clips remember each piece's last style in its counter, and the restore
// frame shows it again.

#include "../GameFixture.h"

namespace plum::test {
namespace {

// Stops at the start of the first styling visit. A test that needs Next has to finish that visit
// itself.
class StyleClipsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    walkToStyling();
  }
  Clip& style(int strand) { return at("mainmodelMC_mc/hairMC_mc/h" + std::to_string(strand) + "_mc/h01_mc"); }
  Clip& backStyle() { return at("mainmodelMC_mc/backhairMC_mc/h01_mc"); }
  // Counters are numbered from 1 like the strands; number 10 belongs to the back hair.
  double& counter(int n) { return root().playthrough.c[n - 1]; }
};

TEST_F(StyleClipsTest, StyleFramesWriteTheCounterAndTheRestoreShowsItAgain) {
  struct Case { const char* what; int strand; double counterBefore; std::vector<int> frames; int shows; double counterAfter; };
  // Frame 15 is the front restore. In the second case frame 7 writes 7, frame 21 leaves it, and 15
  // reads it back. In the third, 9 is overwritten with 1, because frame 14 lands on style 1.
  const Case cases[] = {
      {"never styled: the restore shows style 1", 2, 0, {13, 15}, 1, 1},
      {"style 7, covered by a styling animation, restored", 3, 0, {7, 21, 15}, 7, 7},
      {"frame 14 shows frame 1", 4, 0, {9, 14}, 1, 1},
      {"the unstyled frame leaves the counter", 5, 0, {6, 13}, 13, 6},
  };
  for (const auto& c : cases) {
    counter(c.strand) = c.counterBefore;
    for (int f : c.frames) style(c.strand).showFrame(f);
    EXPECT_EQ(style(c.strand).currentFrame(), c.shows) << c.what;
    EXPECT_EQ(counter(c.strand), c.counterAfter) << c.what;
  }
  backStyle().showFrame(3);
  backStyle().showFrame(1);
  // Set by hand while style 1 is showing, so the restore can reach 3 only by reading the counter,
  // not the last frame shown.
  counter(10) = 3;
  backStyle().showFrame(7);
  EXPECT_EQ(backStyle().currentFrame(), 3) << "the back hair restores its remembered style";
  EXPECT_EQ(counter(10), 3);
}

TEST_F(StyleClipsTest, AfterTheMakeupBackTheRestorePutsEightStrandsOnStyleOne) {
  finishFirstStylingVisit();  // Next waits for the end of the first visit
  for (int s = 1; s <= 9; ++s) style(s).showFrame(8);
  backStyle().showFrame(2);
  click("nextBut1");
  click("backBut11");
  // Every strand was on style 8 before leaving, so strand 9 and the back hair show what a kept
  // style looks like beside the eight that fall back to 1.
  for (int s = 1; s <= 9; ++s) style(s).showFrame(15);
  backStyle().showFrame(7);
  for (int s = 1; s <= 8; ++s) EXPECT_EQ(style(s).currentFrame(), 1) << "strand " << s;
  EXPECT_EQ(style(9).currentFrame(), 8);
  EXPECT_EQ(backStyle().currentFrame(), 2);
}

}  // namespace
}  // namespace plum::test
