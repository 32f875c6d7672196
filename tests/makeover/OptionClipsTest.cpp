// Style clips remember each hair piece's last style; reveal clips bring the chosen item in.

#include "../GameFixture.h"

namespace plum::test {
namespace {

// Drives the hair, dress and face clips by showing frames directly and checks what they remember
// or animate. A style frame writes its number to a counter in the playthrough, and the restore
// frame reads it back, so the order of frames shown matters. The reveal test advances the stage
// clock to see fades run. Tests that go on to the make-up screen must finish the first styling
// visit before pressing Next.
class OptionClipsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    walkToStyling();
  }
  Clip& style(int strand) { return at("mainmodelMC_mc/hairMC_mc/h" + std::to_string(strand) + "_mc/h01_mc"); }
  Clip& backStyle() { return at("mainmodelMC_mc/backhairMC_mc/h01_mc"); }
  // Counters are numbered from 1: strand n uses n, the back hair uses 10, stored at index 9.
  double& counter(int n) { return root().playthrough.c[n - 1]; }
};

TEST_F(OptionClipsTest, StyleFramesWriteTheCounterAndTheRestoreShowsItAgain) {
  struct Case { const char* what; int strand; double counterBefore; std::vector<int> frames; int shows; double counterAfter; };
  // In the second row frame 7 writes 7, frame 21 leaves it alone and frame 15 reads it back.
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
  counter(10) = 3;
  backStyle().showFrame(7);
  EXPECT_EQ(backStyle().currentFrame(), 3) << "the back hair restores its remembered style";
  EXPECT_EQ(counter(10), 3);
}

// Strand 9 and the back hair are the exceptions and keep styles 8 and 2.
TEST_F(OptionClipsTest, AfterTheMakeupBackTheRestorePutsEightStrandsOnStyleOne) {
  finishFirstStylingVisit();  // Next waits for the end of the first visit
  for (int s = 1; s <= 9; ++s) style(s).showFrame(8);
  backStyle().showFrame(2);
  click("nextBut1");
  click("backBut11");
  for (int s = 1; s <= 9; ++s) style(s).showFrame(15);
  backStyle().showFrame(7);
  for (int s = 1; s <= 8; ++s) EXPECT_EQ(style(s).currentFrame(), 1) << "strand " << s;
  EXPECT_EQ(style(9).currentFrame(), 8);
  EXPECT_EQ(backStyle().currentFrame(), 2);
}

TEST_F(OptionClipsTest, ChosenItemsComeInByFlashFadeOrGrowingMask) {
  Clip& dress = at("mainmodelMC_mc/fulldress_mc");
  dress.showFrame(4);
  Clip& d4 = at("mainmodelMC_mc/fulldress_mc/d4");
  EXPECT_EQ(d4.alpha, 0) << "the flash starts from nothing";
  stage().advance(1000);
  EXPECT_EQ(d4.alpha, 1);
  EXPECT_EQ(d4.brightness, 0);
  dress.showFrame(7);
  EXPECT_EQ(dress.children().size(), 0u) << "nothing worn, nothing flashes";

  finishFirstStylingVisit();
  click("nextBut1");  // the make-up screen: the face parts exist on the head's frame 4
  Clip& lip = at("mainmodelMC_mc/headmc/mainMc/lip");
  lip.showFrame(2);
  Clip& l2 = at("mainmodelMC_mc/headmc/mainMc/lip/l2");
  Clip& m1 = at("mainmodelMC_mc/headmc/mainMc/lip/m1");
  EXPECT_EQ(l2.mask(), &m1);
  EXPECT_TRUE(m1.isPlaying());

  Clip& brow = at("mainmodelMC_mc/headmc/mainMc/eye/eyebrow");
  brow.showFrame(3);
  Clip& r3 = at("mainmodelMC_mc/headmc/mainMc/eye/eyebrow/r3");
  EXPECT_EQ(r3.alpha, 0);
  stage().advance(500);
  // Half-way through a one-second fade, 1 - 0.5^5 gives 0.96875.
  EXPECT_NEAR(r3.alpha, 1 - 0.5 * 0.5 * 0.5 * 0.5 * 0.5, 0.02) << "strong ease-out";
}

}  // namespace
}  // namespace plum::test
