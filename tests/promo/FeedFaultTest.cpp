// The start and end feeds against a real HTTP server on 127.0.0.1 that misbehaves: a feed that
// answers late, never, over a closed connection, with an error page, with a body over 64 KiB, or
// with a redirect to another scheme. Every fault leaves the feeds' features off and the defaults
// in force, while the game plays on: the player walks into the washing screen and its gate counts
// by the built-in values while the request is still out.

#include <gtest/gtest.h>

#include <chrono>

#include "app/Stations.h"
#include "promo/Promo.h"
#include "platform/net/LoopbackServer.h"
#include "scenario/ScenarioContext.h"

namespace plum {
namespace {

using Answer = LoopbackServer::Answer;

constexpr const char* kStartPath = "/vt_app_settings/settings_start_800x600.txt";
constexpr const char* kEndPath = "/vt_app_settings/settings_end_800x600.txt";

// A feed that would change everything if it were taken.
std::string startFeed(const std::string& host) {
  return "parents=on|privacy=off|case=3|load=2|show=1|small_id=g1|small_img=" + host + "/u1.png|xml_img_id=g2|img_img_url=" +
         host + "/u2.png";
}
std::string endFeed(const std::string& host) {
  return "small_id=e1|small_img=" + host + "/e1.png|xml_img_id=e2|img_img_url=" + host + "/e2.png";
}

struct Fault {
  const char* name;
  Answer::Kind kind;
  int status;
  double delayMs;
  const char* location;  // a redirect's target
  size_t padding;        // bytes added after the feed
  bool taken;            // the feed is read (only a late answer that is still in time)
};

std::string nameOf(const ::testing::TestParamInfo<Fault>& info) { return info.param.name; }
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class FeedFaultTest : public ::testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    const Fault& f = GetParam();
    for (const char* path : {kStartPath, kEndPath}) {
      Answer a;
      a.kind = f.kind;
      a.status = f.status;
      a.body = path == std::string(kStartPath) ? startFeed(server.base()) : endFeed(server.base());
      if (f.status == 404) a.body = "<!DOCTYPE html><html><body><h1>Not Found</h1></body></html>";
      a.body += std::string(f.padding, ' ');
      if (f.location) a.location = f.location;
      server.answer(path, a);
      server.delay(path, f.delayMs);
    }
    for (const char* png : {"/u1.png", "/u2.png", "/e1.png", "/e2.png"}) {
      Answer a;
      a.body = makeOpaquePng(40, 40);
      a.contentType = "image/png";
      server.answer(png, a);
    }
    Settings settings;
    settings.settingsHost = server.base();
    settings.webHost = server.base();
    game = std::make_unique<Game>(gameStations(), devices.devices(), settings, 1);
    LoadReport report = loadContent(game->library);
    for (auto& e : report.errors) ADD_FAILURE() << e;
    ASSERT_TRUE(game->root.launch());
  }

  // One pass of the game's loop: the network, then one display frame; a pass takes at most a
  // frame's worth of real time, as the window's would.
  void frame() {
    devices.http.pump();
    game->stage.clock().advanceFrames(1);
    devices.http.waitForActivity(33);
  }
  // Runs frames until both feeds have ended (their handlers ran), or far past their time-out.
  int runUntilTheFeedsEnded() {
    int frames = 0;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    while ((promo().feeds.startRequest || promo().feeds.endRequest) && std::chrono::steady_clock::now() < giveUp) {
      frame();
      ++frames;
    }
    return frames;
  }
  void click(const char* path) {
    Clip* c = game->root.find(path);
    ASSERT_TRUE(c) << path;
    Point p = c->stageBounds().centre();
    game->stage.pointerMove(p);
    game->stage.pointerDown(p);
    game->stage.pointerUp(p);
  }
  Promo& promo() { return game->root.promo(); }
  bool visible(const char* path) {
    Clip* c = game->root.find(path);
    return c && c->visible;
  }

  LoopbackServer server{60000};
  HeadlessDevices devices;
  std::unique_ptr<Game> game;
};

TEST_P(FeedFaultTest, LeavesTheFeaturesOffAndTheGamePlayingOn) {
  const Fault& f = GetParam();
  // The player does not wait for the network: straight into the washing screen, whose gate starts
  // counting with whatever values hold now.
  frame();
  click("playBut");
  click("goBut");
  ASSERT_EQ(game->root.clip().currentFrame(), 3);
  Clip* percent = game->root.find("progressBar/txtPr");
  ASSERT_TRUE(percent);
  EXPECT_EQ(percent->text(), "20 %") << f.name;
  for (int i = 0; i < 30; ++i) frame();
  if (!f.taken) {
    EXPECT_EQ(percent->text(), "40 %") << f.name << ": a second later, whatever the network does";
  }
  int frames = runUntilTheFeedsEnded();
  ASSERT_EQ(promo().feeds.startRequest, 0u) << f.name << ": the start feed never ended";
  ASSERT_EQ(promo().feeds.endRequest, 0u) << f.name << ": the end feed never ended";
  for (int i = 0; i < 10; ++i) frame();  // the picture downloads, if any
  EXPECT_GE(frames, 0);

  if (f.taken) {
    EXPECT_EQ(formatField(promo().gate.showCases), "\"3\"") << f.name;
    EXPECT_EQ(promo().feeds.start_remote_id, "g1") << f.name;
    EXPECT_EQ(promo().feeds.end_remote_id, "e1") << f.name;
    EXPECT_TRUE(visible("privacyBtn")) << f.name;
    EXPECT_EQ(server.requests("/u1.png"), 1u) << f.name;
    return;
  }
  // The defaults: the terms dialog opens by itself, the gate keeps its first-start values, and
  // nothing the feeds would have named is asked for.
  EXPECT_EQ(promo().feeds.privacyParents, "parents=off") << f.name;
  EXPECT_EQ(promo().feeds.privacyPrivacy, "privacy=on") << f.name;
  EXPECT_TRUE(visible("termMc")) << f.name << ": the terms dialog opens with the defaults";
  EXPECT_FALSE(visible("privacyBtn")) << f.name;
  EXPECT_EQ(formatField(promo().gate.showCases), "2") << f.name;
  EXPECT_EQ(formatField(promo().gate.loading_time), "5") << f.name;
  EXPECT_EQ(formatField(promo().gate.show_interstitial_at_second), "3") << f.name;
  EXPECT_EQ(promo().feeds.start_remote_id, "") << f.name;
  EXPECT_EQ(promo().feeds.end_remote_id, "") << f.name;
  EXPECT_EQ(promo().feeds.xmlClickLink2, "") << f.name;
  for (const char* png : {"/u1.png", "/u2.png", "/e1.png", "/e2.png"})
    EXPECT_EQ(server.requests(png), 0u) << f.name << ": " << png << " was asked for";
  EXPECT_EQ(server.requests(kStartPath), 1u) << f.name << ": nothing is retried";
}

const Fault kFaults[] = {
    {"LateButInTime", Answer::Kind::Body, 200, 600, nullptr, 0, true},
    {"LaterThanTheTimeOut", Answer::Kind::Body, 200, 5000, nullptr, 0, false},
    {"Never", Answer::Kind::Hang, 200, 0, nullptr, 0, false},
    {"ClosedConnection", Answer::Kind::Reset, 200, 0, nullptr, 0, false},
    {"ErrorPage", Answer::Kind::Body, 404, 0, nullptr, 0, false},
    {"OverTheCap", Answer::Kind::Body, 200, 0, nullptr, 70 * 1024, false},
    {"RedirectToAnotherScheme", Answer::Kind::Body, 302, 0, "ftp://127.0.0.1/settings.txt", 0, false},
};
INSTANTIATE_TEST_SUITE_P(Faults, FeedFaultTest, ::testing::ValuesIn(kFaults), nameOf);

TEST(FeedOfflineTest, ANameThatCannotExistFailsAndTheGameWithIt) {
  // The built-in settings host is an .invalid name: with no network, or with one, its lookup
  // fails. There is no built-in web host: the privacy link is the notice installed with the game.
  Settings builtIn;
  EXPECT_NE(builtIn.settingsHost.find(".invalid"), std::string::npos) << builtIn.settingsHost;
  EXPECT_EQ(builtIn.webHost, "");
  HeadlessDevices devices;
  Game game(gameStations(), devices.devices(), builtIn, 1);
  loadContent(game.library);
  ASSERT_TRUE(game.root.launch());
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(12);
  Promo& promo = game.root.promo();
  while ((promo.feeds.startRequest || promo.feeds.endRequest) && std::chrono::steady_clock::now() < giveUp) {
    devices.http.pump();
    game.stage.clock().advanceFrames(1);
    devices.http.waitForActivity(33);
  }
  EXPECT_EQ(promo.feeds.startRequest, 0u);
  EXPECT_TRUE(game.root.find("termMc")->visible) << "the defaults: the terms dialog opens";
  EXPECT_EQ(formatField(promo.gate.showCases), "2");
}

}  // namespace
}  // namespace plum
