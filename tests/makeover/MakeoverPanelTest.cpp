// The make-over panel on the real game: every option and "none" button against what it must do
// to the figure, every button pressable where it is drawn, and slides measured on the clock.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../GameFixture.h"
#include "makeover/MakeoverOptions.h"
#include "makeover/MakeoverPanel.h"
#include "shell/ClientFigure.h"

namespace plum::test {
namespace {

// What each category must do, written out independently of the game's own table.
struct Expected {
  // Option buttons are named prefix plus 1 to 6, as in "eye3". The "none" button needs a field of
  // its own because its name does not follow from the prefix: the shadow row has shadow1 but
  // eyeshadowclear.
  const char* prefix;
  const char* clear;
  int panelFrame;
  const char* part;
  // Options 1 to 6 show the part frame of their own number. "None" shows frame 7, past the
  // options, or frame 1, depending on the category.
  int clearFrame;
  int head[7];  // headmc after "none" (index 0) and after options 1..6; 0 = left alone
  // Clips under the figure that must start playing when an option is chosen and stand still after
  // "none".
  std::vector<const char*> animations;
};
// Reading a row: eyebrow3 puts the brow part on frame 3 and the head on 4, while eyebrow6 and
// eyebrowclear both put the head on 6. The dress-up rows hold 0 throughout, so there the head must
// keep whatever frame it had.
const Expected kExpected[] = {
    {"eye", "eyeclear", 2, kLensPart, 1, {4, 4, 4, 4, 4, 4, 4},
     {kLensStar1, kLensStar2}},
    {"eyebrow", "eyebrowclear", 3, kBrowPart, 1, {6, 4, 4, 4, 4, 4, 6}, {}},
    {"shadow", "eyeshadowclear", 4, kShadowPart, 7, {4, 4, 4, 4, 4, 4, 4}, {"bru_pp"}},
    {"blush", "blushclear", 5, kBlushPart, 7, {4, 4, 4, 4, 4, 4, 4}, {"bru_p"}},
    {"lip", "lipclear", 6, kLipPart, 1, {4, 4, 4, 4, 4, 4, 4}, {"mm1"}},
    {"dress", "dressclear", 7, kDressPart, 7, {0, 0, 0, 0, 0, 0, 0}, {}},
    {"ear", "earclear", 8, kEarringsPart, 7, {0, 0, 0, 0, 0, 0, 0}, {}},
    {"neck", "neckclear", 9, kNecklacePart, 7, {0, 0, 0, 0, 0, 0, 0}, {}},
    {"cap", "capclear", 10, kHatPart, 7, {0, 0, 0, 0, 0, 0, 0}, {}},
};
// The order is that of panel frames 2 to 6, since open() indexes this list with frame - 2.
const char* kCategoryButtons[] = {"eyebtn", "eyebrowbtn", "eyeshadowbtn", "blushbtn", "lipbtn"};
// Where a slide comes to rest. Page turns move x and category openings move y, so each has its own
// end value.
constexpr double kRestX = 6, kRestY = 62;

class MakeoverPanelTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    walkToMakeup();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on from the wrong
    // screen.
    ASSERT_EQ(stage().root()->currentFrame(), 6);
  }
  Clip& panel() { return at(kPanelPath); }
  Clip& figurePart(const std::string& part) { return at(std::string(kClientFigure) + "/" + part); }
  // Counts starts since the recording was last cleared, so a test clears it just before the press
  // it measures.
  long sounds(const char* name) {
    long n = 0;
    for (auto& s : devices_.audio.starts()) n += s.name == name;
    return n;
  }
  // From the menu to a category's frame, the way a player gets there.
  void open(int frame) {
    if (frame <= 6) return click(std::string(kPanelPath) + "/" + kCategoryButtons[frame - 2]);
    // One press per page, counted from the menu: frame 9 takes three presses, for 7, 8 and 9.
    // Called from another frame it would overshoot.
    for (int f = 7; f <= frame; ++f) click(kForwardArrowPath);
  }
  void backToMenu() {
    // Read once before any press, because the presses below change it. Frames 2 to 6 close with
    // one press, later pages go back one at a time, and on the menu nothing is pressed.
    int frame = panel().currentFrame();
    if (frame >= 2 && frame <= 6) return click(kClosePath);
    for (int f = frame; f >= 7; --f) click(kBackArrowPath);
  }
  // The expected position on a one-second slide with a fifth-power ease-out. From 1000 to 62 at
  // 400 ms: 1 - 0.6^5 = 0.92224 of the way, so about 134.94.
  double slideValue(double from, double to, double ms) {
    // The cap holds the end value after one second. At 1600 ms an uncapped t would give 1.07776 of
    // the way, past the resting place.
    double t = std::min(ms / 1000, 1.0);
    return from + (to - from) * (1 - std::pow(1 - t, 5));
  }
};

// Nine categories with seven buttons each make 63 presses. Each pass starts and ends on the menu,
// which open() relies on.
TEST_F(MakeoverPanelTest, EveryOptionAndNoneButtonDoesWhatItsCategoryAsks) {
  for (const Expected& k : kExpected) {
    open(k.panelFrame);
    ASSERT_EQ(panel().currentFrame(), k.panelFrame) << k.prefix;
    for (int option = 0; option <= 6; ++option) {
      std::string button = option == 0 ? std::string(k.clear) : k.prefix + std::to_string(option);
      SCOPED_TRACE(button);
      // A head frame that no choice shows (5 keeps the face parts), and resting tools, so that
      // whatever the press changes shows.
      at(kFigureHead).showFrame(5);
      for (const char* a : k.animations) figurePart(a).showFrame(1);
      for (const char* a : {"bru_p", "bru_pp", "mm1"}) figurePart(a).showFrame(1);
      // Drops the clicks made on the way here, so that exactly one "btns" can be expected.
      devices_.audio.clear();
      click(std::string(kPanelPath) + "/" + button);
      EXPECT_EQ(sounds("btns"), 1) << "the click sound";
      // A 0 in the table means the head must still be on the 5 set before the press.
      int wantHead = k.head[option] ? k.head[option] : 5;
      EXPECT_EQ(at(kFigureHead).currentFrame(), wantHead) << "head frame";
      EXPECT_EQ(figurePart(k.part).currentFrame(), option == 0 ? k.clearFrame : option) << "part frame";
      for (const char* a : k.animations) {
        EXPECT_EQ(figurePart(a).isPlaying(), option != 0) << a << " playing";
        if (option != 0) {
          EXPECT_EQ(figurePart(a).currentFrame(), 2) << a << " from frame 2";
        }
      }
      for (const char* tool : {"bru_p", "bru_pp", "mm1"}) {
        // Compared as strings, because comparing two const char* would compare addresses and not
        // names.
        bool mine = std::any_of(k.animations.begin(), k.animations.end(),
                                [&](const char* a) { return std::string(a) == tool; });
        EXPECT_EQ(figurePart(tool).isPlaying(), mine && option != 0) << "only the category's own tool: " << tool;
      }
      EXPECT_EQ(panel().currentFrame(), k.panelFrame) << "a choice keeps the panel where it is";
    }
    backToMenu();
    ASSERT_EQ(panel().currentFrame(), 1) << k.prefix;
  }
}

// The 69 are closebtn, five menu buttons and nine times seven category buttons.
TEST_F(MakeoverPanelTest, EachOfTheSixtyNineButtonsIsPressableWhereItIsDrawn) {
  std::set<std::string> want = {"closebtn"};
  for (const char* b : kCategoryButtons) want.insert(b);
  for (const Expected& k : kExpected) {
    want.insert(k.clear);
    for (int n = 1; n <= 6; ++n) want.insert(k.prefix + std::to_string(n));
  }
  // A set drops duplicates, so this size also proves that no two buttons share a name.
  ASSERT_EQ(want.size(), 69u);

  std::set<std::string> found;
  auto checkFrame = [&](int frame) {
    // Bounds are read from the stage, so the slide must have ended before the points are worked
    // out.
    stage().advance(1000);  // at rest
    for (const auto& child : panel().children()) {
      if (child->kind() != Clip::Kind::Clip) continue;
      SCOPED_TRACE("panel frame " + std::to_string(frame) + ", " + child->name());
      EXPECT_TRUE(want.count(child->name())) << "a named clip on the panel that is no button";
      EXPECT_TRUE(child->buttonMode);
      // Words, icons and tiles alike: a press anywhere near the middle reports the button.
      Rect r = child->stageBounds();
      // The centre and two points on either side of it. A 100 by 100 button at the origin is tried
      // at (50,50), (25,70) and (75,30).
      for (Point p : {r.centre(), Point{r.x + r.width * 0.25, r.y + r.height * 0.7},
                      Point{r.x + r.width * 0.75, r.y + r.height * 0.3}}) {
        Clip* target = stage().targetAt(p);
        EXPECT_EQ(target ? target->name() : "nothing", child->name());
      }
      EXPECT_GE(std::min(r.width, r.height), 60) << "big enough for a small finger";
      // Names repeated on several frames, such as closebtn, count once.
      found.insert(child->name());
    }
  };
  checkFrame(1);
  for (int frame = 2; frame <= 6; ++frame) {
    open(frame);
    checkFrame(frame);
    backToMenu();
  }
  // The pages are walked in one go from the menu, so each press leads to the next frame.
  for (int frame = 7; frame <= 10; ++frame) {
    click(kForwardArrowPath);
    checkFrame(frame);
  }
  // Equality also catches a wanted button that was never drawn on any frame.
  EXPECT_EQ(found, want);
}

TEST_F(MakeoverPanelTest, SlidesFollowTheClockNotTheFrameRate) {
  // Once in one long step, once in many small ones: the same place at the same time.
  click("makeoverpanel/eyebtn");
  stage().advance(400);
  double oneStep = panel().y;
  stage().advance(600);
  click(kClosePath);
  click("makeoverpanel/lipbtn");
  for (int i = 0; i < 400; ++i) stage().advance(1);
  EXPECT_NEAR(panel().y, oneStep, 1e-6);
  EXPECT_NEAR(oneStep, slideValue(1000, kRestY, 400), 1e-6);
  stage().advance(600);
  click(kClosePath);

  struct Case { double ms; };
  // Times must ascend, because each step advances only by the difference from the one before: 333
  // after 100 advances 233.
  const Case cases[] = {{0}, {1}, {100}, {333}, {500}, {750}, {999}, {1000}, {1600}};
  click(kForwardArrowPath);
  double elapsed = 0;
  for (const Case& c : cases) {
    stage().advance(c.ms - elapsed);
    elapsed = c.ms;
    EXPECT_NEAR(panel().x, slideValue(1000, kRestX, c.ms), 1e-6) << "at " << c.ms << " ms";
    EXPECT_EQ(panel().y, kRestY) << "a page turn moves only x";
  }
  EXPECT_EQ(at(kArrowsPath).x, 0) << "the arrows stay put";
}

TEST_F(MakeoverPanelTest, PressesTheTableHasNoRowForDoNothing) {
  // A pop-up's own close button shares the panel's name for "done"; on a dress-up page there is
  // nothing for it to close.
  click(kForwardArrowPath);
  stage().advance(1000);
  at("xmlImageHolder").visible = true;
  devices_.audio.clear();
  click("xmlImageHolder/closebtn");
  EXPECT_EQ(panel().currentFrame(), 7);
  EXPECT_EQ(at(kClientFigure).scaleX, 1) << "still the full-body view";
  EXPECT_EQ(sounds("btns"), 0);
  EXPECT_EQ(panel().x, kRestX) << "no slide";
  at("xmlImageHolder").visible = false;

  // The forward arrow is gone on the last page, so the pages never wrap.
  for (int i = 0; i < 3; ++i) click(kForwardArrowPath);
  EXPECT_EQ(panel().currentFrame(), 10);
  EXPECT_FALSE(at(kForwardArrowPath).visible);
  // Lets the page turn finish, so that a new slide would show as x away from its resting place.
  stage().advance(1000);
  Point p = at(kForwardArrowPath).stageBounds().centre();
  // Raw pointer events go to the spot where the hidden arrow lies.
  stage().pointerMove(p);
  stage().pointerDown(p);
  stage().pointerUp(p);
  EXPECT_EQ(panel().currentFrame(), 10);
  EXPECT_EQ(panel().x, kRestX);
}

// Prefixes overlap, so "eyebrow1" must not be taken for "eye" with something after it, and exactly
// one digit from 1 to 6 may follow.
TEST(MakeoverChoiceTest, OnlyWholeButtonNamesAreChoices) {
  struct Case { const char* name; const char* prefix; int option; };
  const Case cases[] = {
      {"eye1", "eye", 1},         {"eyebrow1", "eyebrow", 1}, {"eyebrow6", "eyebrow", 6},
      {"eyeshadowclear", "shadow", 0}, {"capclear", "cap", 0}, {"neck6", "neck", 6},
      {"eye0", nullptr, 0},       {"eye7", nullptr, 0},       {"eye", nullptr, 0},
      {"eye12", nullptr, 0},      {"Eye1", nullptr, 0},       {"shadowclear", nullptr, 0},
      {"lipclear2", nullptr, 0},  {"c1", nullptr, 0},         {"", nullptr, 0},
  };
  for (const Case& c : cases) {
    MakeoverChoice got = makeoverChoice(c.name);
    std::string want = c.prefix ? std::string(c.prefix) + " " + std::to_string(c.option) : "no choice";
    // A null category means no choice. Turning both sides into text avoids reading through that
    // null and compares prefix and option at once.
    std::string have =
        got.category ? std::string(got.category->optionPrefix) + " " + std::to_string(got.option) : "no choice";
    EXPECT_EQ(have, want) << "for \"" << c.name << "\"";
  }
}

}  // namespace
}  // namespace plum::test
