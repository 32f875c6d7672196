// The styling screen's hint arrow points the child at her hair while the brush waits to be laid on
// it and while it goes over the whole hair; once free styling begins it is gone.

#include <sstream>

#include "../GameFixture.h"
#include "styling/FirstVisit.h"
#include "styling/HairPieces.h"

namespace plum::test {
namespace {

class HintArrowTest : public GameFixture {
 protected:
  /// The point the arrow's tip is at: it is drawn pointing right, its tip in the middle of its
  /// right edge.
  Point tip() {
    Rect r = at(kHintArrow).stageBounds();
    return {r.right(), r.y + r.height / 2};
  }
  /// The front strand whose picture covers `p`, or 0. The back hair's box reaches down past her
  /// neck, so it does not count.
  int strandAt(Point p) {
    for (int piece = 1; piece < kBackHair; ++piece)
      if (Clip* style = pieceClip(root(), piece, kStyleClip); style && style->stageBounds().contains(p))
        return piece;
    return 0;
  }
  void expectPointsAtHair(const char* when) {
    SCOPED_TRACE(when);
    ASSERT_FALSE(at(kHintArrow).stageBounds().empty()) << "the arrow shows";
    Point p = tip();
    EXPECT_NE(strandAt(p), 0) << "the arrow's tip at (" << p.x << ", " << p.y << ") is on no strand";
  }
};

TEST_F(HintArrowTest, PointsAtHerHairUntilTheWholeHairStepEnds) {
  walkToStyling();
  click("icons0_mc");
  Point hair = at(kHairHit).stageBounds().centre();
  for (int i = 0; i < 119; ++i) stage().pointerMove({hair.x + i % 2, hair.y});
  EXPECT_TRUE(at(kHintArrow).stageBounds().empty()) << "no arrow while drying";
  click("icons4_mc");
  ASSERT_EQ(at(kHintArrow).currentFrame(), kArrowForBrush);
  stage().clock().advanceFrames(7);
  expectPointsAtHair("the brush in hand");
  stage().pointerMove(hair);
  stage().pointerUp(hair);
  ASSERT_EQ(at(kHintArrow).currentFrame(), kArrowWholeHair);
  int played = 0;
  for (int frame : {1, 60, 115}) {
    stage().clock().advanceFrames(frame - played);
    played = frame;
    expectPointsAtHair(("the whole-hair animation, frame " + std::to_string(frame)).c_str());
  }
  stage().clock().advanceFrames(120 - played);
  ASSERT_TRUE(at("nextBut1").visible) << "free styling has begun";
  EXPECT_TRUE(at(kHintArrow).stageBounds().empty()) << "the arrow has gone with the step";
}

}  // namespace
}  // namespace plum::test
