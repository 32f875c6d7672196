// The Back key's order of closing things, and the exit dialog's icons cut from the sprite sheet.

#include <set>

#include "../GameFixture.h"

namespace plum::test {
namespace {

class ExitDialogsTest : public GameFixture {
 protected:
  // A sheet whose four tiles are red, green, blue and yellow, with fully transparent corners.
  void arriveSpriteSheet(std::vector<std::string> ids) {
    auto sheet = std::make_shared<Bitmap>(400, 400, 0);
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) sheet->at(x, y) = colours[(y / 200) * 2 + x / 200];
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) sheet->at(x, y) = 0;  // tile 1's top-left corner is see-through
    root().promo().moreGames.image_sprite = sheet;
    root().promo().moreGames.sprite_ids = std::move(ids);
    root().promo().feeds.sprite_img_loaded = true;
  }
  std::vector<Clip*> icons() {
    std::vector<Clip*> out;
    for (auto& c : at("loadedholder").children())
      if (c->bitmap()) out.push_back(c.get());
    return out;
  }
};

TEST_F(ExitDialogsTest, TheExitDialogShowsTwoDifferentTilesWithTheirLinks) {
  arriveSpriteSheet({"com.example.one", root().settings().storeId});  // only two entries, the second is us
  std::set<uint32_t> seen;
  for (int opening = 0; opening < 12; ++opening) {
    stage().keyBack();
    ASSERT_TRUE(at("loadedholder").visible);
    auto shown = icons();
    ASSERT_EQ(shown.size(), 2u) << "earlier icons are taken away";
    uint32_t a = shown[0]->bitmap()->at(100, 100), b = shown[1]->bitmap()->at(100, 100);
    EXPECT_NE(a, b) << "two different tiles";
    EXPECT_EQ(shown[0]->x, at("loadedholder/pngaaa").x);
    seen.insert(a);
    // Tile 1 is the only one with an entry of its own; 2 is this game and 3, 4 have none.
    auto expected = [&](uint32_t colour) {
      return colour == 0xFFFF0000 ? std::string("market://details?id=com.example.one")
                                  : "market://search?q=pub:" + root().settings().publisherName;
    };
    EXPECT_EQ(root().promo().feeds.more_url1, expected(a));
    EXPECT_EQ(root().promo().feeds.more_url2, expected(b));
    if (a == 0xFFFF0000) {
      EXPECT_EQ(shown[0]->bitmap()->at(2, 2), 0xFF000000u) << "transparent parts come out black";
    }
    stage().keyBack();
    EXPECT_FALSE(at("loadedholder").visible) << "Back closes the dialog";
  }
  EXPECT_EQ(seen.size(), 4u) << "every tile comes up over a dozen openings";
}

TEST_F(ExitDialogsTest, AnIconOpensItsLinkAndTheRateButtonShowsThePromptAtOnce) {
  arriveSpriteSheet({"com.example.one", "com.example.two", "com.example.three", "com.example.four"});
  stage().keyBack();
  click("loadedholder/pngaaa");
  ASSERT_FALSE(devices_.links.opened.empty());
  EXPECT_EQ(devices_.links.opened.back(), root().promo().feeds.more_url1);
  click("loadedholder/exitEndBtn");
  EXPECT_EQ(root().promo().ratePrompt.shown(), 1);
  EXPECT_TRUE(at("loadedholder").visible) << "the dialog stays open under the prompt";
  click("ratePrompt/laterBtn");
  click("loadedholder/yesB");
  EXPECT_TRUE(devices_.exit.exited);
}

TEST_F(ExitDialogsTest, BackClosesTheTermsThenThePopUpThenAsks) {
  arriveSpriteSheet({});
  at("termMc").visible = true;
  at("xmlImageHolder").visible = true;
  root().promo().ratePrompt.shoulItShowRate = true;
  stage().keyBack();
  EXPECT_FALSE(at("termMc").visible);
  EXPECT_TRUE(at("xmlImageHolder").visible);
  stage().keyBack();
  EXPECT_FALSE(at("xmlImageHolder").visible);
  stage().advance(500);
  EXPECT_EQ(root().promo().ratePrompt.shown(), 1) << "closing the pop-up brings the delayed prompt";
  // During a gate the question comes even with the sprite sheet.
  at("progressBar").visible = true;
  stage().keyBack();
  EXPECT_TRUE(at("alertMC").visible);
  EXPECT_FALSE(at("loadedholder").visible);
  stage().keyBack();
  EXPECT_FALSE(at("alertMC").visible) << "Back answers No";
  EXPECT_EQ(stage().root()->currentFrame(), 1);
}

// The painter without pixels (the scenario runner's under node) counts one line for every text;
// the question's type size comes from its count, so both builds must set it alike.
TEST_F(ExitDialogsTest, TheExitQuestionIsOneLineAsTheDesktopSetsIt) {
  const TextStyle asPlaced = at("alertMC/titleTxt1").textStyle();
  at("progressBar").visible = true;
  stage().keyBack();
  ASSERT_TRUE(at("alertMC").visible);
  const std::string question = at("alertMC/titleTxt1").text();
  BlankPainter noPixels;
  EXPECT_EQ(devices_.renderer.textLines(question, asPlaced), noPixels.textLines(question, asPlaced)) << question;
  EXPECT_EQ(at("alertMC/titleTxt1").textStyle().size, 30) << "the one-line size";
}

}  // namespace
}  // namespace plum::test
