// The drawings a frame shows when first entered, read from the symbols alone, against what a real
// instance moved to that frame holds.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "platform/core/ScreenDrawings.h"

namespace plum::test {
namespace {

// One drawing or text as "what @ sx sy tx ty", for comparing lists with readable failures.
std::string describe(const Art* art, const std::string& text, const Transform& t) {
  char where[96];
  std::snprintf(where, sizeof where, " @ %.4g %.4g %.4g %.4g", t.sx, t.sy, t.tx, t.ty);
  return (art ? art->src : "text:" + text) + where;
}

// What drawing would draw of `c`: visible clips with alpha left, bottom first.
void shown(const Clip& c, double alpha, std::vector<std::string>& out) {
  if (!c.visible) return;
  double a = alpha * std::min(c.alpha, 1.0);
  if (!(a > 0)) return;
  if (c.art()) out.push_back(describe(c.art(), "", c.stageTransform()));
  if (c.kind() == Clip::Kind::Text && !c.text().empty()) out.push_back(describe(nullptr, c.text(), c.stageTransform()));
  for (auto& child : c.children()) shown(*child, a, out);
}

std::vector<std::string> walked(const Library& library, const char* symbol, int frame, const ScreenChanges& changes = {},
                                const Clip* live = nullptr) {
  std::vector<std::string> out;
  for (const ScreenDrawing& d : screenDrawings(library, symbol, frame, changes, live).items)
    out.push_back(describe(d.art, d.text, d.toRoot));
  return out;
}

class ScreenDrawingsTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    for (const char* name : {"back.svg", "dot.svg", "hat.svg", "dye1.svg", "dye2.svg", "line1.svg", "line2.svg", "hid.svg"})
      art(name, "0 0 10 10");
    // Screens on the root's frames: a backdrop through all of them, a scaled child with motion
    // keys, a follower layer, hidden and faded placements, text, and a nested child.
    symbols(R"(<symbol name="Dot"><art src="dot.svg" x="1" y="2"/></symbol>
               <symbol name="Hat" frames="3"><stop frame="1"/>
                 <art src="hat.svg" frames="1"/>
                 <child symbol="Dot" name="d" frames="1-2" x="5" scaleX="2"/>
                 <art src="hid.svg" frames="3"/>
               </symbol>
               <symbol name="Hair" frames="3"><stop frame="1"/>
                 <art src="dye1.svg" frames="1"/><art src="dye2.svg" frames="2-3"/>
               </symbol>
               <symbol name="Lines" frames="3"><stop frame="1"/>
                 <art src="line1.svg" frames="1"/><art src="line2.svg" frames="2-3"/>
               </symbol>
               <symbol name="Figure" frames="3"><stop frame="1"/>
                 <child symbol="Hair" name="hair" follow="true"/>
                 <child symbol="Lines" name="lines" follow="true" y="3"/>
               </symbol>
               <symbol name="Root" frames="4"><stop frame="1"/>
                 <art src="back.svg" x="0" y="0"/>
                 <child symbol="Hat" name="hat" frames="2-3" x="100" y="50" scaleX="0.5" scaleY="0.5">
                   <key frame="2" x="100" alpha="1"/><key frame="4" x="200" alpha="0"/>
                 </child>
                 <child symbol="Figure" name="fig" frames="3-4" x="10" scaleX="1.5" scaleY="1.5" follow="true"/>
                 <child symbol="Dot" name="ghost" frames="2-4" visible="false"/>
                 <child symbol="Dot" name="faded" frames="2-4" alpha="0"/>
                 <text name="t" frames="2" x="7" y="8" width="90">Hello</text>
                 <art src="hid.svg" frames="4" visible="false"/>
               </symbol>
               <symbol name="Loop"><child symbol="Loop" name="again"/><art src="dot.svg"/></symbol>)");
  }
};

TEST_F(ScreenDrawingsTest, ListsWhatAnInstanceMovedToTheFrameDraws) {
  for (int frame = 1; frame <= 4; ++frame) {
    auto root = library_.create("Root");
    ASSERT_NE(root, nullptr);
    root->showFrame(frame);
    std::vector<std::string> real;
    shown(*root, 1, real);
    EXPECT_EQ(walked(library_, "Root", frame), real) << "frame " << frame;
  }
}

TEST_F(ScreenDrawingsTest, FollowersShowTheHoldersFrameAndMotionKeysPlaceTheChild) {
  // Frame 3: the hat (a new instance, on its frame 1) moved halfway from x 100 to 200 at half
  // alpha, its dot inside it; the figure follows the root to its frame 3, and its layers follow
  // it (the second drawing of each), the lines 3 units lower, all scaled 1.5.
  EXPECT_EQ(walked(library_, "Root", 3), (std::vector<std::string>{
                                             "back.svg @ 1 1 0 0",
                                             "hat.svg @ 0.5 0.5 150 50",
                                             "dot.svg @ 1 0.5 153.5 51",
                                             "dye2.svg @ 1.5 1.5 10 0",
                                             "line2.svg @ 1.5 1.5 10 4.5",
                                         }));
}

TEST_F(ScreenDrawingsTest, AnEntrysChangesAreSeenAsTheyShowOnARealInstance) {
  struct Case {
    const char* what;
    int frame;
    ScreenChanges changes;
  } cases[] = {
      {"a child sent to another frame", 3, {frameChange("hat", 3)}},
      {"a hidden placement shown, a nested one hidden", 2, {visibilityChange("ghost", true), visibilityChange("hat/d", false)}},
      {"a follower held on a frame, its holder placed", 3, {placeChange("fig", {2, 2, -5, 7}), frameChange("fig/hair", 1)}},
      {"later changes over earlier ones", 2, {frameChange("hat", 3), frameChange("hat", 2), visibilityChange("faded", true)}},
      {"a path to nothing", 4, {frameChange("nobody/here", 2), visibilityChange("fig/nobody", false)}},
  };
  for (const Case& c : cases) {
    auto root = library_.create("Root");
    root->showFrame(c.frame);
    applyScreenChanges(*root, c.changes);
    std::vector<std::string> real;
    shown(*root, 1, real);
    EXPECT_EQ(walked(library_, "Root", c.frame, c.changes), real) << c.what;
  }
}

TEST_F(ScreenDrawingsTest, AChildTheFrameKeepsIsListedAsItStandsNow) {
  struct Case {
    const char* what;
    ScreenChanges changes;
  } cases[] = {
      {"kept as it is", {}},
      {"kept and sent to another frame", {frameChange("hat", 3)}},
      {"kept and placed", {placeChange("hat", {3, 3, 1, 1})}},
  };
  for (const Case& c : cases) {
    // On frame 2 the hat exists; code hides its dot's drawing and moves the dot.
    auto root = library_.create("Root");
    root->showFrame(2);
    Clip* dot = root->find("hat/d");
    ASSERT_NE(dot, nullptr);
    dot->x = 40;
    dot->children()[0]->visible = false;
    dot->addChild(library_.create("Dot"));  // and adds a dot of its own
    std::vector<std::string> forecast = walked(library_, "Root", 3, c.changes, root.get());
    root->showFrame(3);
    applyScreenChanges(*root, c.changes);
    std::vector<std::string> real;
    shown(*root, 1, real);
    EXPECT_EQ(forecast, real) << c.what;
  }
}

TEST_F(ScreenDrawingsTest, BadRequestsGiveShortLists) {
  struct Case {
    const char* symbol;
    int frame;
    size_t items;
  } cases[] = {
      {"Nobody", 1, 0},
      {"Root", 0, 0},
      {"Root", 5, 0},
      {"Root", -3, 0},
      {"Loop", 1, 1},  // holds itself: walked once, its own drawing listed once
  };
  for (const Case& c : cases)
    EXPECT_EQ(screenDrawings(library_, c.symbol, c.frame).items.size(), c.items) << c.symbol << " " << c.frame;
}

}  // namespace
}  // namespace plum::test
