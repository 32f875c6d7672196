// The more-games owner on its own devices: the feed, then the sheet it names, decoded and kept;
// a failed fetch says so, a malformed feed or a sheet that is no picture say nothing, and a reset
// drops what is under way so that nothing late arrives.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/TestPictures.h"
#include "promo/MoreGames.h"

namespace plum::test {
namespace {

// Requests are kept until the test answers them.
class HeldHttp final : public HttpClient {
 public:
  // The count goes up before it is used, so the first id is 1 and 0 stays free to mean that no
  // request is out, as the tests read feedRequest and sheetRequest.
  RequestId get(HttpRequest request, HttpHandlers handlers) override {
    held_[++last_] = {request.url, std::move(handlers)};
    return last_;
  }
  // Erasing drops the handlers too, so a cancelled request can't be answered later; an id that
  // isn't held is ignored.
  void cancel(RequestId id) override { held_.erase(id); }
  void pump() override {}
  size_t inFlight() const override { return held_.size(); }

  std::string url(RequestId id) const { return held_.count(id) ? held_.at(id).url : ""; }
  void answer(RequestId id, const std::string& body) {
    // The entry leaves the map before its handlers run, because they may change the map: the
    // feed's answer starts the sheet's request from inside this call.
    HttpHandlers h = take(id);
    h.onData(body);
    h.onComplete();
  }
  void fail(RequestId id) { take(id).onError(HttpFailure::Network); }

 private:
  struct Held {
    std::string url;
    HttpHandlers handlers;
  };
  HttpHandlers take(RequestId id) {
    // An id that isn't held makes at() throw, so a test that answers request 0 stops there.
    HttpHandlers h = std::move(held_.at(id).handlers);
    held_.erase(id);
    return h;
  }
  std::map<RequestId, Held> held_;
  RequestId last_ = 0;
};

class MoreGamesTest : public ::testing::Test {
 protected:
  void request() {
    // The counter supplies the rnd value of each address: the feed takes 1 and its sheet 2, which
    // the first test checks.
    moreGames_.request("http://127.0.0.1/games", [this] { return ++queries_; },
                       [this](bool loaded) { heard_.push_back(loaded); });
  }
  // Pumps the decoder until the sheet's decode has answered (bounded).
  void awaitDecode() {
    // At most 500 rounds of 5 ms, about 2.5 s of sleep. Running out isn't reported here, so the
    // caller's own expectations have to notice it.
    for (int i = 0; i < 500 && moreGames_.sheetDecode; ++i) {
      pictures_.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  static std::string feedNaming(const std::string& img) {
    return "<games><ids>com.a,com.b,com.c,com.d</ids><img>" + img + "</img></games>";
  }

  HeldHttp http_;
  PictureDecoder pictures_;
  // Declared after the two devices it is built with, so that they exist before it and outlast it.
  MoreGames moreGames_{http_, pictures_};
  int queries_ = 0;
  std::vector<bool> heard_;
};

TEST_F(MoreGamesTest, TheFeedThenItsSheetArriveDecodedAtTheSheetsSize) {
  request();
  ASSERT_NE(moreGames_.feedRequest, 0u);
  EXPECT_EQ(http_.url(moreGames_.feedRequest), "http://127.0.0.1/games?rnd=1");
  http_.answer(moreGames_.feedRequest, feedNaming("http://127.0.0.1/sheet.png"));
  EXPECT_EQ(moreGames_.feedRequest, 0u);
  EXPECT_EQ(moreGames_.sprite_ids, (std::vector<std::string>{"com.a", "com.b", "com.c", "com.d"}));
  ASSERT_NE(moreGames_.sheetRequest, 0u);
  EXPECT_EQ(http_.url(moreGames_.sheetRequest), "http://127.0.0.1/sheet.png?rnd=2");
  // The sides differ and both exceed the square, so a sheet left uncut would fail the size checks.
  http_.answer(moreGames_.sheetRequest, makeOpaquePng(600, 500));
  awaitDecode();
  ASSERT_TRUE(moreGames_.image_sprite);
  EXPECT_EQ(moreGames_.image_sprite->width, MoreGames::kSheetSide) << "only the top-left square is kept";
  EXPECT_EQ(moreGames_.image_sprite->height, MoreGames::kSheetSide);
  EXPECT_EQ(heard_, (std::vector<bool>{true}));
}

TEST_F(MoreGamesTest, FailuresSaySoAndWhatIsNoFeedOrNoPictureSaysNothing) {
  request();
  // Only a fetch that fails reports false. The two silent cases below leave heard_ empty, which is
  // why it is cleared after each reported failure.
  http_.fail(moreGames_.feedRequest);
  EXPECT_EQ(heard_, (std::vector<bool>{false})) << "the feed could not be fetched";

  heard_.clear();
  request();
  http_.answer(moreGames_.feedRequest, "not a feed");
  EXPECT_EQ(moreGames_.sheetRequest, 0u) << "a malformed feed names no sheet";
  EXPECT_TRUE(heard_.empty());

  request();
  http_.answer(moreGames_.feedRequest, feedNaming("http://127.0.0.1/sheet.png"));
  http_.fail(moreGames_.sheetRequest);
  EXPECT_EQ(heard_, (std::vector<bool>{false})) << "the sheet could not be fetched";

  heard_.clear();
  request();
  http_.answer(moreGames_.feedRequest, feedNaming("http://127.0.0.1/sheet.png"));
  http_.answer(moreGames_.sheetRequest, "no picture");
  awaitDecode();
  EXPECT_FALSE(moreGames_.image_sprite);
  EXPECT_TRUE(heard_.empty());
}

TEST_F(MoreGamesTest, AResetDropsWhatIsUnderWaySoNothingLateArrives) {
  request();
  http_.answer(moreGames_.feedRequest, feedNaming("http://127.0.0.1/sheet.png"));
  // The id is copied first because reset() sets the field to 0, and the check below needs the old
  // id to show that its request is gone.
  HttpClient::RequestId sheet = moreGames_.sheetRequest;
  moreGames_.reset();
  EXPECT_EQ(moreGames_.sheetRequest, 0u);
  EXPECT_EQ(http_.inFlight(), 0u) << "the sheet's request was cancelled";
  EXPECT_EQ(http_.url(sheet), "");

  request();
  http_.answer(moreGames_.feedRequest, feedNaming("http://127.0.0.1/sheet.png"));
  http_.answer(moreGames_.sheetRequest, makeOpaquePng(400, 400));
  // The decode is out but not handed over, as nothing has pumped the decoder since the answer.
  ASSERT_NE(moreGames_.sheetDecode, 0u);
  moreGames_.reset();
  // Some 200 ms of pumping gives a late result time to show itself; awaitDecode would stop at once
  // here if the reset has cleared sheetDecode.
  for (int i = 0; i < 40; ++i) {
    pictures_.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(moreGames_.image_sprite) << "a cancelled decode never answers";
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(moreGames_.bmd_img.width, MoreGames::kSheetSide);
}

}  // namespace
}  // namespace plum::test
