// Recoloured drawings: the swap of a drawing's colours in its file's text, and the records a
// recoloured clip's timeline draws (its own records, the same for the same colours, the file's
// own for every clip outside it), which the renderers cache by.

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "platform/core/ScreenDrawings.h"

namespace plum::test {
namespace {

TEST(Recolour, SwapsEachWrittenColourOnce) {
  const Recolour r{"test", {{0xF2C9A0, 0x9A6442}, {0x9A6442, 0x111111}, {0x8B5A2B, 0x563625}}, {}};
  struct Case {
    const char* svg;
    const char* expected;
  } cases[] = {
      // Both cases of the digits; a colour swapped in is not swapped again by a later swap.
      {R"(<rect fill="#F2C9A0" stroke="#f2c9a0"/>)", R"(<rect fill="#9A6442" stroke="#9A6442"/>)"},
      {R"(<stop stop-color="#8B5A2B"/><rect fill="#3D1F47"/>)", R"(<stop stop-color="#563625"/><rect fill="#3D1F47"/>)"},
      // Not six-digit colours: an eight-digit one, a short one, a name, a text at the very end.
      {R"(<rect fill="#F2C9A0FF"/><a href="#F2C9"/><g id="#F2C9A0x"/>#F2C9A)",
       R"(<rect fill="#F2C9A0FF"/><a href="#F2C9"/><g id="#9A6442x"/>#F2C9A)"},
      {"", ""},
      {"#", "#"},
  };
  for (const Case& c : cases) EXPECT_EQ(recoloured(c.svg, r), c.expected) << "from " << c.svg;
}

TEST(Recolour, NoSwapsLeavesTheTextAsItIs) {
  const std::string svg = R"(<svg viewBox="0 0 10 10"><rect fill="#F2C9A0"/></svg>)";
  EXPECT_EQ(recoloured(svg, Recolour{}), svg);
}

class RecolourLibraryTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    art("face.svg", "0 0 10 10");
    art("ring.svg", "0 0 20 20");
    symbols(R"(
      <symbol name="Root" frames="2">
        <child symbol="Figure" name="figure_mc" frames="1-2"/>
        <art src="ring.svg" frames="1-2"/>
      </symbol>
      <symbol name="Figure" frames="2">
        <art src="face.svg" frames="1-2"/>
        <child symbol="Part" name="part_mc" frames="2"/>
      </symbol>
      <symbol name="Part" frames="1">
        <art src="face.svg"/>
      </symbol>)");
    her = library_.addRecolour(Recolour{"her", {{0xF2C9A0, 0x9A6442}}, {}});
  }
  const Art* face() const { return library_.arts().front().src == "face.svg" ? &library_.arts()[0] : &library_.arts()[1]; }
  const Recolour* her = nullptr;
};

TEST_F(RecolourLibraryTest, OneRecordForEachDrawingInEachColours) {
  const Art* base = face();
  const Art* hers = library_.recolouredArt(base, her);
  ASSERT_NE(hers, base);
  EXPECT_EQ(hers->src, base->src);
  EXPECT_EQ(hers->recolour, her);
  EXPECT_EQ(library_.recolouredArt(base, her), hers) << "asked again, the same record";
  EXPECT_EQ(library_.recolouredArt(base, nullptr), base);
  const Recolour* other = library_.addRecolour(Recolour{"other", {{0xF2C9A0, 0x222222}}, {}});
  EXPECT_NE(library_.recolouredArt(base, other), hers);
}

TEST_F(RecolourLibraryTest, AClientsOwnFileIsDrawnInsteadWithTheFirstFilesBounds) {
  const Art* base = face();
  const Recolour* shaped =
      library_.addRecolour(Recolour{"shaped", {{0xF2C9A0, 0x9A6442}}, {{"other.svg", "x.svg"}, {"face.svg", "face_b.svg"}}});
  const Art* hers = library_.recolouredArt(base, shaped);
  ASSERT_NE(hers, base);
  EXPECT_EQ(hers->src, "face_b.svg");
  EXPECT_EQ(hers->recolour, shaped) << "her file takes her colours too";
  EXPECT_EQ(hers->bounds.x, base->bounds.x);
  EXPECT_EQ(hers->bounds.width, base->bounds.width);
  EXPECT_EQ(hers->bounds.height, base->bounds.height);
  EXPECT_EQ(base->src, "face.svg") << "the first file's record is left as it was";
  // A recolouring that names no file for the drawing draws it from its own file.
  EXPECT_EQ(library_.recolouredArt(base, her)->src, "face.svg");
}

TEST_F(RecolourLibraryTest, TheSymbolsTimelineDrawsInItsColoursAndNothingElseDoes) {
  library_.setSymbolRecolour("Figure", her);
  auto root = library_.create("Root");
  ASSERT_TRUE(root);
  Clip* figure = root->find("figure_mc");
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->recolour(), her);
  // Drawings of the figure, also those its timeline places later, are hers; the root's are not.
  figure->showFrame(2);
  std::vector<const Art*> drawn;
  for (auto& c : figure->children()) if (c->art()) drawn.push_back(c->art());
  Clip* part = root->find("figure_mc/part_mc");
  ASSERT_TRUE(part);
  for (auto& c : part->children()) if (c->art()) drawn.push_back(c->art());
  ASSERT_EQ(drawn.size(), 2u);
  for (const Art* a : drawn) EXPECT_EQ(a->recolour, her) << a->src;
  for (auto& c : root->children())
    if (c->art()) {
      EXPECT_EQ(c->art()->recolour, nullptr) << c->art()->src;
    }
  // The forecast of a screen names the same records as the clips that will draw it.
  for (const ScreenDrawing& d : screenDrawings(library_, "Root", 1, {}).items)
    EXPECT_EQ(d.art->recolour, d.art->src == "face.svg" ? her : nullptr) << d.art->src;
}

TEST_F(RecolourLibraryTest, AFigureKeepsItsColoursWhenTheChoiceChanges) {
  library_.setSymbolRecolour("Figure", her);
  auto first = library_.create("Root");
  library_.setSymbolRecolour("Figure", nullptr);
  EXPECT_EQ(library_.symbolRecolour("Figure"), nullptr);
  auto second = library_.create("Root");
  // The figure made before keeps her colours, also in what it places from now on.
  first->find("figure_mc")->showFrame(2);
  Clip* part = first->find("figure_mc/part_mc");
  ASSERT_TRUE(part);
  EXPECT_EQ(part->recolour(), her);
  EXPECT_EQ(second->find("figure_mc")->recolour(), nullptr);
}

}  // namespace
}  // namespace plum::test
