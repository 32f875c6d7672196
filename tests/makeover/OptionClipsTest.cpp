// Reveal clips bring the chosen item in.

#include "../GameFixture.h"

namespace plum::test {
namespace {

class OptionClipsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    walkToStyling();
  }
};

TEST_F(OptionClipsTest, ChosenItemsComeInByFlashFadeOrGrowingMask) {
  Clip& dress = at("mainmodelMC_mc/fulldress_mc");
  dress.showFrame(4);
  // Looked up only after the frame is shown, because the frame decides which children the clip
  // has; on frame 7 below it has none.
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
  // l2 is seen through m1, so the mask must be that very clip, and it must be playing for the
  // visible area to change.
  EXPECT_EQ(l2.mask(), &m1);
  EXPECT_TRUE(m1.isPlaying());

  Clip& brow = at("mainmodelMC_mc/headmc/mainMc/eye/eyebrow");
  brow.showFrame(3);
  Clip& r3 = at("mainmodelMC_mc/headmc/mainMc/eye/eyebrow/r3");
  EXPECT_EQ(r3.alpha, 0);
  stage().advance(500);
  // Halfway through a 1000 ms fade, 1 - (1 - 0.5)^5 gives 0.96875, where a linear fade would stand
  // at 0.5.
  EXPECT_NEAR(r3.alpha, 1 - 0.5 * 0.5 * 0.5 * 0.5 * 0.5, 0.02) << "strong ease-out";
}

}  // namespace
}  // namespace plum::test
