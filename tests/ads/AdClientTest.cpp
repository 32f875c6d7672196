// The ad clients: events come only when delivered, never inside the call that caused them; the
// scripted client makes happen only what a network could; the house client's banner sizes, its
// card and its close button.

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>

#include "platform/ads/HouseAdClient.h"
#include "platform/ads/ScriptedAdClient.h"
#include "platform/core/LibraryLoader.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/services/Recording.h"
#include "shell/Game.h"

namespace plum {
namespace {

// Runs two ad clients through a game's calls and compares what comes out with short text lines.
// The scripted client is told what its network does; the house client is moved on by its own clock
// and pressed through its own stage. On both sides an event is first raised and then handed to the
// listeners by deliverEvents, so a test that reads the log must deliver first. The log's listeners
// point back at it, so it has to stay in place while events are delivered. The house tests share a
// fixture that loads the real art, attaches it and sets a 1280 x 800 screen before each test.
struct EventLog {
  std::vector<std::string> lines;
  void listenTo(AdClient& ads) {
    for (auto [type, name] : {std::pair{AdEventType::Received, "received"}, std::pair{AdEventType::Failed, "failed"},
                              std::pair{AdEventType::ScreenDismissed, "dismissed"}}) {
      // The same key serves all three event types, which works because a key is counted separately
      // for each type. The name is copied into the listener, so nothing in it depends on the
      // loop's variables.
      ads.addListener(type, "log", [this, name = std::string(name)](const AdEvent& e) {
        // Only a received banner carries its size, as in "received banner 320x50"; a closed
        // interstitial reads just "dismissed interstitial".
        lines.push_back(name + (e.interstitial ? " interstitial" : " banner") +
                        (e.type == AdEventType::Received && !e.interstitial
                             ? " " + std::to_string(e.width) + "x" + std::to_string(e.height)
                             : ""));
      });
    }
  }
};

using Lines = std::vector<std::string>;

TEST(ScriptedAdClientTest, EventsWaitForTheNextDelivery) {
  ScriptedAdClient ads;
  EventLog log;
  log.listenTo(ads);
  ads.start("unit-b");
  ads.showBanner();
  ASSERT_TRUE(ads.scriptBanner(320, 50));
  EXPECT_EQ(log.lines, Lines{}) << "nothing is delivered inside the script's call";
  ads.deliverEvents();
  EXPECT_EQ(log.lines, Lines{"received banner 320x50"});
  ads.deliverEvents();
  EXPECT_EQ(log.lines.size(), 1u) << "each event is delivered once";
}

TEST(ScriptedAdClientTest, AListenerKeyCountsOnceAndEventsRaisedDuringDeliveryWait) {
  ScriptedAdClient ads;
  int calls = 0;
  ads.addListener(AdEventType::Received, "onReceiveAd", [&](const AdEvent&) { ++calls; });
  // The second listener adds 100 so that the total tells the outcomes apart: 1 means the first
  // registration stood, 100 that it was replaced, and 101 that both ran.
  ads.addListener(AdEventType::Received, "onReceiveAd", [&](const AdEvent&) { calls += 100; });
  ads.showBanner();
  // This listener raises a new banner each time one is received. If a delivery also handed out
  // what is raised while it runs, it would never come to an end.
  ads.addListener(AdEventType::Received, "again", [&](const AdEvent&) { ads.scriptBanner(1, 1); });
  ads.scriptBanner(320, 50);
  ads.deliverEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ads.pendingEvents(), 1u) << "the banner raised by a listener waits for the next delivery";
}

TEST(ScriptedAdClientTest, TheScriptCanOnlyMakeHappenWhatANetworkCould) {
  ScriptedAdClient ads;
  EXPECT_FALSE(ads.scriptBanner(320, 50)) << "no banner before the game asked for one";
  EXPECT_FALSE(ads.scriptBannerFailure());
  EXPECT_FALSE(ads.scriptInterstitialReady()) << "no interstitial without a load";
  EXPECT_FALSE(ads.scriptDismiss(true)) << "no interstitial on screen to close";
  EXPECT_TRUE(ads.scriptDismiss(false)) << "another ad screen may always close";
  // With false the interstitial waits for showInterstitial after it has loaded; with true it shows
  // itself on arrival.
  ads.loadInterstitial("unit-i", false);
  EXPECT_TRUE(ads.scriptInterstitialReady());
  EXPECT_FALSE(ads.scriptInterstitialReady()) << "one load brings one interstitial";
  EXPECT_TRUE(ads.isInterstitialReady());
  ads.showInterstitial();
  EXPECT_TRUE(ads.interstitialShowing());
  EXPECT_FALSE(ads.isInterstitialReady()) << "a shown interstitial is used up";
  EXPECT_TRUE(ads.scriptDismiss(true));
  EXPECT_EQ(ads.calls("load"), 1);
  // The two counted calls are the isInterstitialReady checks above. The script's own
  // scriptInterstitialReady is not a call of the game and is left out of the count.
  EXPECT_EQ(ads.calls("ready"), 2);
  EXPECT_EQ(ads.calls("showInterstitial"), 1);
  EXPECT_EQ(ads.calls("nonsense"), 0);
}

TEST(ScriptedAdClientTest, TheBannerIsShownUntilHiddenAndARefusalChangesNothing) {
  ScriptedAdClient ads;
  ads.showBanner();
  EXPECT_FALSE(ads.bannerShown()) << "nothing to show before a banner arrived";
  ads.scriptBanner(320, 50);
  EXPECT_TRUE(ads.bannerShown()) << "a network shows the banner it brought";
  EXPECT_TRUE(ads.setBannerVisible(false));
  EXPECT_FALSE(ads.bannerShown());
  // While refusal is on, setBannerVisible returns false and the banner stays as it was, here
  // hidden.
  ads.scriptRefuseVisibility(true);
  EXPECT_FALSE(ads.setBannerVisible(true));
  EXPECT_FALSE(ads.bannerShown());
  ads.scriptRefuseVisibility(false);
  EXPECT_TRUE(ads.setBannerVisible(true));
  ads.scriptBannerFailure();
  EXPECT_FALSE(ads.bannerShown()) << "a failed banner is gone";
  // The refused call counts as well: hide, refused show, show.
  EXPECT_EQ(ads.calls("setVisible"), 3);
}

// The height class follows from the screen's height in points, that is pixels divided by density,
// and the result is turned back into pixels. For 1080 x 1920 at density 3 that is 640 points, so
// 50 points high, so 150 pixels. A height of 400 points still gets 32, and 721 already gets 90.
TEST(HouseAdClientTest, TheSmartBannerIsThirtyTwoFiftyOrNinetyPointsHigh) {
  struct Case {
    ScreenSize pixels;
    double density;
    int want;
  };
  const Case cases[] = {
      {{800, 600}, 1, 50},     {{800, 400}, 1, 32},    {{1280, 721}, 1, 90},    {{1600, 1200}, 2, 100},
      {{1080, 1920}, 3, 150},  {{2560, 1600}, 2, 180}, {{800, 600}, 0.6, 54},   {{1920, 1200}, 1.5, 135},
      {{800, 600}, 0, 45},  // a density no screen has is not believed: taken as 0.5
  };
  for (const Case& c : cases)
    EXPECT_EQ(HouseAdClient::smartBannerHeight(c.pixels, c.density), c.want)
        << c.pixels.width << "x" << c.pixels.height << " pixels at density " << c.density;
}

// The members' order matters: the client is built with the link recorder, so links must be
// declared before ads. The library is declared before the client too, so it outlives the client it
// is attached to.
class HouseAdClientWithContent : public ::testing::Test {
 protected:
  void SetUp() override {
    loadLibrary(library, contentDir() / "library", contentDir() / "art");
    ASSERT_TRUE(ads.attach(library));
    // 800 pixels at density 1 are 800 points, so the banner in these tests is 90 pixels high
    // unless a test sets another screen.
    ads.setScreen({1280, 800}, 1);
    log.listenTo(ads);
  }
  Library library;
  RecordingLinks links;
  HouseAdClient ads{links, "market://search?q=pub:Plum Twist Studio"};
  EventLog log;
  Clip& layer() { return *ads.stage().root(); }
  // Takes a point in the layer's 800 x 600 units, not in window pixels, so stageBounds of a clip
  // can be passed straight in.
  void press(Point p) {
    ads.stage().pointerMove(p);
    ads.stage().pointerDown(p);
    ads.stage().pointerUp(p);
  }
};

TEST_F(HouseAdClientWithContent, TheBannerArrivesAMomentAfterItWasAskedForAndAgainAtEachRefresh) {
  ads.start("unit-b");
  ads.showBanner();
  // One millisecond short of the arrival time, so that the next step of 1 ms lands exactly on it.
  ads.advance(HouseAdClient::kBannerArrivalMs - 1);
  ads.deliverEvents();
  EXPECT_EQ(log.lines, Lines{});
  ads.advance(1);
  EXPECT_EQ(log.lines, Lines{}) << "raised, but not yet delivered";
  ads.deliverEvents();
  EXPECT_EQ(log.lines, Lines{"received banner 1280x90"});
  Clip* banner = layer().find("banner");
  ASSERT_TRUE(banner);
  EXPECT_TRUE(banner->visible);
  // The stage is 600 units high on a window of 800 pixels, so 90 pixels come to 67.5 units. That
  // is why y = 10 below lies on the strip and y = 200 does not.
  EXPECT_NEAR(banner->stageBounds().height, 90 * 600.0 / 800, 0.5) << "the strip is the banner's pixels high";
  EXPECT_TRUE(ads.takesPointer({400, 10}));
  EXPECT_FALSE(ads.takesPointer({400, 200}));
  int design = banner->currentFrame();
  ads.advance(HouseAdClient::kBannerRefreshMs);
  ads.deliverEvents();
  EXPECT_EQ(log.lines.size(), 2u) << "a refresh brings another banner";
  EXPECT_NE(banner->currentFrame(), design) << "the designs take turns";
  ads.setBannerVisible(false);
  EXPECT_FALSE(banner->visible);
  EXPECT_FALSE(ads.takesPointer({400, 10}));
}

// Every design's line stays in its space at every banner size: never under the AD badge or the
// Look! button, never past the strip. The line is drawn alone, where the window draws it.
TEST_F(HouseAdClientWithContent, EveryBannerLineFitsItsSpaceAtEveryBannerSize) {
  struct Screen {
    ScreenSize pixels;
    double density;
  };
  // Together these give all three heights, 32, 50 and 90 points, at densities from 1 to 3, on
  // wide, tall and square windows.
  const Screen screens[] = {{{800, 600}, 1},   {{800, 400}, 1},      {{1920, 1080}, 1}, {{1080, 1920}, 3},
                            {{1280, 721}, 1},  {{2560, 1600}, 2},    {{1920, 1200}, 1.5}, {{1000, 1000}, 1}};
  Renderer renderer(contentDir() / "art");
  ads.start("unit-b");
  ads.showBanner();
  ads.advance(HouseAdClient::kBannerArrivalMs);
  Clip* banner = layer().find("banner");
  ASSERT_TRUE(banner);
  for (const Screen& s : screens) {
    ads.setScreen(s.pixels, s.density);
    for (int design = 0; design < 2; ++design) {
      // A new screen size reaches the banner with its next refresh, so setScreen has to come
      // first. Two refreshes per screen show both designs, since they take turns.
      ads.advance(HouseAdClient::kBannerRefreshMs);  // a banner of this screen's size, the other design
      SCOPED_TRACE("design " + std::to_string(banner->currentFrame()) + " at " + std::to_string(s.pixels.width) +
                   "x" + std::to_string(s.pixels.height) + " pixels, density " + std::to_string(s.density));
      Clip* line = banner->find("line");
      Clip* look = banner->find("look");
      ASSERT_TRUE(line && look);
      ASSERT_FALSE(line->text().empty());
      int w = s.pixels.width, h = s.pixels.height;
      // Leads from the banner's own units to window pixels: first the banner's place on the stage,
      // then the stage stretched over the window. Its inverse brings the measured ink back further
      // down.
      Transform toDevice = exactFit(w, h) * banner->stageTransform();
      Bitmap b = renderer.renderToBitmap(*line, w, h, toDevice, 0);
      // The bounds start inside out, so the first inked pixel sets all four of them, and r stays
      // -1 when nothing was drawn.
      int l = w, t = h, r = -1, btm = -1;
      // The bitmap starts out fully transparent, so any pixel with a nonzero top byte, its alpha,
      // belongs to the line.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (b.at(x, y) >> 24) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), btm = std::max(btm, y);
      ASSERT_GE(r, 0) << "the line draws nothing";
      // With this variable set in the environment, each strip is also written as a picture on
      // white; the checks are the same either way.
      if (std::getenv("PLUM_KEEP_SCENES"))  // the whole strip, for looking at
        writePng("/tmp/plum-banner-" + std::to_string(banner->currentFrame()) + "-" + std::to_string(w) + "x" +
                     std::to_string(h) + ".png",
                 renderer.renderToBitmap(*banner, w, int(std::ceil(banner->stageBounds().bottom() * h / 600)),
                                         exactFit(w, h), 0xFFFFFFFF));
      // The ink in banner units, and the space it has there.
      Transform back = inverse(toDevice);
      // The right and bottom bounds are the last inked pixels themselves, hence the + 1: ink from
      // pixel 10 to 12 is 3 pixels wide.
      Rect ink = back.apply(Rect{double(l), double(t), double(r - l + 1), double(btm - t + 1)});
      // This is the Look! button's rectangle, brought from stage units into the banner's units so
      // that it can be compared with the ink.
      Rect badge = inverse(banner->stageTransform()).apply(look->stageBounds());
      EXPECT_GE(ink.x, line->x - 1) << "ink left of the line's space";
      EXPECT_LT(ink.right(), badge.x) << "ink at " << ink.right() << " runs under the badge at " << badge.x;
      EXPECT_LE(ink.right(), line->x + line->textStyle().width + 1) << "ink passes the line's width";
      EXPECT_GE(ink.y, 0) << "ink above the strip";
      EXPECT_LE(ink.bottom(), 57) << "ink over the strip's bottom edge";
    }
  }
}

// The banner is one button: its picture, its line and its Look! button all open the promotion.
TEST_F(HouseAdClientWithContent, APressAnywhereOnTheBannerOpensThePromotion) {
  ads.start("unit-b");
  ads.showBanner();
  ads.advance(HouseAdClient::kBannerArrivalMs);
  Clip* banner = layer().find("banner");
  ASSERT_TRUE(banner && banner->find("line") && banner->find("look"));
  const std::pair<const char*, Point> presses[] = {
      {"the picture", {30, banner->stageBounds().centre().y}},
      {"the line", banner->find("line")->stageBounds().centre()},
      {"the Look! button", banner->find("look")->stageBounds().centre()},
  };
  for (auto& [what, p] : presses) {
    SCOPED_TRACE(what);
    // Cleared before each press, so every part of the banner has to open the link by itself, and
    // exactly once.
    links.opened.clear();
    ASSERT_TRUE(ads.takesPointer(p));
    press(p);
    EXPECT_EQ(links.opened, Lines{"market://search?q=pub:Plum Twist Studio"});
  }
}

TEST_F(HouseAdClientWithContent, TheCardCoversEverythingUntilItsCloseButtonIsPressed) {
  ads.loadInterstitial("unit-i", false);
  EXPECT_FALSE(ads.isInterstitialReady());
  ads.advance(HouseAdClient::kInterstitialLoadMs);
  EXPECT_TRUE(ads.isInterstitialReady());
  ads.showInterstitial();
  EXPECT_TRUE(ads.interstitialShowing());
  EXPECT_TRUE(ads.takesPointer({400, 300}));
  ads.advance(1000);  // the card has popped in
  Clip* close = layer().find("card/closeBtn");
  ASSERT_TRUE(close);
  // Hands out whatever loading and showing have raised and then empties the log, so that the close
  // is the only event left to see.
  ads.deliverEvents();
  log.lines.clear();
  press(close->stageBounds().centre());
  EXPECT_FALSE(ads.interstitialShowing());
  EXPECT_FALSE(layer().find("card")->visible);
  EXPECT_EQ(log.lines, Lines{}) << "the close is raised, not delivered inside the press";
  ads.deliverEvents();
  EXPECT_EQ(log.lines, Lines{"dismissed interstitial"});
  EXPECT_TRUE(links.opened.empty()) << "the close button opens nothing";
}

// The layer is stretched over the window, but the card keeps its shape on a window of any shape,
// as large as fits and centred; its backdrop covers the whole window without being stretched out
// of shape; the banner still spans the window's width; the close button is still where it is
// pressed.
TEST_F(HouseAdClientWithContent, TheCardKeepsItsShapeOnAWindowOfAnyShape) {
  ads.showBanner();
  ads.advance(HouseAdClient::kBannerArrivalMs);
  ads.loadInterstitial("unit-i", false);
  ads.advance(HouseAdClient::kInterstitialLoadMs);
  struct Size {
    int width, height;
  };
  // Wider than the layer's 4:3, two portrait shapes, and 800 x 600, where nothing is stretched.
  for (const Size& size : {Size{1920, 1080}, Size{768, 1024}, Size{390, 844}, Size{800, 600}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    ads.setScreen({size.width, size.height}, 1);
    ads.showInterstitial();
    ads.advance(1000);  // the card has popped in and rests
    ASSERT_TRUE(ads.interstitialShowing());
    const Clip* card = nullptr;
    const Clip* backdrop = nullptr;
    // The two drawings are told apart by their art files; children without art are passed over.
    for (const auto& child : layer().find("card")->children()) {
      if (!child->art()) continue;
      if (child->art()->src == "ads/card.svg") card = child.get();
      if (child->art()->src == "ads/card_backdrop.svg") backdrop = child.get();
    }
    ASSERT_TRUE(card && backdrop);
    // In window pixels: the layer's 800 x 600 units stretched over the window.
    const double toX = size.width / 800.0, toY = size.height / 600.0;
    // At 1920 x 1080 a unit is 2.4 pixels wide but 1.8 high, so shapes can only be judged after
    // this conversion. The card is then expected at 1.8 times its drawn size both ways, the
    // smaller of the two.
    auto onWindow = [&](const Rect& r) { return Rect{r.x * toX, r.y * toY, r.width * toX, r.height * toY}; };
    const Rect art = card->art()->bounds, shown = onWindow(card->stageBounds());
    EXPECT_NEAR(shown.width / shown.height, art.width / art.height, 0.005) << "its shape kept";
    EXPECT_NEAR(shown.width, art.width * std::min(toX, toY), 1) << "as large as fits";
    // The drawing is made around its origin (its shadow below it), which the card sets at its middle.
    const Point middle = card->stageTransform().apply(Point{0, 0});
    EXPECT_NEAR(middle.x * toX, size.width / 2.0, 1) << "centred";
    EXPECT_NEAR(middle.y * toY, size.height / 2.0, 1);
    const Rect behind = onWindow(backdrop->stageBounds());
    EXPECT_TRUE(behind.x <= 0.01 && behind.y <= 0.01 && behind.right() >= size.width - 0.01 &&
                behind.bottom() >= size.height - 0.01)
        << "the backdrop covers the window: " << behind.x << ", " << behind.y << ", " << behind.width << " x "
        << behind.height;
    // Covering a tall window in 4:3 means reaching past its sides: on 768 x 1024 the backdrop is
    // at least about 1365 pixels wide.
    EXPECT_NEAR(behind.width / behind.height, 800.0 / 600.0, 0.005) << "and keeps its own shape";
    const Rect banner = layer().find("banner")->stageBounds();
    EXPECT_NEAR(banner.x, 0, 0.01) << "the banner spans the window";
    EXPECT_NEAR(banner.width, 800, 0.01);
    press(layer().find("card/closeBtn")->stageBounds().centre());
    EXPECT_FALSE(ads.interstitialShowing()) << "its close button closes it";
    ads.deliverEvents();
    // A shown interstitial is used up, so the next window size needs a newly loaded one.
    ads.loadInterstitial("unit-i", false);
    ads.advance(HouseAdClient::kInterstitialLoadMs);
  }
}

TEST_F(HouseAdClientWithContent, ThePromotionOpensOnlyThroughTheLinkOpener) {
  ads.loadInterstitial("unit-i", true);  // shown on arrival
  // One step takes in the arrival, the showing that follows by itself, and the card's popping in.
  ads.advance(HouseAdClient::kInterstitialLoadMs + 1000);
  ASSERT_TRUE(ads.interstitialShowing());
  press({300, 420});
  EXPECT_EQ(links.opened, Lines{"market://search?q=pub:Plum Twist Studio"});
  EXPECT_TRUE(ads.interstitialShowing()) << "the card stays until it is closed";
  // Closing from code raises the same dismissed event as the close button does.
  ads.closeInterstitial();
  ads.deliverEvents();
  // Nothing was delivered earlier in this test, so events from the loading may stand before this
  // one; only the last line is compared.
  EXPECT_EQ(log.lines.back(), "dismissed interstitial");
}

}  // namespace
}  // namespace plum
