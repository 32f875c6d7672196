// The cache once screens change: what a screen draws and what is made ahead for the next stay
// whatever the budget; what no screen near draws goes.

#include <gtest/gtest.h>

#include <string>

#include "platform/render/RasterCache.h"

namespace plum::render {
namespace {

using Use = RasterCache::Use;

class RasterCacheScreensTest : public ::testing::Test {
 protected:
  RasterKey key(const std::string& name) const { return {RasterKey::Source::Text, nullptr, 1, 1, 0, name}; }
  void put(const std::string& name, Use use) {
    Raster r;
    r.bytes = 1000;
    cache_.insert(key(name), FilterChain{}, std::move(r), {}, use);
  }
  void draw(const std::string& name) { ASSERT_NE(cache_.find(key(name), FilterChain{}), nullptr) << name; }
  RasterCache cache_{0};  // nothing loose is kept
};

TEST_F(RasterCacheScreensTest, WithoutScreensTheBudgetKeepsOnlyTheNewest) {
  put("a", Use::Draw);
  put("b", Use::Ahead);
  EXPECT_EQ(cache_.size(), 1u) << "as before screens: least recently used goes";
}

TEST_F(RasterCacheScreensTest, TheScreenDrawsAndTheNextOnesArtStayWhateverTheBudget) {
  cache_.nextScreen();  // screen 1
  put("drawn", Use::Draw);
  put("ahead", Use::Ahead);
  put("more", Use::Draw);
  EXPECT_EQ(cache_.size(), 3u) << "all held on screen 1";
  EXPECT_EQ(cache_.bytesAhead(), 1000u);

  cache_.nextScreen();  // screen 2 shows what was made ahead
  draw("ahead");
  put("new", Use::Draw);
  EXPECT_EQ(cache_.size(), 2u) << "screen 1's own drawings go under the budget once screen 2 draws";
  EXPECT_EQ(cache_.bytesAhead(), 0u) << "drawn, it is no longer ahead";

  for (uint64_t i = 0; i < RasterCache::kHeldFrames; ++i) cache_.frameDrawn();
  draw("new");
  put("newest", Use::Draw);
  EXPECT_EQ(cache_.size(), 2u) << "what screen 2 has not drawn for a while goes under the budget";
  EXPECT_NE(cache_.find(key("new"), FilterChain{}), nullptr);
}

// The same screen forecasts again (the hair dried): what only the old forecast asked for goes
// once the new one has all been asked for, not before, and not what the screen shows itself.
TEST_F(RasterCacheScreensTest, ARenewedForecastLetsGoWhatOnlyTheOldOneAskedFor) {
  cache_.nextScreen();  // screen 1
  put("shown", Use::Draw);
  put("wet", Use::Ahead);
  put("both", Use::Ahead);
  cache_.beginRenewal();
  put("dry", Use::Ahead);
  EXPECT_EQ(cache_.size(), 4u) << "the old forecast stays held while the new one is made";
  ASSERT_NE(cache_.find(key("both"), FilterChain{}, Use::Ahead), nullptr);
  cache_.endRenewal();
  EXPECT_EQ(cache_.find(key("wet"), FilterChain{}), nullptr) << "only the old forecast had it";
  EXPECT_EQ(cache_.bytesAhead(), 2000u) << "both and dry";
  draw("shown");

  // A renewal left unfinished when the next screen begins lets nothing go.
  put("again", Use::Ahead);
  cache_.beginRenewal();
  cache_.nextScreen();  // screen 2
  cache_.endRenewal();
  EXPECT_NE(cache_.find(key("again"), FilterChain{}, Use::Ahead), nullptr);
}

TEST_F(RasterCacheScreensTest, ArtMadeAheadForAScreenThatNeverCameIsGivenUp) {
  cache_.setBudget(size_t(1) << 20);  // room for all: only the screen rule drops
  cache_.nextScreen();                // screen 1
  put("old", Use::Draw);
  put("ahead", Use::Ahead);
  cache_.nextScreen();  // screen 2 draws neither
  put("two", Use::Draw);
  EXPECT_EQ(cache_.size(), 3u) << "the screen before and the art ahead stay one screen more";
  cache_.nextScreen();  // screen 3
  EXPECT_EQ(cache_.size(), 1u) << "two screens on, what neither drew is gone, and the art ahead too";
  EXPECT_NE(cache_.find(key("two"), FilterChain{}), nullptr);
}

// A raster about to grow in its place (a packed one opened) makes room first: what the budget
// would drop for it goes now, so that its pixels can take their memory; what is held stays.
TEST_F(RasterCacheScreensTest, RoomMadeForARasterThatGrowsDropsOnlyWhatTheBudgetWould) {
  cache_.setBudget(4000);
  cache_.nextScreen();  // screen 1
  put("old1", Use::Draw);
  put("old2", Use::Draw);
  put("ahead", Use::Ahead);
  cache_.nextScreen();  // screen 2 draws what was made ahead
  draw("ahead");
  cache_.makeRoom(1000);
  EXPECT_EQ(cache_.size(), 3u) << "4000 bytes with it: nothing need go";
  cache_.makeRoom(1500);
  EXPECT_EQ(cache_.size(), 2u) << "the least recently used of screen 1's goes";
  EXPECT_EQ(cache_.find(key("old1"), FilterChain{}), nullptr);
  draw("old2");  // screen 2 draws it too: held now
  cache_.makeRoom(100000);
  EXPECT_EQ(cache_.size(), 2u) << "what the screen draws stays whatever the room asked for";
}

}  // namespace
}  // namespace plum::render
