// What a screen's list asks to be made ahead, by the window's rule and by the page's.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/core/AheadList.h"

namespace plum::test {
namespace {

// One entry as "what[ stage][ margins] @ sx sy", for readable failures.
std::vector<std::string> described(const AheadList& list) {
  std::vector<std::string> out;
  // Entries point at the items of the ScreenDrawings that was added, so that object must stay
  // alive and unchanged while the list is read.
  for (const AheadDrawing& a : list.entries()) {
    std::string s = a.item->art ? a.item->art->src : "text:" + a.item->text;
    if (a.stage) s += " stage";
    if (a.margins) s += " margins";
    // Only the scale is printed, not the offset; std::to_string gives six decimals, hence
    // "2.000000" in the expected lists.
    out.push_back(s + " @ " + std::to_string(a.toStage.sx) + " " + std::to_string(a.toStage.sy));
  }
  return out;
}

// Two of the drawings cover the 800 x 600 stage: the backdrop exactly, the figure with 50 to spare
// on each side. The comb covers only a small part, so it tells the margin rules apart from the
// stage ones.
class AheadListTest : public ::testing::Test {
 protected:
  const Art backdrop{1, "backdrop.svg", {0, 0, 800, 600}};
  const Art figure{2, "figure.svg", {-50, -50, 900, 700}};  // over the whole stage too
  const Art comb{3, "comb.svg", {0, 0, 40, 120}};
  // The items point at the fixture's own Art members, so the result may be used only while the
  // fixture lives. Of the five items, the fourth has nothing to draw and is never expected in a
  // list.
  ScreenDrawings screen() const {
    ScreenDrawings d;
    d.items.push_back({&backdrop, "", {}, {}});
    d.items.push_back({&comb, "", {}, {0.5, 0.5, 10, 20}});
    d.items.push_back({nullptr, "Hello", {}, {}});
    d.items.push_back({nullptr, "", {}, {}});  // neither drawing nor text
    d.items.push_back({&figure, "", {}, {}});
    return d;
  }
};

TEST_F(AheadListTest, TheWindowsRuleListsEveryItemAndTheMarginsOfEachCoveringDrawing) {
  const ScreenDrawings d = screen();
  AheadList list;
  // The two flags after the backdrop choice turn text on and deduping off. An item's scale is
  // multiplied by the stage's: the comb's 0.5 x 2 gives 1.
  list.add(d, {2, 2, 0, 0}, AheadRule{AheadRule::Backdrop::EachCovering, true, false});
  EXPECT_EQ(described(list), (std::vector<std::string>{
                                 "backdrop.svg stage margins @ 2.000000 2.000000",
                                 "comb.svg stage @ 1.000000 1.000000",
                                 "text:Hello stage @ 2.000000 2.000000",
                                 "figure.svg stage margins @ 2.000000 2.000000",
                             }));
}

TEST_F(AheadListTest, ThePagesRuleListsNoTextAndTheFirstItemsMarginsAlone) {
  const ScreenDrawings d = screen();
  AheadList list;
  // The figure covers the stage as well, but under First it gets no margins because it is not the
  // first item.
  list.add(d, {}, AheadRule{AheadRule::Backdrop::First, false, true});
  EXPECT_EQ(described(list), (std::vector<std::string>{
                                 "backdrop.svg stage margins @ 1.000000 1.000000",
                                 "comb.svg stage @ 0.500000 0.500000",
                                 "figure.svg stage @ 1.000000 1.000000",
                             }));
  // A first item that is not over the whole stage is no backdrop.
  ScreenDrawings small;
  small.items.push_back({&comb, "", {}, {}});
  AheadList other;
  other.add(small, {}, AheadRule{AheadRule::Backdrop::First, false, true});
  EXPECT_EQ(described(other), (std::vector<std::string>{"comb.svg stage @ 1.000000 1.000000"}));
}

TEST_F(AheadListTest, RepeatsAtOneStageScaleAreListedOnceAcrossListsWhenDeduped) {
  const ScreenDrawings d = screen();
  AheadList list;
  list.add(d, {}, AheadRule{AheadRule::Backdrop::None, false, true});
  // At a scale of -1 the three stage drawings count as repeats, since the sign makes no
  // difference, and only the backdrop's margins are new.
  list.add(d, {-1, 1, 800, 0}, AheadRule{AheadRule::Backdrop::First, false, true});  // mirrored: the same scale
  // Twice the scale makes all three new again: the comb now comes to 1, where before it was listed
  // at 0.5.
  list.add(d, {2, 2, 0, 0}, AheadRule{AheadRule::Backdrop::None, false, true});
  EXPECT_EQ(described(list), (std::vector<std::string>{
                                 "backdrop.svg stage @ 1.000000 1.000000",
                                 "comb.svg stage @ 0.500000 0.500000",
                                 "figure.svg stage @ 1.000000 1.000000",
                                 // the backdrop already made for the stage is still asked for the margins
                                 "backdrop.svg margins @ -1.000000 1.000000",
                                 "backdrop.svg stage @ 2.000000 2.000000",
                                 "comb.svg stage @ 1.000000 1.000000",
                                 "figure.svg stage @ 2.000000 2.000000",
                             }));
  // Without deduping every repeat is listed.
  AheadList all;
  all.add(d, {}, AheadRule{AheadRule::Backdrop::None, false, false});
  all.add(d, {}, AheadRule{AheadRule::Backdrop::None, false, false});
  // Each call lists three drawings, with text off and the blank item skipped, so two calls give 6.
  EXPECT_EQ(all.entries().size(), 6u);
}

TEST_F(AheadListTest, ItemsPlacedAtNoScaleAreNotListedForTheStage) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One bad axis is enough to drop an item, whether its scale is zero, infinite or NaN.
  for (const Transform& place : {Transform{0, 1, 0, 0}, Transform{1, 0, 0, 0}, Transform{inf, 1, 0, 0},
                                 Transform{1, nan, 0, 0}}) {
    ScreenDrawings d;
    // The comb does not cover the stage, so EachCovering adds no margins entry for it and the list
    // must stay empty.
    d.items.push_back({&comb, "", {}, place});
    d.items.push_back({nullptr, "Hi", {}, place});
    AheadList list;
    list.add(d, {}, AheadRule{AheadRule::Backdrop::EachCovering, true, true});
    EXPECT_TRUE(list.done()) << place.sx << " " << place.sy;
  }
}

TEST_F(AheadListTest, EntriesAreTakenInOrderOneAtATime) {
  const ScreenDrawings d = screen();
  AheadList list;
  EXPECT_EQ(list.front(), nullptr);
  list.add(d, {}, AheadRule{AheadRule::Backdrop::EachCovering, true, false});
  // Five items less the blank one; a covering drawing has its stage and margins requests in one
  // entry, so it counts once.
  ASSERT_EQ(list.left(), 4u);
  std::vector<const ScreenDrawing*> taken;
  // front() gives null once the list is empty, which ends the loop. The item pointers kept here
  // stay good after pop() because they point into d, not into the list.
  for (; const AheadDrawing* a = list.front(); list.pop()) taken.push_back(a->item);
  EXPECT_EQ(taken, (std::vector<const ScreenDrawing*>{&d.items[0], &d.items[1], &d.items[2], &d.items[4]}));
  EXPECT_TRUE(list.done());
  list.pop();  // past the end: nothing happens
  EXPECT_EQ(list.left(), 0u);
}

}  // namespace
}  // namespace plum::test
