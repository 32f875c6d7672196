// The gate reaches the banner only through its narrow interface: a new gate hides the banner and
// holds ads back, and the close of its interstitial asks for the next one and releases the ads.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../GameFixture.h"
#include "platform/ads/ScriptedAdClient.h"

namespace plum {
namespace {

// Runs a Gate against a scripted ad client and a banner that only writes down the calls made to
// it, so that both the calls and their order can be compared as one list. Each test sets showCases
// before resetAndStartAtLevel, which picks the gate's course from it. The two tests about a
// dismissal then clear the list, so that only the calls of the dismissal remain to compare.
class RecordedBanner final : public BannerControl {
 public:
  std::vector<std::string> calls;
  void hideAdForOverlay() override { calls.push_back("hide"); }
  void restoreAdAfterOverlay() override { calls.push_back("restore"); }
  void holdBack() override { calls.push_back("holdBack"); }
  void showAddFunc() override { calls.push_back("release"); }
  void preloadInterstitialAd() override { calls.push_back("preload"); }
};

class GateTest : public test::GameFixture {
 protected:
  ScriptedAdClient client;
  RecordedBanner banner;
  std::unique_ptr<Gate> made;

  // The fixture's own set-up comes first because the gate is built on root(). The gate is
  // destroyed before the client and the banner it was given, as it is declared after them.
  void SetUp() override {
    GameFixture::SetUp();
    made = std::make_unique<Gate>(root(), client, banner);
  }
  Gate& gate() { return *made; }

  void readyInterstitial() {
    client.loadInterstitial("unit", false);
    // A failed ASSERT leaves only this helper, and the calling test still goes on.
    ASSERT_TRUE(client.scriptInterstitialReady());
  }
};

TEST_F(GateTest, ANewGateHidesTheBannerAndHoldsAdsBackBeforeItCounts) {
  gate().showCases = 2.0;
  gate().loading_time = 5.0;
  gate().resetAndStartAtLevel(1);
  EXPECT_EQ(banner.calls, (std::vector<std::string>{"hide", "holdBack"}));
  EXPECT_TRUE(at("progressBar").visible);
  EXPECT_NE(gate().intervalVar, 0u) << "a case-2 gate with steps counts";
}

TEST_F(GateTest, TheCloseOfItsInterstitialAsksForTheNextAndReleasesTheAds) {
  readyInterstitial();
  gate().showCases = 3.0;
  gate().resetAndStartAtLevel(1);
  EXPECT_TRUE(client.interstitialShowing());
  EXPECT_TRUE(gate().interstitialOnScreen);
  EXPECT_TRUE(gate().wasInterShowed);
  EXPECT_FALSE(at("progressBar").visible);

  banner.calls.clear();
  // The true marks the gate's own interstitial; with false, as in the last test, no preload is
  // asked for.
  gate().onScreenDismissed({AdEventType::ScreenDismissed, true, 0, 0});
  EXPECT_FALSE(gate().interstitialOnScreen);
  EXPECT_EQ(banner.calls, (std::vector<std::string>{"preload", "release"}));
}

TEST_F(GateTest, AnotherAdScreenClosingOnlyReleasesTheAds) {
  gate().showCases = 1.0;
  gate().loading_time = 3.0;
  gate().resetAndStartAtLevel(1);  // no interstitial ready: the count runs
  banner.calls.clear();
  gate().onScreenDismissed({AdEventType::ScreenDismissed, false, 0, 0});
  EXPECT_EQ(banner.calls, std::vector<std::string>{"release"});
}

}  // namespace
}  // namespace plum
