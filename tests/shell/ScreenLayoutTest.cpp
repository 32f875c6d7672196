// What lies around the buttons of the styling and colour screens: her hand mirror and the
// backdrop's props keep clear of every button and swatch, so a child sees each one whole and
// nothing seems to belong to it.

#include <sstream>

#include "../GameFixture.h"
#include "platform/render/Renderer.h"

namespace plum::test {
namespace {

std::string str(const Rect& r) {
  std::ostringstream o;
  o << "(" << r.x << ", " << r.y << ") to (" << r.right() << ", " << r.bottom() << ")";
  return o.str();
}

class ScreenLayoutTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    walkToStyling();
    finishFirstStylingVisit();
  }
  /// The hand and the mirror it holds up lie clear of each named button.
  void expectMirrorClearOf(const std::vector<std::string>& buttons) {
    Clip& hand = at(kFigureHand);
    ASSERT_EQ(hand.currentFrame(), 2) << "the mirror is held up";
    Rect mirror = hand.stageBounds();
    for (const std::string& b : buttons) {
      ASSERT_TRUE(at(b).visible) << b << " shows";
      EXPECT_FALSE(mirror.overlaps(at(b).stageBounds()))
          << "the mirror " << str(mirror) << " reaches over " << b << " " << str(at(b).stageBounds());
    }
  }
};

TEST_F(ScreenLayoutTest, TheMirrorLiesClearOfTheStylingButtons) {
  expectMirrorClearOf({"nextBut1", "colourBut", "resetBut"});
}

TEST_F(ScreenLayoutTest, TheMirrorAndTheBackdropsPropsLieClearOfTheColourScreensButtonsAndSwatches) {
  click("colourBut");
  ASSERT_EQ(stage().root()->currentFrame(), 5);
  stage().advance(1000);
  const std::vector<std::string> swatches{"coloropt1_mc", "coloropt2_mc", "coloropt3_mc",
                                          "coloropt4_mc", "coloropt5_mc", "coloropt6_mc"};
  std::vector<std::string> all{"nextBut1", "resetBut", "backBut"};
  all.insert(all.end(), swatches.begin(), swatches.end());
  expectMirrorClearOf(all);

  // The backdrop alone: under a swatch there is only the wall, no outlined prop (a shelf, a
  // bottle) peeking out round its tile.
  Clip& root = *stage().root();
  std::vector<Rect> boxes;
  for (auto& s : swatches) boxes.push_back(at(s).stageBounds());
  for (auto& child : root.children())
    if (child->kind() != Clip::Kind::Shape) child->visible = false;
  Renderer renderer(contentDir() / "art");
  Bitmap b = renderer.renderToBitmap(root, 800, 600, exactFit(800, 600), 0xFFFFFFFF);
  for (size_t i = 0; i < swatches.size(); ++i) {
    const Rect& box = boxes[i];
    int outline = 0;
    for (int y = int(box.y); y < int(box.bottom()); ++y)
      for (int x = int(box.x); x < int(box.right()); ++x) {
        uint32_t p = b.at(std::clamp(x, 0, 799), std::clamp(y, 0, 599));
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
        outline += r < 0x70 && g < 0x50 && bl < 0x80;  // the art's dark plum outline
      }
    EXPECT_EQ(outline, 0) << "outlined props under " << swatches[i] << " " << str(box);
  }
}

}  // namespace
}  // namespace plum::test
