// The end screen's saved picture: the finished look at its natural size on white, the same
// whatever the root's scale, a new whole picture for every press of Save.

#include <string>
#include <vector>

#include "../GameFixture.h"
#include "makeover/MakeoverPanel.h"
#include "platform/image/Picture.h"

namespace plum::test {
namespace {

// Each test starts on the end screen with a chosen dress and the rate prompt already answered, and
// has saved nothing yet. The helpers report their own failures, so tests can compare the results
// directly.
class EndScreenTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    walkToMakeup();
    click(kForwardArrowPath);
    click("makeoverpanel/dress2");
    for (int i = 0; i < 3; ++i) click(kForwardArrowPath);
    click("finishBut");
    ASSERT_EQ(stage().root()->currentFrame(), 7);
    // A full second takes the clock past the prompt's 500 ms, so the prompt is open when Later is
    // clicked and can't appear in the middle of a test.
    stage().advance(1000);
    click("ratePrompt/laterBtn");  // the prompt that comes 500 ms after the end screen opens
  }
  const std::vector<RecordingSaver::Offer>& offers() { return devices_.saver.offers; }
  // Presses Save and returns a copy of the bytes, which stays valid while the list of offers
  // grows. ADD_FAILURE with an empty result stands in for ASSERT, which works only in functions
  // returning void.
  std::vector<uint8_t> save() {
    size_t before = offers().size();
    click("saveBut");
    if (offers().size() != before + 1) {
      ADD_FAILURE() << "expected one more offer after Save, got " << offers().size() - before;
      return {};
    }
    return offers().back().bytes;
  }
  // A failure gives an empty bitmap, so check the width before reading pixels.
  Bitmap decoded(const std::vector<uint8_t>& jpeg) {
    std::string why;
    auto picture = decodePicture(jpeg, why);
    if (!picture) {
      ADD_FAILURE() << "the saved bytes do not decode: " << why;
      return {};
    }
    return *picture;
  }
  // Looks at blue, green and red but not alpha. The floor of 250 leaves room for JPEG loss.
  static bool nearlyWhite(uint32_t argb) {
    for (int shift : {0, 8, 16})
      if (((argb >> shift) & 0xFF) < 250) return false;
    return true;
  }
  static std::string hex(uint32_t argb) {
    char b[16];
    std::snprintf(b, sizeof b, "#%08X", argb);
    return b;
  }
};

TEST_F(EndScreenTest, ThePictureIsTheLookAtNaturalSizeWhateverTheRootsScale) {
  std::vector<uint8_t> plain = save();
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(offers().back().name, "Plum Twist.jpg");
  Bitmap picture = decoded(plain);
  EXPECT_EQ(picture.width, 800);
  EXPECT_EQ(picture.height, 600);

  struct Case { const char* what; double rootScaleY, rootY, figureX, figureScale; };
  // The first row is a 600-pixel stage squeezed to 480 with 120 above it.
  const Case cases[] = {
      {"the root squeezed under a tall banner", 0.8, 120, 0, 1},
      {"the root stretched", 1.25, 0, 0, 1},
      {"the figure placed as in the face view", 1, 0, -400, 2},
  };
  for (const Case& c : cases) {
    Clip& root = *stage().root();
    Clip& figure = at(kClientFigure);
    root.scaleY = c.rootScaleY;
    root.y = c.rootY;
    figure.x = c.figureX;
    figure.scaleX = figure.scaleY = c.figureScale;
    // Compares the files byte for byte, so the drawing and the encoder must give the same output
    // each time.
    EXPECT_EQ(save(), plain) << c.what;
    // Everything is put back before the next case, so that the placements don't add up.
    root.scaleY = 1;
    root.y = 0;
    figure.x = 0;
    figure.scaleX = figure.scaleY = 1;
  }

  // The picture does show the look: another dress gives another picture.
  at(std::string(kClientFigure) + "/" + kDressPart).showFrame(5);
  stage().advance(1000);
  // A failed save would differ from plain too, but save() reports that itself.
  EXPECT_NE(save(), plain);
}

TEST_F(EndScreenTest, WhatTheBackdropLeavesUncoveredIsWhite) {
  Bitmap withBackdrop = decoded(save());
  at(kFigureBackdrop).visible = false;
  Bitmap bare = decoded(save());
  ASSERT_EQ(bare.width, 800);
  // The top corners lie outside her; the middle of the dress is hers.
  for (auto [x, y] : {std::pair{4, 4}, std::pair{795, 4}, std::pair{60, 300}}) {
    EXPECT_TRUE(nearlyWhite(bare.at(x, y))) << "at " << x << "," << y << " got " << hex(bare.at(x, y));
    // The same points must be coloured while the backdrop shows, which proves that the white comes
    // from hiding it.
    EXPECT_FALSE(nearlyWhite(withBackdrop.at(x, y))) << "the backdrop covers " << x << "," << y;
  }
  EXPECT_FALSE(nearlyWhite(bare.at(400, 420))) << "got " << hex(bare.at(400, 420));
  // JPEG codes small blocks separately, so a change behind her doesn't reach a block that lies
  // wholly in the dress, and exact equality holds.
  EXPECT_EQ(bare.at(400, 420), withBackdrop.at(400, 420)) << "her dress is the same on both";
}

TEST_F(EndScreenTest, EachSaveOffersAWholeNewPicture) {
  // Setup clicked several buttons; their sounds must not be counted below.
  devices_.audio.clear();
  std::vector<uint8_t> first = save();
  std::vector<uint8_t> second = save();
  ASSERT_EQ(offers().size(), 2u);
  EXPECT_EQ(first, second) << "the same look saved twice";
  // Both offers are still held in the list, so different addresses mean separate storage.
  EXPECT_NE(offers()[0].bytes.data(), offers()[1].bytes.data()) << "two independent files";
  for (const auto& offer : offers()) {
    EXPECT_EQ(offer.width, 800);
    EXPECT_EQ(offer.height, 600);
    EXPECT_EQ(offer.name, "Plum Twist.jpg");
    EXPECT_EQ(decoded(offer.bytes).width, 800);
  }
  long clicks = 0;
  for (auto& s : devices_.audio.starts()) clicks += s.name == "btns";
  EXPECT_EQ(clicks, 2) << "a click sound for each press";
  EXPECT_EQ(stage().root()->currentFrame(), 7) << "saving stays on the end screen";
}

}  // namespace
}  // namespace plum::test
