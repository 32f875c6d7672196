// The whole game on the real content, on devices that need no desktop binding (no renderer, no
// network, no window), as the WebAssembly build runs it under node: the content loads, the game
// launches on the title, and presses lead through the washing screen to the styling screen.

#include <gtest/gtest.h>

#include <deque>
#include <memory>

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
    game_ = std::make_unique<Game>(devices_.devices(), Settings{}, 1);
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

}  // namespace
}  // namespace plum::test
