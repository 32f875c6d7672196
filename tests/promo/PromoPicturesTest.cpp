// The promotional pictures and the more-games sheet are decoded off the game's thread. A replay
// drops the first showing's downloads and decodes: nothing of them reaches the second showing,
// not even a picture whose decode had already ended.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app/Stations.h"
#include "promo/Promo.h"
#include "platform/net/LoopbackServer.h"
#include "scenario/ScenarioContext.h"

namespace plum {
namespace {

using Answer = LoopbackServer::Answer;

constexpr const char* kStartPath = "/vt_app_settings/settings_start_800x600.txt";
constexpr const char* kMoreGamesPath = "/vta/r/vt_app_settings";

class PromoPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.answer(kStartPath, Answer::of("parents=off|privacy=off|case=2|load=5|show=3|small_id=|small_img=|"
                                         "xml_img_id=pop.one|img_img_url=" + server.base() + "/pop1.png"));
    server.answer(kMoreGamesPath, Answer::of("<games><ids>a,b,c,d</ids><img>" + server.base() + "/sheet.png</img></games>"));
    for (const char* path : {"/pop1.png", "/sheet.png"}) {
      Answer a;
      a.body = makePng(1200, 900, PngLook{0x8FD3FF, false});
      a.contentType = "image/png";
      server.answer(path, a);
    }
    Settings settings;
    settings.settingsHost = server.base();
    game = std::make_unique<Game>(gameStations(), devices.devices(), settings, 1);
    loadContent(game->library);
    ASSERT_TRUE(game->root.launch());
  }

  // Pumps the network (and the pictures, when asked) until `done`, for at most 10 s.
  bool pumpUntil(const std::function<bool()>& done, bool pictures) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
      devices.http.pump();
      if (pictures) devices.pictures.pump();
      devices.http.waitForActivity(5);
    }
    return done();
  }
  bool settled() const { return devices.http.inFlight() == 0 && devices.pictures.pending() == 0; }
  // The replay: the end screen, then its Replay move back to the title, whose start-up runs again.
  // The second showing's feeds name nothing, so whatever shows later is the first showing's.
  void replay() {
    server.answer(kStartPath,
                  Answer::of("parents=off|privacy=off|case=2|load=5|show=3|small_id=|small_img=|xml_img_id=|img_img_url="));
    server.answer(kMoreGamesPath, Answer::of("gone", 404));
    game->root.moveTo("endpage");
    game->root.moveTo("startpage");
  }
  Promo& promo() { return game->root.promo(); }

  LoopbackServer server{60000};
  HeadlessDevices devices;
  std::unique_ptr<Game> game;
};

TEST_F(PromoPicturesTest, TheFirstShowingsPicturesNeverReachTheSecond) {
  // Every download of the first showing has arrived; its decodes are out, none handed over.
  ASSERT_TRUE(pumpUntil([&] { return promo().images.decodes[2] != 0 && promo().moreGames.sheetDecode != 0; }, false));
  EXPECT_FALSE(promo().images.xmlImageLoaded);
  // Long enough for the worker to end both; still nothing reaches the game without a pump.
  for (int i = 0; i < 100 && devices.pictures.pending() > 0; ++i) devices.pictures.waitForResult(20);
  replay();
  ASSERT_TRUE(pumpUntil([&] { return settled(); }, true));
  EXPECT_FALSE(promo().images.xmlImageLoaded);
  EXPECT_FALSE(promo().images.pictures[2]);
  EXPECT_FALSE(game->root.find("xmlImageHolder")->visible);
  EXPECT_FALSE(promo().feeds.sprite_img_loaded);
}

TEST_F(PromoPicturesTest, ASheetStillDownloadingAtTheReplayIsDropped) {
  server.delay("/sheet.png", 300);
  // The sheet's request has reached the server, which holds its answer back.
  ASSERT_TRUE(pumpUntil([&] { return server.requests("/sheet.png") == 1; }, true));
  ASSERT_NE(promo().moreGames.sheetRequest, 0u);
  replay();
  ASSERT_TRUE(pumpUntil([&] { return settled(); }, true));
  // The first showing's sheet would have been answered by now: give it its time, then look.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < until) {
    devices.http.pump();
    devices.pictures.pump();
    devices.http.waitForActivity(20);
  }
  EXPECT_FALSE(promo().feeds.sprite_img_loaded);
  EXPECT_FALSE(promo().moreGames.image_sprite);
}

TEST_F(PromoPicturesTest, ALargeSheetIsKeptOnlyAsFarAsItIsDrawn) {
  ASSERT_TRUE(pumpUntil([&] { return settled() && promo().feeds.sprite_img_loaded; }, true));
  ASSERT_TRUE(promo().moreGames.image_sprite);
  EXPECT_EQ(promo().moreGames.image_sprite->width, 400);
  EXPECT_EQ(promo().moreGames.image_sprite->height, 400);
  // Pop-up image 1, 1200 x 900, is kept at the stage's 800 x 600.
  ASSERT_TRUE(promo().images.pictures[2]);
  EXPECT_EQ(promo().images.pictures[2]->width, 800);
  EXPECT_EQ(promo().images.pictures[2]->height, 600);
}

}  // namespace
}  // namespace plum
