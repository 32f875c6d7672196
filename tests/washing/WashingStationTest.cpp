// The washing station where a scenario cannot look: what lies topmost under each thing the player
// presses, the prompt panel's one running slide, the click that takes the bottle, and content
// that lacks the station's clips.

#include <cmath>
#include <string>

#include "app/Stations.h"
#include "../GameFixture.h"
#include "platform/core/LibraryLoader.h"
#include "washing/Washing.h"

namespace plum::test {
namespace {

using namespace washing;

class WashingTest : public GameFixture {
 protected:
  void SetUp() override { freshVisit(); }

  /// A new game on the washing screen, as the instructions screen's Go opens it.
  void freshVisit() {
    GameFixture::SetUp();
    click("playBut");
    click("goBut");
    ASSERT_EQ(stage().root()->currentFrame(), 3);
  }

  Clip* find(const char* path) { return root().find(path); }
  int frame(const char* path) { return find(path) ? find(path)->currentFrame() : -1; }
  Point centreOf(const char* path) { return at(path).stageBounds().centre(); }

  void clickAt(Point p) {
    stage().pointerMove(p);
    stage().pointerDown(p);
    stage().pointerUp(p);
  }
  void rubOver(const char* path, int moves) {
    Point c = centreOf(path);
    for (int i = 0; i < moves; ++i) stage().pointerMove({c.x + (i % 2), c.y});
  }

  // The wash up to the start of `phase`, as a player plays it; kWaiting ends as the intro does.
  void washUpTo(Phase phase) {
    stage().clock().advanceFrames(kIntroEnd - 1);
    if (phase == kWaiting) return;
    click(kBottle);
    click(kHeadZone);
    if (phase == kPouring) return;
    stage().clock().advanceFrames(kPourEnd - 1);
    if (phase == kLathering) return;
    rubOver(kLatherProgress, kProgressEnd - 1);
    if (phase == kRinsing) return;
    click(kShowerHead);
    stage().clock().advanceFrames(kRinseEnd - 2);
    if (phase == kTowelling) return;
    click(kTowel);
    rubOver(kTowelProgress, kProgressEnd - 1);
  }

  std::string nameAt(Point p) {
    Clip* t = stage().targetAt(p);
    return t ? "\"" + t->name() + "\"" : "nothing";
  }
};

TEST_F(WashingTest, EachThingThePlayerPressesIsTopmostUnderItsOwnCentre) {
  struct Case {
    Phase phase;
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {kWaiting, kBottle, "item1_mc"},
      {kRinsing, kShowerHead, kShowerName},
      {kRinsing, kShowerTap, kShowerName},
      {kTowelling, kTowel, "towelmc"},
      {kDone, kNext, "nextBut"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    freshVisit();
    washUpTo(c.phase);
    ASSERT_EQ(frame(kFigure), c.phase);
    Point centre = centreOf(c.path);
    EXPECT_EQ(nameAt(centre), "\"" + std::string(c.name) + "\"") << "under the centre of " << c.path;
    EXPECT_EQ(stage().targetAt(centre), find(c.path)) << "the very clip, not a namesake";
  }
}

TEST_F(WashingTest, WhatIsCarriedLiesUnderTheFingerAndTheZonesOverHerHair) {
  washUpTo(kWaiting);
  click(kBottle);
  for (Point p : {Point{370, 167}, Point{120, 500}, Point{640, 90}}) {
    stage().pointerMove(p);
    Point c = centreOf(kContact);
    EXPECT_NEAR(c.x, p.x, 0.5) << "contact zone centre x with the pointer at " << p.x << ", " << p.y;
    EXPECT_NEAR(c.y, p.y, 0.5) << "contact zone centre y with the pointer at " << p.x << ", " << p.y;
  }
  // The lather bubbles gather round the finger too.
  freshVisit();
  washUpTo(kLathering);
  stage().pointerMove({300, 180});
  Point lather = centreOf(kLatherClip);
  EXPECT_NEAR(lather.x, 300, 2) << "lather clip centre x";
  EXPECT_NEAR(lather.y, 180, 2) << "lather clip centre y";
  // Each zone's centre lies on her hair, where the player rubs or drops.
  const Rect hair{250, 100, 240, 120};
  struct Case {
    Phase phase;
    const char* zone;
  };
  for (const Case& c : {Case{kWaiting, kHeadZone}, Case{kLathering, kLatherProgress}, Case{kTowelling, kTowelProgress}}) {
    freshVisit();
    washUpTo(c.phase);
    Point centre = centreOf(c.zone);
    EXPECT_TRUE(hair.contains(centre)) << c.zone << " centre (" << centre.x << ", " << centre.y << ") is off her hair";
  }
}

TEST_F(WashingTest, TheClickThatTakesTheBottleNeverDropsIt) {
  washUpTo(kWaiting);
  // Even with the head zone right over the shelf, taking is all that click does.
  Clip* zone = find(kHeadZone);
  ASSERT_NE(zone, nullptr);
  Point bottle = centreOf(kBottle);
  zone->x = bottle.x;
  zone->y = bottle.y;
  click(kBottle);
  EXPECT_EQ(frame(kCarried), kCarryBottle);
  EXPECT_EQ(stage().dragged(), find(kCarried));
  EXPECT_EQ(frame(kFigure), kWaiting) << "the take must not also pour";
  EXPECT_EQ(frame(kBottle), kItemTaken);
  // The next click there drops it.
  clickAt(bottle);
  EXPECT_EQ(frame(kFigure), kPouring);
  EXPECT_EQ(stage().dragged(), nullptr);
}

TEST_F(WashingTest, OnePanelSlideRunsAtATimeAndFrameFourStartsNone) {
  Tweens& tweens = stage().tweens();
  Clip& panel = at(kPanel);
  stage().clock().advanceFrames(kIntroEnd - 2);
  size_t before = tweens.count();
  stage().clock().advanceFrames(1);  // the intro ends: the first prompt slides in
  Tweens::TweenId first = root().station<WashingState>().textMC1;
  ASSERT_TRUE(tweens.running(first));
  EXPECT_EQ(tweens.count(), before + 1);
  EXPECT_DOUBLE_EQ(panel.x, kPanelFromX);
  // Half way through that slide the panel shows another prompt: the new slide replaces it.
  stage().advance(500);
  panel.showFrame(kPromptShower);
  Tweens::TweenId second = root().station<WashingState>().textMC1;
  EXPECT_NE(second, first);
  EXPECT_FALSE(tweens.running(first)) << "the older slide still runs";
  EXPECT_TRUE(tweens.running(second));
  EXPECT_EQ(tweens.count(), before + 1);
  // The "nothing waits" frame leaves the running slide alone.
  panel.showFrame(kPromptNothing);
  EXPECT_EQ(root().station<WashingState>().textMC1, second);
  EXPECT_TRUE(tweens.running(second));
  stage().advance(1001);
  EXPECT_FALSE(tweens.running(second));
  EXPECT_DOUBLE_EQ(panel.x, kPanelRestX);
}

TEST_F(WashingTest, ThePanelSlidesWithAStrongEaseOut) {
  washUpTo(kWaiting);  // the intro has just ended
  Clip& panel = at(kPanel);
  double done = 0;
  for (double ms : {0.0, 150.0, 300.0, 600.0, 900.0, 1000.0}) {
    stage().advance(ms - done);
    done = ms;
    double t = ms / 1000;
    double want = kPanelFromX - (kPanelFromX - kPanelRestX) * (1 - std::pow(1 - t, 5));
    EXPECT_NEAR(panel.x, want, 1e-6) << "at " << ms << " ms";
  }
}

// A carried item gone from the scene: the bottle can still be taken off its shelf, but with no
// contact zone there is nothing to drop, and no move or click trips over the gap.
TEST_F(WashingTest, AMissingCarriedItemIsAbsorbed) {
  washUpTo(kWaiting);
  ASSERT_NE(find(kCarried), nullptr);
  stage().root()->removeChild(find(kCarried));
  ASSERT_EQ(find(kCarried), nullptr);
  click(kBottle);
  EXPECT_EQ(frame(kBottle), kItemTaken);
  EXPECT_EQ(stage().dragged(), nullptr);
  rubOver(kHeadZone, 3);
  click(kHeadZone);
  EXPECT_EQ(frame(kFigure), kWaiting) << "no contact zone, no drop";
  EXPECT_EQ(frame(kBottle), kItemTaken);
}

// Content without the station's clips: the screen still opens, and every press and move is
// absorbed without effect.
TEST(WashingMissingContentTest, ABareScreenAbsorbsEveryEvent) {
  HeadlessDevices devices;
  Game game{gameStations(), devices.devices(), Settings{}, 1};
  LoadReport report;
  loadSymbolsFromText(game.library,
                      R"(<library><symbol name="GameRoot" frames="7"><label frame="3" name="page1"/>
                         <label frame="4" name="page2"/><stop frame="1"/></symbol></library>)",
                      "bare.xml", "/nonexistent", report);
  ASSERT_TRUE(report.ok()) << report.errors.front();
  ASSERT_TRUE(game.root.launch());
  game.root.moveTo("page1");
  ASSERT_EQ(game.stage.root()->currentFrame(), 3);
  for (Point p : {Point{620, 292}, Point{370, 167}, Point{720, 520}}) {
    game.stage.pointerMove(p);
    game.stage.pointerDown(p);
    game.stage.pointerUp(p);
  }
  game.stage.clock().advanceFrames(300);
  EXPECT_EQ(game.stage.root()->currentFrame(), 3);
  EXPECT_TRUE(game.stage.cursorShown());
  EXPECT_TRUE(game.stage.hasHandler(PointerEventType::Click, "mouseclick01"));
}

}  // namespace
}  // namespace plum::test
