// The whole game on the real content, on devices that need no desktop binding (no renderer, no
// network, no window), as the WebAssembly build runs it under node: the content loads, the game
// launches on the title, and presses lead through the washing screen to the styling screen. And a
// root made of a test's own stations instead of the game's.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/Stations.h"
#include "promo/Promo.h"
#include "platform/ads/ScriptedAdClient.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Recording.h"
#include "shell/Game.h"
#include "washing/Washing.h"

namespace plum::test {
namespace {

// No network: every request fails on the next pump, as a machine without a connection has it.
class OfflineHttp final : public HttpClient {
 public:
  RequestId get(HttpRequest, HttpHandlers handlers) override {
    waiting_.push_back({++last_, std::move(handlers)});
    return last_;
  }
  void cancel(RequestId id) override {
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
      if (it->first == id) {
        waiting_.erase(it);
        return;
      }
  }
  void pump() override {
    auto failing = std::move(waiting_);
    waiting_.clear();
    for (auto& [id, h] : failing)
      if (h.onError) h.onError(HttpFailure::Network);
  }
  size_t inFlight() const override { return waiting_.size(); }

 private:
  RequestId last_ = 0;
  std::deque<std::pair<RequestId, HttpHandlers>> waiting_;
};

struct DeviceFreeDevices {
  RecordingAudio audio{64};
  RecordingLinks links;
  RecordingSaver saver;
  RecordingExit exit;
  BlankPainter painter;
  OfflineHttp http;
  ScriptedAdClient ads;
  PictureDecoder pictures;
  MemoryAlbum album;
  Devices devices() { return {audio, links, saver, exit, painter, http, ads, pictures, album}; }
};

class DeviceFreeGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = std::make_unique<Game>(gameStations(), devices_.devices(), Settings{}, 1);
    report_ = loadContent(game_->library);
    ASSERT_TRUE(game_->root.launch());
    game_->root.promo().gate.loading_time = 0.0;
  }
  Stage& stage() { return game_->stage; }
  int screen() { return stage().root()->currentFrame(); }
  Point centreOf(const char* path) {
    Clip* c = game_->root.find(path);
    EXPECT_NE(c, nullptr) << "no clip at " << path;
    return c ? c->stageBounds().centre() : Point{};
  }
  void click(const char* path) {
    Point p = centreOf(path);
    stage().pointerMove(p);
    stage().pointerDown(p);
    stage().pointerUp(p);
  }
  void rub(const char* path, int moves) {
    Point p = centreOf(path);
    for (int i = 0; i < moves; ++i) stage().pointerMove({p.x + i % 2, p.y});
  }

  DeviceFreeDevices devices_;
  std::unique_ptr<Game> game_;
  LoadReport report_;
};

TEST_F(DeviceFreeGameTest, TheWholeContentLoadsAndTheGameOpensOnTheTitle) {
  for (auto& e : report_.errors) ADD_FAILURE() << e;
  EXPECT_TRUE(report_.ok());
  EXPECT_EQ(screen(), 1);
  EXPECT_NE(game_->root.find("playBut"), nullptr);
}

TEST_F(DeviceFreeGameTest, PressesLeadThroughTheWashToTheStylingScreen) {
  using namespace washing;
  click("playBut");
  click("goBut");
  ASSERT_EQ(screen(), 3) << "Go opens the washing screen";
  stage().clock().advanceFrames(kIntroEnd - 1);
  click(kBottle);
  click(kHeadZone);
  stage().clock().advanceFrames(kPourEnd - 1);
  rub(kLatherProgress, kProgressEnd - 1);
  click(kShowerHead);
  stage().clock().advanceFrames(kRinseEnd - 2);
  click(kTowel);
  rub(kTowelProgress, kProgressEnd - 1);
  click(kNext);
  EXPECT_EQ(screen(), 4) << "Next after the towel opens the styling screen";
  // Every feed asked for on the way failed at once and was absorbed.
  devices_.http.pump();
  EXPECT_EQ(devices_.http.inFlight(), 0u);
}

// A root of other stations: a test's list, its own class registrations, entries and forecast,
// and no promotion. What each of them did, in order.
std::vector<std::string> gTestStationLog;

StationList testStations() {
  StationList l;
  l.classes = {[](GameRoot& root) { gTestStationLog.push_back(root.find("playBut") ? "classes late" : "classes A"); },
               [](GameRoot&) { gTestStationLog.push_back("classes B"); }};
  l.entries[size_t(frameOf(Screen::Title) - 1)] = [](GameRoot& root) {
    gTestStationLog.push_back("title " + std::to_string(root.stage().root()->currentFrame()));
  };
  l.entries[size_t(frameOf(Screen::Instructions) - 1)] = [](GameRoot&) { gTestStationLog.push_back("instructions"); };
  l.forecasts[size_t(frameOf(Screen::Instructions) - 1)] = [](GameRoot&) {
    gTestStationLog.push_back("instructions forecast");
    return ScreenChanges{};
  };
  return l;
}

class CountingPreparer final : public ArtPreparer {
 public:
  void prepareSoon(std::shared_ptr<const ScreenDrawings> drawings, Transform, bool) override {
    ++lists;
    drawingsLast = drawings->items.size();
  }
  int lists = 0;
  size_t drawingsLast = 0;
};

TEST(TestStationsTest, ARootMadeOfOtherStationsRunsTheirsAndNoneOfTheGames) {
  gTestStationLog.clear();
  const StationList stations = testStations();
  DeviceFreeDevices devices;
  Game game(stations, devices.devices(), Settings{}, 1);
  loadContent(game.library);
  CountingPreparer preparer;
  game.root.setArtPreparer(&preparer);
  ASSERT_TRUE(game.root.launch());
  // The classes come before any clip is built, in the list's order; then the title's entry, and
  // the forecast of the screen after it for the art made ahead.
  EXPECT_EQ(gTestStationLog,
            (std::vector<std::string>{"classes A", "classes B", "title 1", "instructions forecast"}));
  EXPECT_EQ(preparer.lists, 1);
  EXPECT_GT(preparer.drawingsLast, 0u) << "the instructions screen's drawings are handed on";
  // None of the game's own stations ran: the title's entry of the game wires its buttons and
  // shows the intro, and nothing answers a press on Play here.
  gTestStationLog.clear();
  game.root.moveTo(Screen::Instructions);
  EXPECT_EQ(game.stage.root()->currentFrame(), frameOf(Screen::Instructions));
  EXPECT_EQ(gTestStationLog, (std::vector<std::string>{"instructions"}));
  // A screen the list gives no entry shows without one.
  gTestStationLog.clear();
  game.root.moveTo(Screen::Washing);
  EXPECT_EQ(game.stage.root()->currentFrame(), frameOf(Screen::Washing));
  EXPECT_TRUE(gTestStationLog.empty());
}

}  // namespace
}  // namespace plum::test
