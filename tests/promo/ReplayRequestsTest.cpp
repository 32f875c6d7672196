// A replay drops the more-games requests of the showing before it, as it drops the feeds' and the
// pictures': an answer that comes late for a showing that has gone never changes the game.

#include <gtest/gtest.h>

#include <map>

#include "app/Stations.h"
#include "promo/Promo.h"
#include "platform/image/TestPictures.h"
#include "scenario/ScenarioContext.h"

namespace plum {
namespace {

// Requests wait here until the test answers them; a cancelled one is never answered.
class HeldHttpClient : public HttpClient {
 public:
  RequestId get(HttpRequest request, HttpHandlers handlers) override {
    held_[++last_] = {std::move(request.url), std::move(handlers)};
    return last_;
  }
  void cancel(RequestId id) override { held_.erase(id); }
  void pump() override {}
  size_t inFlight() const override { return held_.size(); }

  /// The newest request still held whose address contains `part`; 0 for none.
  RequestId find(const std::string& part) const {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it)
      if (it->second.url.find(part) != std::string::npos) return it->first;
    return 0;
  }
  /// Answers a held request with `body`; false when it is no longer held.
  bool answer(RequestId id, const std::string& body) {
    auto it = held_.find(id);
    if (it == held_.end()) return false;
    HttpHandlers h = std::move(it->second.handlers);
    held_.erase(it);
    h.onData(body);
    h.onComplete();
    return true;
  }
  /// Fails a held request; false when it is no longer held.
  bool fail(RequestId id) {
    auto it = held_.find(id);
    if (it == held_.end()) return false;
    HttpHandlers h = std::move(it->second.handlers);
    held_.erase(it);
    h.onError(HttpFailure::Network);
    return true;
  }

 private:
  struct Held {
    std::string url;
    HttpHandlers handlers;
  };
  std::map<RequestId, Held> held_;
  RequestId last_ = 0;
};

// A 400 x 400 sheet, made in memory: tests of this file run side by side in other processes.
std::string pngBytes() { return makeOpaquePng(400, 400); }

constexpr const char* kFeedPath = "/vta/r/vt_app_settings";
const std::string kOldFeed = "<games><ids>com.old.one,com.old.two</ids><img>http://127.0.0.1/old.png</img></games>";

class ReplayRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = std::make_unique<Game>(gameStations(), devices(), Settings{}, 1);
    LoadReport report = loadContent(game_->library);
    for (auto& e : report.errors) ADD_FAILURE() << e;
    ASSERT_TRUE(game_->root.launch());
  }
  Devices devices() {
    return {d_.audio, d_.links, d_.saver, d_.exit, d_.painter, http_, d_.ads, d_.pictures, d_.album};
  }
  /// Hands over every decode the answers started, as the loop does between frames.
  void finishDecodes() {
    for (int i = 0; i < 100 && d_.pictures.pending() > 0; ++i) {
      d_.pictures.waitForResult(1000);
      d_.pictures.pump();
    }
    ASSERT_EQ(d_.pictures.pending(), 0u) << "a decode never ended";
  }
  /// The title screen's entry again, as Replay shows it (from another screen).
  void replay() {
    game_->root.moveTo("inspage");
    game_->root.moveTo("startpage");
  }
  Promo& promo() { return game_->root.promo(); }

  HeadlessDevices d_;
  HeldHttpClient http_;
  std::unique_ptr<Game> game_;
};

TEST_F(ReplayRequestsTest, TheFirstShowingsFeedAnsweringAfterAReplayChangesNothing) {
  HttpClient::RequestId oldFeed = http_.find(kFeedPath);
  ASSERT_NE(oldFeed, 0u);
  replay();
  HttpClient::RequestId newFeed = http_.find(kFeedPath);
  EXPECT_NE(newFeed, oldFeed) << "the replay asks for the feed anew";
  EXPECT_FALSE(http_.answer(oldFeed, kOldFeed)) << "the first showing's feed request is still out";
  EXPECT_TRUE(promo().moreGames.sprite_ids.empty());
  EXPECT_EQ(http_.find("/old.png"), 0u) << "no sheet is asked for from the old feed";
}

TEST_F(ReplayRequestsTest, TheFirstShowingsSheetAnsweringAfterAReplayChangesNothing) {
  ASSERT_TRUE(http_.answer(http_.find(kFeedPath), kOldFeed));
  HttpClient::RequestId oldSheet = http_.find("/old.png");
  ASSERT_NE(oldSheet, 0u);
  replay();
  EXPECT_FALSE(http_.answer(oldSheet, pngBytes())) << "the first showing's sheet request is still out";
  finishDecodes();
  EXPECT_FALSE(promo().feeds.sprite_img_loaded);
  EXPECT_FALSE(promo().moreGames.image_sprite);
}

TEST_F(ReplayRequestsTest, TheFirstShowingsSheetFailingLateLeavesTheNewSheetLoaded) {
  ASSERT_TRUE(http_.answer(http_.find(kFeedPath), kOldFeed));
  HttpClient::RequestId oldSheet = http_.find("/old.png");
  replay();
  ASSERT_TRUE(http_.answer(http_.find(kFeedPath),
                           "<games><ids>com.new.one</ids><img>http://127.0.0.1/new.png</img></games>"));
  ASSERT_TRUE(http_.answer(http_.find("/new.png"), pngBytes()));
  finishDecodes();
  ASSERT_TRUE(promo().feeds.sprite_img_loaded);
  EXPECT_FALSE(http_.fail(oldSheet)) << "the first showing's sheet request is still out";
  EXPECT_TRUE(promo().feeds.sprite_img_loaded);
  EXPECT_EQ(promo().moreGames.sprite_ids, std::vector<std::string>{"com.new.one"});
}

}  // namespace
}  // namespace plum
