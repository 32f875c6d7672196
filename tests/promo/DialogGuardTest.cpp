// Every dialog that can lie over a station keeps the station's stage-wide handlers out of the
// pointer events it takes: the washing station drops the carried bottle wherever the pointer is
// over her head, whatever the click's target, so only the guard keeps it in hand.

#include "../GameFixture.h"

namespace plum::test {
namespace {

class DialogGuardTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    click("playBut");
    click("goBut");
    stage().clock().advanceFrames(washing::kIntroEnd - 1);
  }
  void open(const char* dialog) {
    Clip& d = at(dialog);
    d.visible = true;
    root().clip().bringToFront(&d);
  }
};

TEST_F(DialogGuardTest, NoDialogLetsTheCarriedBottleDropOnHerHead) {
  using namespace washing;
  click(kBottle);
  ASSERT_EQ(at(kBottle).currentFrame(), kItemTaken);
  for (const char* dialog : {"alertMC", "loadedholder", "termMc", "xmlImageHolder", "ratePrompt"}) {
    open(dialog);
    click(kHeadZone);
    EXPECT_EQ(at(kFigure).currentFrame(), kWaiting) << "under " << dialog;
    EXPECT_EQ(at(kCarried).currentFrame(), kCarryBottle) << "under " << dialog << ": the bottle stays in hand";
    at(dialog).visible = false;
  }
  click(kHeadZone);
  EXPECT_EQ(at(kFigure).currentFrame(), kPouring) << "with every dialog closed";
}

}  // namespace
}  // namespace plum::test
