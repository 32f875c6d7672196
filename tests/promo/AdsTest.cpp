// The banner owner on a client of its own: an overlay hides the banner whatever state it was in,
// and it comes back only once no overlay is open and ads are not held back.

#include <gtest/gtest.h>

#include <memory>

#include "../GameFixture.h"
#include "platform/ads/ScriptedAdClient.h"

namespace plum {
namespace {

class AdsTest : public test::GameFixture {
 protected:
  ScriptedAdClient client;
  std::unique_ptr<Ads> made;

  void SetUp() override {
    GameFixture::SetUp();
    made = std::make_unique<Ads>(root(), client);
    // A banner has arrived and ads are released: the banner is meant to be on screen.
    client.showBanner();
    ASSERT_TRUE(client.scriptBanner(800, 50));
    ads().banerRec = true;
    ads().addNotShow = false;
    ads().setAdVisibility(true);
    ASSERT_TRUE(client.bannerShown());
  }
  Ads& ads() { return *made; }
};

TEST_F(AdsTest, HidingTwiceForOverlaysNeverBringsTheBannerBack) {
  ads().hideAdForOverlay();
  ads().hideAdForOverlay();
  EXPECT_FALSE(client.bannerShown());
  EXPECT_FALSE(ads().adIsVisible);
}

TEST_F(AdsTest, TheBannerWaitsForTheExitDialogAndComesBackWhenItCloses) {
  ads().hideAdForOverlay();
  at("loadedholder").visible = true;
  ads().restoreAdAfterOverlay();
  EXPECT_FALSE(client.bannerShown()) << "not over the open exit dialog";
  at("loadedholder").visible = false;
  ads().restoreAdAfterOverlay();
  EXPECT_TRUE(client.bannerShown());
}

TEST_F(AdsTest, HeldBackTheBannerStaysHiddenUntilReleased) {
  ads().hideAdForOverlay();
  ads().holdBack();
  ads().restoreAdAfterOverlay();
  EXPECT_FALSE(client.bannerShown());
  ads().showAddFunc();
  EXPECT_TRUE(client.bannerShown());
}

}  // namespace
}  // namespace plum
