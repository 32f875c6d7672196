// Pointer targeting and dispatch, dragging and handler registration on the stage.

#include <stdexcept>
#include <string>
#include <vector>

#include "CoreFixture.h"

namespace plum::test {
namespace {

// Drives a stage with made-up pointer moves, presses and releases and checks which clip is hit,
// which handlers run and in what order. Every test starts from the same small scene, built afresh
// in SetUp, and reaches its clips by path through at(). Points are in stage coordinates and rely
// on the scene's layout, so moving a clip there changes what the tests hit. Handlers mostly write
// into local variables captured by reference, which the test compares once the pointer calls have
// returned.
class StagePointerTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    art("square.svg", "-50 -50 100 100");
    // The square reaches 50 each way from its origin. So far covers 50 to 150 on both axes, back
    // and ghost cover x 350 to 450, the panel's drawing scaled by 3 covers x 250 to 550, and
    // inner, 20 to the right of the panel's origin, covers x 370 to 470. Later children lie on
    // top: ghost is above panel, and panel above back.
    symbols(R"(<symbol name="Button" frames="1"><art src="square.svg"/></symbol>
               <symbol name="Panel" frames="1">
                 <art src="square.svg" scaleX="3" scaleY="3"/>
                 <child symbol="Button" name="inner" x="20"/>
               </symbol>
               <symbol name="Root" frames="1">
                 <child symbol="Button" name="back" x="400" y="300"/>
                 <child symbol="Panel" name="panel" x="400" y="300"/>
                 <child symbol="Button" name="ghost" x="400" y="300" mouseEnabled="false"/>
                 <child symbol="Button" name="far" x="100" y="100"/>
               </symbol>)");
    stage_.setRoot(library_.create("Root"));
  }
  /// The clip at `path`; a missing one ends the test as failed, not the binary.
  Clip& at(const char* path) {
    Clip* c = stage_.root() ? stage_.root()->find(path) : nullptr;
    if (!c) throw std::runtime_error(std::string("no clip at ") + path);
    return *c;
  }
  // A miss becomes the text "(none)", so a table of cases can expect a miss in the same way as a
  // name.
  std::string targetName(Point p) {
    Clip* t = stage_.targetAt(p);
    return t ? t->name() : "(none)";
  }
  Stage stage_;
};

TEST_F(StagePointerTest, TargetIsTheTopmostVisibleElementUnderThePoint) {
  struct Case { const char* what; std::function<void()> setUp; Point p; const char* target; };
  // The point (420, 300) lies in back, panel, inner and ghost at once, so it tests the order. At
  // (330, 300) only the panel's own drawing is there, because back and inner start further right.
  // Ghost covers (400, 300) too, yet must let the pointer through to back.
  std::vector<Case> cases = {
      {"nested clip over its panel's drawing", [] {}, {420, 300}, "inner"},
      {"the panel's own drawing makes the panel the target", [] {}, {330, 300}, "panel"},
      {"children that do not take the pointer", [&] { at("panel").mouseChildren = false; }, {420, 300}, "panel"},
      {"an invisible clip is passed over", [&] { at("panel").visible = false; }, {400, 300}, "back"},
      {"empty stage", [] {}, {700, 550}, "(none)"},
      {"a clip elsewhere", [] {}, {100, 100}, "far"},
  };
  for (auto& c : cases) {
    // The cases share one stage, so both flags are put back before each case makes its own change.
    at("panel").mouseChildren = true;
    at("panel").visible = true;
    c.setUp();
    EXPECT_EQ(targetName(c.p), c.target) << c.what;
  }
}

TEST_F(StagePointerTest, EventsBubbleFromTheTargetToTheRootThenTheStage) {
  std::vector<std::string> order;
  at("panel/inner").addHandler(PointerEventType::Press, "a", [&](const PointerEvent& e) { order.push_back("inner"); });
  // The target's name stays "inner" while the event climbs; it does not become the clip whose
  // handler is running.
  at("panel").addHandler(PointerEventType::Press, "a", [&](const PointerEvent& e) { order.push_back("panel:" + e.targetName()); });
  stage_.root()->addHandler(PointerEventType::Press, "a", [&](const PointerEvent&) { order.push_back("root"); });
  stage_.addHandler(PointerEventType::Press, "s", [&](const PointerEvent& e) { order.push_back("stage:" + e.targetName()); });
  // The key "s" is already taken for this event, so this second handler must not run: "twice" is
  // missing from the expected order.
  stage_.addHandler(PointerEventType::Press, "s", [&](const PointerEvent&) { order.push_back("twice"); });
  stage_.pointerDown({420, 300});
  EXPECT_EQ(order, (std::vector<std::string>{"inner", "panel:inner", "root", "stage:inner"}));
}

TEST_F(StagePointerTest, ClickNeedsPressAndReleaseOnTheSameTarget) {
  int clicks = 0;
  stage_.addHandler(PointerEventType::Click, "c", [&](const PointerEvent&) { ++clicks; });
  stage_.pointerDown({100, 100});
  stage_.pointerUp({100, 100});
  // The second press starts on far but ends on inner, so the count stays at 1.
  stage_.pointerDown({100, 100});
  stage_.pointerUp({420, 300});
  EXPECT_EQ(clicks, 1);
}

TEST_F(StagePointerTest, APressBecomesACarryOnlyOnceItWandersBeyondTheSlop) {
  struct Case { const char* what; std::vector<Point> moves; Point release; bool carry; };
  const double slop = Stage::kCarrySlop;
  // Exactly the slop is still a tap. In the wobble the two moves are about 1.41 slops apart, but
  // each is one slop from the press, so the distance counts from the press point. The last case
  // has no move at all, so the release itself must measure the distance.
  std::vector<Case> cases = {
      {"a tap in place", {}, {100, 100}, false},
      {"a wobble within the slop", {{100 + slop, 100}, {100, 100 - slop}}, {100, 100}, false},
      {"a move beyond the slop, then back", {{100 + slop + 1, 100}, {100, 100}}, {100, 100}, true},
      {"a release far away with no move before it", {}, {420, 300}, true},
  };
  for (auto& c : cases) {
    bool seenOnRelease = false;
    // The handler reads the flag during the release, because it is already cleared when pointerUp
    // returns.
    stage_.addHandler(PointerEventType::Release, "r", [&](const PointerEvent&) { seenOnRelease = stage_.pressIsCarry(); });
    stage_.pointerMove({100, 100});
    stage_.pointerDown({100, 100});
    EXPECT_TRUE(stage_.pointerIsDown()) << c.what;
    EXPECT_FALSE(stage_.pressIsCarry()) << c.what;
    for (Point m : c.moves) stage_.pointerMove(m);
    stage_.pointerUp(c.release);
    EXPECT_EQ(seenOnRelease, c.carry) << c.what;
    EXPECT_FALSE(stage_.pressIsCarry()) << c.what << ": the carry ends with its release";
    EXPECT_FALSE(stage_.pointerIsDown()) << c.what;
    // The handler holds a reference to seenOnRelease, which ends with this round of the loop, so
    // it must be gone before the next release.
    stage_.removeHandler(PointerEventType::Release, "r");
  }
  // Moves with the button up never make a carry.
  stage_.pointerMove({700, 500});
  EXPECT_FALSE(stage_.pressIsCarry());
}

TEST_F(StagePointerTest, ARetargetedPressClicksWhereItIsReleased) {
  std::vector<std::string> clicks;
  stage_.addHandler(PointerEventType::Click, "c", [&](const PointerEvent& e) { clicks.push_back(e.targetName()); });
  stage_.pointerDown({100, 100});
  EXPECT_EQ(stage_.pressTarget(), &at("far"));
  // The press began on far; from here a release on the panel counts as a click there. (330, 300)
  // hits the panel's own drawing, not inner.
  stage_.retargetPress(at("panel"));
  stage_.pointerUp({330, 300});
  stage_.pointerDown({100, 100});
  stage_.pointerUp({330, 300});  // not retargeted: released elsewhere, no click
  EXPECT_EQ(clicks, (std::vector<std::string>{"panel"}));
  EXPECT_EQ(stage_.pressTarget(), nullptr);
}

TEST_F(StagePointerTest, AHandlerRemovedDuringDispatchDoesNotRunAndRemovalIsSafe) {
  int later = 0;
  stage_.addHandler(PointerEventType::Press, "first", [&](const PointerEvent&) {
    stage_.removeHandler(PointerEventType::Press, "second");
    // The pressed clip is inside the panel, so this takes the event's target out of the tree while
    // its dispatch is still running.
    stage_.root()->removeChild(stage_.root()->child("panel"));
  });
  stage_.addHandler(PointerEventType::Press, "second", [&](const PointerEvent&) { ++later; });
  stage_.pointerDown({420, 300});
  EXPECT_EQ(later, 0);
  EXPECT_EQ(stage_.root()->child("panel"), nullptr);
}

TEST_F(StagePointerTest, DraggedClipKeepsItsOriginUnderThePointer) {
  Clip& far = at("far");
  stage_.root()->x = 10;  // the drag works in the dragged clip's parent coordinates
  stage_.startDrag(far);
  stage_.pointerMove({300, 200});
  // The pointer is at 300 and the root is shifted by 10, so the clip's x in the root is 300 - 10 =
  // 290. The root's y is unshifted, so y stays 200.
  EXPECT_DOUBLE_EQ(far.x, 290);
  EXPECT_DOUBLE_EQ(far.y, 200);
  stage_.stopDrag();
  stage_.pointerMove({500, 500});
  EXPECT_DOUBLE_EQ(far.x, 290);
  EXPECT_EQ(stage_.dragged(), nullptr);
}

TEST_F(StagePointerTest, RollOverFiresOnceOnEnteringAClipOrItsChildren) {
  int overs = 0;
  at("panel").addHandler(PointerEventType::RollOver, "r", [&](const PointerEvent&) { ++overs; });
  stage_.pointerMove({330, 300});  // panel
  stage_.pointerMove({420, 300});  // its child: still inside the panel
  stage_.pointerMove({100, 100});  // out
  // Only the first move and this one enter from outside, which makes two; going from the panel to
  // inner adds nothing.
  stage_.pointerMove({331, 300});  // in again
  EXPECT_EQ(overs, 2);
}

TEST_F(StagePointerTest, HitTestIsTheOverlapOfStageBoundsWhateverTheVisibility) {
  at("far").visible = false;
  // Far now covers x 310 to 410 and overlaps back, which starts at 350. At x = 200 it ends at 250
  // and falls short.
  at("far").x = 360;
  at("far").y = 300;
  EXPECT_TRUE(at("far").hitTestObject(at("back")));
  at("far").x = 200;
  EXPECT_FALSE(at("far").hitTestObject(at("back")));
}

}  // namespace
}  // namespace plum::test
