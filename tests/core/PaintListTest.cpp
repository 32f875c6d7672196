// The device-free walk of the display tree into a flat list of paints, which both renderers play:
// order, placement, alpha, the cull, filter chains, groups and masks, the cover, and the walk of
// art made ready before it shows.

#include "platform/core/PaintList.h"

#include <cstdio>
#include <string>
#include <vector>

#include "CoreFixture.h"

namespace plum::test {
namespace {

// A drawing is named by the clip that holds it (the symbol's art is a child of its own).
const std::string& nameOf(const Clip* c) { return c->name().empty() && c->parent() ? c->parent()->name() : c->name(); }

// Turns an entry into one line of text: kind, clip, scale and offset on the device, then alpha. A
// group adds its box, whether it is masked and its brightness; a filter count and the enclosing
// group follow where there are any. "art big @ 4 2 30 40 a0.25" is a drawing scaled by 4 and 2 at
// 30, 40 with a quarter of full alpha.
std::string describe(const PaintList& list, const PaintEntry& e) {
  // Indexed by the numeric value of the entry's kind, so the names must stay in the order of that
  // enum.
  static const char* kinds[] = {"art", "text", "picture", "group", "mask", "end"};
  char line[160];
  std::snprintf(line, sizeof line, "%s %s @ %g %g %g %g a%g", kinds[int(e.kind)], nameOf(e.clip).c_str(),
                e.toDevice.sx, e.toDevice.sy, e.toDevice.tx, e.toDevice.ty, e.alpha);
  std::string out = line;
  if (e.kind == PaintEntry::Kind::Group) {
    // The buffer can be written over here, because `out` already holds a copy of its first text.
    std::snprintf(line, sizeof line, " box %g %g %g %g%s b%g", e.box.x, e.box.y, e.box.width, e.box.height,
                  e.masked ? " masked" : "", e.brightness);
    out += line;
  }
  if (!list.chainOf(e).empty()) out += " filters " + std::to_string(list.chainOf(e).matrices().size());
  // `group` is the index in the same list of the entry that opened the group; a negative value
  // means the entry is in none.
  if (e.group >= 0) out += " in " + nameOf(list.entries[size_t(e.group)].clip);
  return out;
}

// Comparing the whole result checks order and number of entries as well as their contents.
std::vector<std::string> described(const PaintList& list) {
  std::vector<std::string> out;
  for (const PaintEntry& e : list.entries) out.push_back(describe(list, e));
  return out;
}

class PaintListTest : public CoreFixture {
 protected:
  void SetUp() override {
    // The base class makes the drawings' folder, so it has to run before art() writes into it; the
    // symbols come last because loading them looks for that file.
    CoreFixture::SetUp();
    art("box.svg", "0 0 10 10");
    symbols(R"(<symbol name="Box"><art src="box.svg"/></symbol><symbol name="Empty"/>)");
  }
  // A clip with one 10 by 10 drawing, whose top left corner is at the clip's origin.
  std::shared_ptr<Clip> box(const std::string& name, double x = 0, double y = 0) {
    auto c = library_.create("Box");
    c->setName(name);
    c->x = x;
    c->y = y;
    return c;
  }
  // A clip with no drawing, which lists nothing itself and serves as a container.
  std::shared_ptr<Clip> empty(const std::string& name) {
    auto c = library_.create("Empty");
    c->setName(name);
    return c;
  }
  PaintList walked(const Clip& root, Transform toDevice = {}, Rect cull = {0, 0, 800, 600},
                   const Clip* cover = nullptr) {
    PaintList list;
    // The walk starts with full alpha, so the alphas listed are products of those set on the
    // clips. `toDevice` goes in twice, as the root's starting transform and as part of the walk's
    // settings.
    walkPaints(root, toDevice, 1, PaintWalk{toDevice, cull, cover}, list);
    return list;
  }
};

// Offsets multiply down the tree: "inner" sits at 1, 1 in a clip doubled across and placed at 15,
// 20 on the stage, so its device x is (15 + 2) * 2 = 34 and its y (20 + 1) * 2 = 42. Alpha does
// the same, 0.5 * 0.5 = 0.25.
TEST_F(PaintListTest, ContentBelowChildrenPlacedAndFadedDownTheTreeWhatIsNotShownLeftOut) {
  auto root = box("root", 10, 20);
  root->alpha = 0.5;
  auto big = box("big", 5, 0);
  big->scaleX = 2;
  big->alpha = 0.5;
  auto hidden = box("hidden");
  hidden->visible = false;
  auto masking = box("masking");
  auto masked = box("masked");
  masked->brightness = 0;  // a mask alone makes a group; this one has none yet
  // Lands at (10 + 2000) * 2 = 4020 on the device, far outside the 800 wide cull.
  auto away = box("away", 2000, 0);
  auto ghost = box("ghost");
  ghost->alpha = 0;
  auto words = empty("words");
  root->addChild(big);
  root->addChild(hidden);
  root->addChild(masking);
  root->addChild(away);
  root->addChild(ghost);
  big->addChild(box("inner", 1, 1));
  root->addChild(masked);
  // From here on "masking" is no longer listed at its own place among the children, only inside
  // the group it masks. There it has alpha 1, not the root's 0.5.
  masked->setMask(masking.get());
  const PaintList list = walked(*root, Transform{2, 2, 0, 0});
  EXPECT_EQ(described(list), (std::vector<std::string>{
                                 "art root @ 2 2 20 40 a0.5",
                                 "art big @ 4 2 30 40 a0.25",
                                 "art inner @ 4 2 34 42 a0.25",
                                 "group masked @ 2 2 20 40 a0.5 box 20 40 20 20 masked b0",
                                 "art masked @ 2 2 20 40 a0.5 in masked",
                                 "mask masked @ 2 2 20 40 a0.5 in masked",
                                 "art masking @ 2 2 20 40 a1 in masked",
                                 "end masked @ 2 2 20 40 a0.5",
                             }));
  EXPECT_DOUBLE_EQ(list.entries[1].scale.x, 4) << "the raster step for the device and the clip's own scale";
  EXPECT_DOUBLE_EQ(list.entries[1].scale.y, 2);
}

TEST_F(PaintListTest, FiltersGatherInnerFirstAndEqualChainsShareOneEntryOfTheTable) {
  ColorMatrix grey = kIdentityMatrix, red = kIdentityMatrix;
  grey[0] = 0.3f;
  red[4] = 40;
  auto root = empty("root");
  auto tinted = box("tinted");
  tinted->filters = {red};
  auto inner = box("inner");
  inner->filters = {grey};
  auto same = box("same");
  same->filters = {kIdentityMatrix};  // changes nothing: the chain above stays
  auto twin = box("twin");
  twin->filters = {red};
  root->addChild(tinted);
  tinted->addChild(inner);
  tinted->addChild(same);
  root->addChild(twin);
  const PaintList list = walked(*root);
  ASSERT_EQ(list.entries.size(), 4u);
  const FilterChain& innerChain = list.chainOf(list.entries[1]);
  ASSERT_EQ(innerChain.matrices().size(), 2u);
  EXPECT_EQ(innerChain.matrices()[0], grey) << "the inner clip's own filter acts first";
  EXPECT_EQ(innerChain.matrices()[1], red);
  // Compares the entries' places in the table of chains, not the matrices, so it shows that the
  // chain is shared and not merely equal.
  EXPECT_EQ(list.entries[2].chain, list.entries[0].chain) << "an identity filter adds nothing";
  EXPECT_EQ(list.entries[3].chain, list.entries[0].chain) << "the same chain elsewhere is the same entry";
  // The empty chain, red alone, and grey followed by red.
  EXPECT_EQ(list.chains.size(), 3u);
}

TEST_F(PaintListTest, ABrightGroupTakesItsBoundsWithinTheCullAndAMaskStandsWhereTheStageHasIt) {
  auto root = empty("root");
  // The box would reach from 795 to 805; the cull ends at 800, which leaves the group 5 wide.
  auto flash = box("flash", 795, 0);
  flash->brightness = 3;  // mixed toward white at most wholly
  auto holder = empty("holder");
  holder->x = 100;
  auto mask = box("mask", 50, 50);
  mask->visible = false;  // a hidden mask still masks
  auto masked = box("masked");
  // The child reaches from 2 to 12, so the group's box grows to 12 wide although the clip's own
  // drawing ends at 10.
  masked->addChild(box("child", 2, 0));
  root->addChild(flash);
  root->addChild(mask);
  root->addChild(holder);
  holder->addChild(masked);
  masked->setMask(mask.get());
  // The mask is listed at its own 50, 50 and not shifted by the holder's 100, and the group's box
  // is not narrowed to it.
  const PaintList list = walked(*root);
  EXPECT_EQ(described(list), (std::vector<std::string>{
                                 "group flash @ 1 1 795 0 a1 box 795 0 5 10 b1",
                                 "art flash @ 1 1 795 0 a1 in flash",
                                 "end flash @ 1 1 795 0 a1",
                                 "group masked @ 1 1 100 0 a1 box 100 0 12 10 masked b0",
                                 "art masked @ 1 1 100 0 a1 in masked",
                                 "art child @ 1 1 102 0 a1 in masked",
                                 "mask masked @ 1 1 100 0 a1 in masked",
                                 "art mask @ 1 1 50 50 a1 in masked",
                                 "end masked @ 1 1 100 0 a1",
                             }));
  // A group wholly outside the cull is left out with all it holds.
  flash->x = 900;
  // Without its mask the clip needs no group. The former mask is still hidden, so it does not come
  // back as ordinary content.
  masked->setMask(nullptr);
  EXPECT_EQ(walked(*root).entries.size(), 2u) << "only the masked clip and its child, ungrouped";
}

TEST_F(PaintListTest, AClipInsideItsOwnMaskIsListedPlainlyThere) {
  auto root = empty("root");
  auto mask = box("mask");
  auto masked = box("masked");
  root->addChild(mask);
  mask->addChild(masked);
  // Makes a circle: drawing the clip needs the mask, and drawing the mask reaches the clip again.
  // Inside the mask's part the clip is therefore listed without a second group, or the walk would
  // not end.
  masked->setMask(mask.get());
  // Shown only as the mask is walked (made ready ahead, or drawn for a clip it masks).
  PaintList list;
  // The last argument lists the starting clip even where the stage would not show it.
  walkPaints(*mask, {}, 1, PaintWalk{{}, {0, 0, 800, 600}}, list, true);
  EXPECT_EQ(described(list), (std::vector<std::string>{
                                          "art mask @ 1 1 0 0 a1",
                                          "group masked @ 1 1 0 0 a1 box 0 0 10 10 masked b0",
                                          "art masked @ 1 1 0 0 a1 in masked",
                                          "mask masked @ 1 1 0 0 a1 in masked",
                                          "art mask @ 1 1 0 0 a1 in masked",
                                          "art masked @ 1 1 0 0 a1 in masked",
                                          "end masked @ 1 1 0 0 a1",
                                      }));
}

TEST_F(PaintListTest, NothingBeforeTheCoverIsListedGroupsIncluded) {
  auto root = empty("root");
  auto under = box("under");
  auto bright = box("bright");
  // Makes this clip a group, so leaving it out has to drop its opening and its end together.
  bright->brightness = 0.5;
  auto cover = box("cover");
  cover->addChild(box("on"));
  root->addChild(under);
  root->addChild(bright);
  root->addChild(cover);
  root->addChild(box("over"));
  // The first child of "cover" is the clip holding its own drawing, since children added by code
  // come after it. Listing starts at that drawing and goes on with what lies above it.
  EXPECT_EQ(described(walked(*root, {}, {0, 0, 800, 600}, cover->children()[0].get())),
            (std::vector<std::string>{"art cover @ 1 1 0 0 a1", "art on @ 1 1 0 0 a1", "art over @ 1 1 0 0 a1"}));
}

TEST_F(PaintListTest, ArtMadeReadyAheadIsWalkedAsShownUnderItsAncestorsFilters) {
  ColorMatrix red = kIdentityMatrix, blue = kIdentityMatrix;
  red[4] = 40;
  blue[14] = 40;
  auto root = empty("root");
  auto outer = empty("outer");
  outer->filters = {red};
  auto dialog = empty("dialog");
  dialog->filters = {blue};
  auto later = box("later");
  later->visible = false;  // not shown yet
  root->addChild(outer);
  outer->addChild(dialog);
  dialog->addChild(later);
  const FilterChain above = ancestorFilters(*later);
  ASSERT_EQ(above.matrices().size(), 2u);
  EXPECT_EQ(above.matrices()[0], blue) << "the nearer ancestor's filter first";
  EXPECT_EQ(above.matrices()[1], red);
  // A clip without a parent has no filters to inherit.
  EXPECT_TRUE(ancestorFilters(*root).empty());
  PaintList list;
  // Starting at "later", the walk does not pass through its ancestors, so their chain has to be
  // handed in for the entry to match what the stage will ask for.
  walkPaints(*later, {}, 1, PaintWalk{{}, {0, 0, 800, 600}}, list, true, above);
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.chainOf(list.entries[0]), above);
  list.clear();
  walkPaints(*later, {}, 1, PaintWalk{{}, {0, 0, 800, 600}}, list);
  EXPECT_TRUE(list.entries.empty()) << "walked as the stage shows it, a hidden clip lists nothing";
  EXPECT_EQ(list.chains.size(), 1u) << "cleared, the table keeps only the empty chain";
}

TEST(TextKey, EveryPartOfTheLookAndTheTextTellsTwoFieldsApart) {
  const TextStyle plain;
  const std::string key = textKey("Hello", plain);
  EXPECT_EQ(textKey("Hello", plain), key);
  // Changes one field of a copy of the plain style, so a key that differs can differ only because
  // of that field.
  auto with = [&](auto change) {
    TextStyle s = plain;
    change(s);
    return textKey("Hello", s);
  };
  // The values set here must differ from TextStyle's defaults; if a default became one of them,
  // that key would equal the plain one and the test would fail.
  const std::string others[] = {
      textKey("Hello!", plain),
      with([](TextStyle& s) { s.size = 25; }),
      with([](TextStyle& s) { s.color = 0xFFFFFF; }),
      with([](TextStyle& s) { s.align = TextStyle::Align::Centre; }),
      with([](TextStyle& s) { s.bold = false; }),
      with([](TextStyle& s) { s.width = 201; }),
      with([](TextStyle& s) { s.shrink = true; }),
  };
  for (const std::string& other : others) EXPECT_NE(other, key);
}

}  // namespace
}  // namespace plum::test
