// The timeline contract: frame actions, children that live across their span, and moves made
// from inside actions.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoreFixture.h"

namespace plum::test {
namespace {

// Drives clips through their frames and checks which actions run, in what order, and which
// children exist at that moment. A test describes symbols as inline XML, registers a class whose
// setup attaches frame actions, and then creates a clip from the library. Registration has to come
// before creation, because frame 1's action runs as the clip is made. Classes registered through
// the fixture's helper write to one shared log, so the order between a parent and its child can be
// read from it. Later tests turn to the loader: broken content, slots, duplicate names and the
// list of drawing boxes.
class ClipTimelineTest : public CoreFixture {
 protected:
  // Shared by the classes registered with logActions, in the order their actions ran.
  std::vector<std::string> log;
  // Registers a class whose frames 1 to `frames` log themselves. Call it before library_.create,
  // or frame 1's entry is missed.
  void logActions(const std::string& className, int frames) {
    library_.registerClass(className, [this, className, frames](Clip& c) {
      for (int f = 1; f <= frames; ++f)
        c.setFrameAction(f, [this, className, f](Clip& self) {
          // The child is looked up when the action runs, not when it is attached, so "H:2+kid"
          // says that frame 2's child was already in place when H's action for frame 2 ran.
          log.push_back(className + ":" + std::to_string(f) + (self.child("kid") ? "+kid" : ""));
        });
    });
  }
};

// Moving to frame 2 first places Kid, whose own frame 1 action runs at once, and then runs
// Holder's action, which can therefore count on a child that is set up. No clock ticks here, so
// K:2 is not logged.
TEST_F(ClipTimelineTest, ChildrenRunTheirFirstFrameBeforeTheFrameThatCreatedThem) {
  symbols(R"(<symbol name="Kid" class="K" frames="2"/>
             <symbol name="Holder" class="H" frames="3">
               <child symbol="Kid" name="kid" frames="2-3"/>
             </symbol>)");
  logActions("K", 2);
  logActions("H", 3);
  auto holder = library_.create("Holder");
  holder->showFrame(2);
  EXPECT_EQ(log, (std::vector<std::string>{"H:1", "K:1", "H:2+kid"}));
}

TEST_F(ClipTimelineTest, FollowingLayerShowsItsHoldersFrameBeforeTheHoldersAction) {
  // The stops keep both children at frame 1 when left alone, so a different frame on "layer" can
  // come only from following the holder.
  symbols(R"(<symbol name="Layer" frames="4"><stop frame="1"/></symbol>
             <symbol name="Other" frames="4"><stop frame="1"/></symbol>
             <symbol name="Holder" class="H" frames="4"><stop frame="1"/>
               <child symbol="Layer" name="layer" follow="true"/>
               <child symbol="Other" name="other"/>
             </symbol>)");
  // Declared before the holder because the actions keep a reference to it.
  std::vector<int> seen;
  library_.registerClass("H", [&seen](Clip& c) {
    for (int f = 1; f <= 4; ++f)
      c.setFrameAction(f, [&seen](Clip& self) { seen.push_back(self.child("layer")->currentFrame()); });
  });
  auto holder = library_.create("Holder");
  Clip* layer = holder->child("layer");
  ASSERT_NE(layer, nullptr);
  // An identity filter changes nothing on screen; it is only a mark that would be lost if the
  // layer were built anew.
  layer->filters = {kIdentityMatrix};
  holder->showFrame(3);
  holder->playFrom(2);
  // playFrom left the holder playing at frame 2, so one advance takes it to frame 3, which is the
  // last value seen.
  holder->advancePlayhead();
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 2, 3}));
  // The same layer all along, with what was set on it; a child without the mark keeps its frame.
  EXPECT_EQ(holder->child("layer"), layer);
  EXPECT_EQ(layer->filters.size(), 1u);
  EXPECT_EQ(holder->child("other")->currentFrame(), 1);
}

TEST_F(ClipTimelineTest, ShowingTheCurrentFrameRunsNothingAgain) {
  symbols(R"(<symbol name="Holder" class="H" frames="3"/>)");
  logActions("H", 3);
  auto holder = library_.create("Holder");
  holder->showFrame(2);
  holder->showFrame(2);
  // The frame stays at 2, so no action runs, but the call still turns playing on.
  holder->playFrom(2);
  EXPECT_EQ(log, (std::vector<std::string>{"H:1", "H:2"}));
  EXPECT_TRUE(holder->isPlaying());
}

// The child's span is frames 1 to 2. Inside it the clip lives on with its own playhead; beyond it
// the clip is dropped, and coming back builds another.
TEST_F(ClipTimelineTest, ChildKeepsItsStateWithinItsSpanAndIsNewAfterLeavingIt) {
  symbols(R"(<symbol name="Kid" frames="5"><stop frame="1"/></symbol>
             <symbol name="Holder" frames="4"><stop frame="1"/>
               <child symbol="Kid" name="kid" frames="1-2"/>
             </symbol>)");
  auto holder = library_.create("Holder");
  Clip* kid = holder->child("kid");
  ASSERT_NE(kid, nullptr);
  // Moves the child away from its starting frame, so that a rebuilt child could be told from the
  // kept one.
  kid->showFrame(4);
  holder->showFrame(2);
  EXPECT_EQ(holder->child("kid"), kid);
  EXPECT_EQ(kid->currentFrame(), 4);
  // Frame 3 is past the span. The raw pointer `kid` must not be used from here on, since the clip
  // behind it may be gone.
  holder->showFrame(3);
  EXPECT_EQ(holder->child("kid"), nullptr);
  holder->showFrame(1);
  ASSERT_NE(holder->child("kid"), nullptr);
  // Frame 1 rather than 4 shows that this is a new clip. Comparing addresses would prove nothing,
  // as a new clip may land where the old one was.
  EXPECT_EQ(holder->child("kid")->currentFrame(), 1);
}

TEST_F(ClipTimelineTest, ChildrenAddedByCodeAreNeverTouchedByTheTimeline) {
  symbols(R"(<symbol name="Kid" frames="1"/>
             <symbol name="Holder" frames="3"><child symbol="Kid" name="placed" frames="1"/></symbol>)");
  auto holder = library_.create("Holder");
  auto mine = library_.create("Kid");
  mine->setName("mine");
  holder->addChild(mine);
  // The trip to frame 3 and back takes "placed" away and puts a new one in, so the order checked
  // below is that of a child inserted after "mine" was added.
  holder->showFrame(3);
  holder->showFrame(1);
  EXPECT_EQ(holder->child("mine"), mine.get());
  EXPECT_EQ(holder->children().back().get(), mine.get()) << "code children lie above timeline ones";
}

TEST_F(ClipTimelineTest, AnActionThatMovesItsParentTakesEffectAtOnceEvenWhenItRemovesItself) {
  // The common "at my last frame, stop and show frame 3 on my parent", where frame 3 of the
  // parent no longer holds the animation.
  symbols(R"(<symbol name="Anim" class="A" frames="3"/>
             <symbol name="Holder" frames="3"><stop frame="1"/><stop frame="2"/><stop frame="3"/>
               <child symbol="Anim" name="anim" frames="2"/>
             </symbol>)");
  library_.registerClass("A", [](Clip& c) {
    // stop() comes before the parent's move because that move takes this clip off its parent;
    // nothing in the action touches the clip afterwards.
    c.setFrameAction(3, [](Clip& self) {
      self.stop();
      self.parent()->showFrame(3);
    });
  });
  Stage stage;
  auto holder = library_.create("Holder");
  stage.setRoot(holder);
  // Places the animation at its frame 1. The holder's stop on frame 2 keeps it there while the
  // animation plays.
  holder->showFrame(2);
  ASSERT_NE(holder->child("anim"), nullptr);
  // Two ticks take the animation from 1 to 2 to 3, where its action sends the holder to frame 3,
  // outside the animation's one-frame span.
  stage.clock().advanceFrames(2);
  EXPECT_EQ(holder->currentFrame(), 3);
  EXPECT_EQ(holder->child("anim"), nullptr);
}

TEST_F(ClipTimelineTest, AChildsStartThatMovesItsParentOvertakesTheFrameChange) {
  symbols(R"(<symbol name="Jumper" class="J" frames="1"/>
             <symbol name="Holder" class="H" frames="3"><stop frame="1"/>
               <child symbol="Jumper" name="j" frames="2"/>
             </symbol>)");
  // Runs while the holder is still in the middle of its change to frame 2, before the holder's own
  // action for that frame.
  library_.registerClass("J", [](Clip& c) { c.setFrameAction(1, [](Clip& self) { self.parent()->showFrame(3); }); });
  logActions("H", 3);
  auto holder = library_.create("Holder");
  // Asks for frame 2 but ends on frame 3: placing the jumper starts a second change inside the
  // first, and the first must then give up its remaining work, or H:2 would be logged after H:3.
  holder->showFrame(2);
  EXPECT_EQ(holder->currentFrame(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"H:1", "H:3"})) << "frame 2's action was overtaken";
}

TEST_F(ClipTimelineTest, PlayingLoopsAndStopsWhereTheContentSays) {
  symbols(R"(<symbol name="Loop" frames="3"/>
             <symbol name="Once" frames="4"><stop frame="1"/><stop frame="4"/></symbol>)");
  Stage stage;
  auto root = library_.create("Loop");
  auto once = library_.create("Once");
  root->addChild(once);
  stage.setRoot(root);
  // Starting at frame 2 gets past the stop on frame 1, leaving only the one on frame 4 ahead.
  once->playFrom(2);
  // The inner clip needs two of the four ticks to reach frame 4 and stands still for the other
  // two, while the root, having no stop, wraps round.
  stage.clock().advanceFrames(4);
  EXPECT_EQ(root->currentFrame(), 2) << "1 -> 2 -> 3 -> 1 -> 2";
  EXPECT_EQ(once->currentFrame(), 4);
  EXPECT_FALSE(once->isPlaying());
}

TEST_F(ClipTimelineTest, MovesClampAndStep) {
  symbols(R"(<symbol name="S" frames="5"><label frame="4" name="four"/></symbol>)");
  auto s = library_.create("S");
  struct Case { const char* what; std::function<void()> move; int frame; bool playing; };
  // The cases share one clip and run in order, so each starts where the one before left it: "step"
  // gives 2 because the case before ended on 1, and the unknown label keeps the 4 set by the known
  // one.
  std::vector<Case> cases = {
      {"past the last shows the last", [&] { s->showFrame(99); }, 5, false},
      {"step on the last only stops", [&] { s->stepFrame(); }, 5, false},
      {"below 1 shows 1", [&] { s->showFrame(-3); }, 1, false},
      {"step", [&] { s->stepFrame(); }, 2, false},
      {"label", [&] { s->showFrame(std::string_view("four")); }, 4, false},
      {"unknown label does nothing", [&] { s->showFrame(std::string_view("nine")); }, 4, false},
      {"play from", [&] { s->playFrom(2); }, 2, true},
  };
  for (auto& c : cases) {
    c.move();
    EXPECT_EQ(s->currentFrame(), c.frame) << c.what;
    EXPECT_EQ(s->isPlaying(), c.playing) << c.what;
  }
}

TEST_F(ClipTimelineTest, MotionKeysMoveAPlacementLinearly) {
  symbols(R"(<symbol name="Kid" frames="1"/>
             <symbol name="Holder" frames="5"><stop frame="1"/>
               <child symbol="Kid" name="kid"><key frame="1" x="0" alpha="0"/><key frame="5" x="100" alpha="1"/></child>
             </symbol>)");
  auto holder = library_.create("Holder");
  holder->showFrame(2);
  // Frame 2 is one of the four steps from key 1 to key 5, so x = 0 + 100 * 1/4 = 25.
  EXPECT_DOUBLE_EQ(holder->child("kid")->x, 25);
  holder->showFrame(5);
  EXPECT_DOUBLE_EQ(holder->child("kid")->x, 100);
  EXPECT_DOUBLE_EQ(holder->child("kid")->alpha, 1);
}

TEST_F(ClipTimelineTest, BoundsCoverDrawingsAndChildrenInStageUnits) {
  // The drawing has to be written before the symbols are loaded, because the loader reports a
  // missing one as an error.
  art("box.svg", "-10 -10 20 20");
  symbols(R"(<symbol name="Box" frames="1"><art src="box.svg"/></symbol>
             <symbol name="Holder" frames="1"><child symbol="Box" name="a" x="100" y="50" scaleX="2" scaleY="2"/></symbol>)");
  auto holder = library_.create("Holder");
  holder->x = 10;
  // The box spans -10 to 10 and is doubled to -20 to 20. The placement at 100, 50 and the holder's
  // x of 10 put its centre at 110, 50, so it runs from 90 to 130 across and from 30 to 70 down.
  Rect r = holder->child("a")->stageBounds();
  EXPECT_DOUBLE_EQ(r.x, 90);
  EXPECT_DOUBLE_EQ(r.y, 30);
  EXPECT_DOUBLE_EQ(r.width, 40);
  EXPECT_DOUBLE_EQ(r.height, 40);
}

TEST_F(ClipTimelineTest, LoaderReportsBrokenContentAndKeepsTheRest) {
  // Calls the loader directly, since the fixture's symbols() would turn the expected errors into
  // test failures.
  LoadReport report;
  loadSymbolsFromText(library_,
                      R"(<library><symbol name="A" frames="2"><art src="none.svg"/><child symbol="B" frames="3"/></symbol>
                         <symbol name="B" frames="1"/></library>)",
                      "bad.xml", artDir_, report);
  // One error for the drawing that does not exist and one for the child put on frame 3 of a
  // two-frame symbol. Both placements are dropped, yet the symbol itself stays.
  EXPECT_EQ(report.errors.size(), 2u);
  ASSERT_NE(library_.symbol("A"), nullptr);
  EXPECT_TRUE(library_.symbol("A")->placements.empty());
  LoadReport broken;
  // Text that breaks off inside a tag has to end in a report that is not ok().
  loadSymbolsFromText(library_, "<library><symbol", "cut.xml", artDir_, broken);
  EXPECT_FALSE(broken.ok());
}

}  // namespace
}  // namespace plum::test

namespace plum::test {
namespace {

// A slot marks a depth among its symbol's children. The fill for "high" is written first and still
// lands above "middle"; file order counts only between fills of the same slot, as with l1 and l2.
TEST_F(ClipTimelineTest, FillsGoIntoTheirSlotsInFileOrder) {
  LoadReport report;
  loadSymbolsFromText(library_, R"(<library>
      <symbol name="K" frames="1"/>
      <symbol name="Root" frames="2">
        <child symbol="K" name="bottom"/><slot name="low"/><child symbol="K" name="middle"/><slot name="high"/>
        <child symbol="K" name="top"/>
      </symbol>
      <fill symbol="Root" slot="high"><child symbol="K" name="h1" frames="2"/></fill>
      <fill symbol="Root" slot="low"><child symbol="K" name="l1"/></fill>
      <fill symbol="Root" slot="low"><child symbol="K" name="l2"/></fill>
      <fill symbol="Root" slot="none"><child symbol="K" name="lost"/></fill>
    </library>)", "fills.xml", artDir_, report);
  ASSERT_EQ(report.errors.size(), 1u) << "the unknown slot is reported";
  auto root = library_.create("Root");
  // h1 spans frame 2 alone, so on frame 1 it would be missing from the list.
  root->showFrame(2);
  std::vector<std::string> names;
  for (auto& c : root->children()) names.push_back(c->name());
  EXPECT_EQ(names, (std::vector<std::string>{"bottom", "l1", "l2", "middle", "h1", "top"}));
}

}  // namespace
}  // namespace plum::test

namespace plum::test {
namespace {

// Two stations' files that both define a symbol: the second must not replace the first without a
// word, or one station's clips would show the other's art.
TEST_F(ClipTimelineTest, LoaderRefusesASymbolNameDefinedTwiceNamingBothFiles) {
  std::filesystem::path dir = artDir_ / "library";
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of the statement, so the whole file is on disk
  // before the library is loaded.
  std::ofstream(dir / "styling.xml") << R"(<library><symbol name="Arrow" frames="3"/>
                                          <symbol name="Tray" frames="1"/></library>)";
  std::ofstream(dir / "washing.xml") << R"(<library><symbol name="Arrow" frames="5"/>
                                          <symbol name="Tub" frames="1"/></library>)";
  LoadReport report = loadLibrary(library_, dir, artDir_);
  ASSERT_EQ(report.errors.size(), 1u) << "one report for the one duplicate";
  const std::string& e = report.errors.front();
  EXPECT_NE(e.find("Arrow"), std::string::npos) << e;
  EXPECT_NE(e.find("styling.xml"), std::string::npos) << e;
  EXPECT_NE(e.find("washing.xml"), std::string::npos) << e;
  ASSERT_NE(library_.symbol("Arrow"), nullptr);
  // The 3 comes from styling.xml, so the loader has to read that file before washing.xml; a plain
  // directory walk promises no order.
  EXPECT_EQ(library_.symbol("Arrow")->frames, 3) << "the first definition is kept";
  EXPECT_NE(library_.symbol("Tub"), nullptr) << "the rest of the second file loads";

  // A fresh report, so that the duplicate found above is not counted again.
  LoadReport same;
  loadSymbolsFromText(library_, R"(<library><symbol name="Twice" frames="1"/><symbol name="Twice" frames="2"/></library>)",
                      "one.xml", artDir_, same);
  ASSERT_EQ(same.errors.size(), 1u) << "twice in one file is refused too";
  EXPECT_EQ(library_.symbol("Twice")->frames, 1);
}

// The page's build lists the drawings' viewBoxes in one file so that the loader opens none of
// them: a listed drawing takes its box from the list (its file is not there at all), one left
// out, or on a line that does not read as four numbers and a path, is read from its own file,
// and one neither listed nor present is reported as missing.
TEST_F(ClipTimelineTest, LoaderTakesViewBoxesFromTheArtFoldersListBeforeTheFiles) {
  std::filesystem::path dir = artDir_ / "library";
  std::filesystem::create_directories(dir);
  // These two have files of their own; the listed drawing and gone.svg have none.
  art("own.svg", "1 2 30 40");
  art("badline.svg", "5 6 70 80");
  // The path is the rest of its line, spaces included. The second line fails at "nope" and the
  // third has no path.
  std::ofstream(artDir_ / kViewBoxIndex) << "-10 -5.5 120 60 listed/only here.svg\n"
                                            "5 6 70 nope badline.svg\n"
                                            "0 0 10 10\n";
  std::ofstream(dir / "screens.xml") << R"(<library><symbol name="Screen" frames="1">
      <art src="listed/only here.svg"/><art src="own.svg"/><art src="badline.svg"/><art src="gone.svg"/>
    </symbol></library>)";
  LoadReport report = loadLibrary(library_, dir, artDir_);
  // The one error is for the missing drawing; the unreadable lines of the list add none.
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors.front().find("gone.svg"), std::string::npos) << report.errors.front();
  struct Case {
    const char* src;
    Rect box;
  } cases[] = {{"listed/only here.svg", {-10, -5.5, 120, 60}}, {"own.svg", {1, 2, 30, 40}}, {"badline.svg", {5, 6, 70, 80}}};
  const auto& placements = library_.symbol("Screen")->placements;
  // gone.svg leaves no placement behind, so the remaining ones match the cases index by index.
  ASSERT_EQ(placements.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Art* a = placements[i].art;
    ASSERT_NE(a, nullptr) << cases[i].src;
    EXPECT_EQ(a->src, cases[i].src);
    EXPECT_EQ(a->bounds.x, cases[i].box.x) << cases[i].src;
    EXPECT_EQ(a->bounds.y, cases[i].box.y) << cases[i].src;
    EXPECT_EQ(a->bounds.width, cases[i].box.width) << cases[i].src;
    EXPECT_EQ(a->bounds.height, cases[i].box.height) << cases[i].src;
  }
}

}  // namespace
}  // namespace plum::test
