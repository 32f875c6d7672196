// The raster cache both renderers keep: its budget and its keys, the filter chain among them,
// under either rule that holds rasters back (the window's, for the screens; the page's, until
// shown), and each raster let go once.

#include "platform/core/RasterCacheOf.h"

#include <gtest/gtest.h>

#include <string>

namespace plum {
namespace {

struct TestRaster {
  size_t bytes = 0;
  uint64_t id = 0;
};

template <RasterHold hold>
struct TestRasters {
  using Key = std::string;
  using Hash = std::hash<std::string>;
  using Raster = TestRaster;
  static constexpr RasterHold kHold = hold;
  static inline int released = 0;
  static size_t bytes(const Raster& r) { return r.bytes; }
  static void release(Raster&) { ++released; }
  static void stamp(Raster& r, uint64_t id) { r.id = id; }
};
using WindowCache = RasterCacheOf<TestRasters<RasterHold::ForScreens>>;
using PageCache = RasterCacheOf<TestRasters<RasterHold::UntilShown>>;
using Use = WindowCache::Use;
using PageUse = PageCache::Use;

TestRaster sized(size_t bytes) { return {bytes, 0}; }
std::string keyOf(int id) { return "art" + std::to_string(id); }

TEST(RasterCacheOf, DropsTheLeastRecentlyUsedWhenOverBudget) {
  WindowCache cache(1000);
  FilterChain none;
  cache.insert(keyOf(0), none, sized(400));
  cache.insert(keyOf(1), none, sized(400));
  ASSERT_NE(cache.find(keyOf(0), none), nullptr);  // 0 is now the most recent
  cache.insert(keyOf(2), none, sized(400));
  EXPECT_NE(cache.find(keyOf(0), none), nullptr);
  EXPECT_EQ(cache.find(keyOf(1), none), nullptr) << "1 was the least recently used";
  EXPECT_NE(cache.find(keyOf(2), none), nullptr);
  EXPECT_EQ(cache.bytes(), 800u);

  cache.insert(keyOf(3), none, sized(5000));
  EXPECT_EQ(cache.size(), 1u) << "a raster over the whole budget stays alone, for its frame";
  EXPECT_NE(cache.find(keyOf(3), none), nullptr);
  EXPECT_EQ(cache.evicted(), 3u);
}

TEST(RasterCacheOf, TellsFilterChainsApartEvenWhenTheirHashesMeet) {
  WindowCache cache(1000);
  FilterChain a = FilterChain{}.inside({ColorMatrix{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}});
  FilterChain b = FilterChain{}.inside({kIdentityMatrix});
  EXPECT_TRUE(b.empty()) << "the identity is left out";
  const std::string key = "art4|77";  // the same hash for both
  cache.insert(key, a, sized(10));
  EXPECT_NE(cache.find(key, a), nullptr);
  EXPECT_EQ(cache.find(key, b), nullptr);
  cache.insert(key, b, sized(20));
  EXPECT_EQ(cache.find(key, a), nullptr) << "the other chain's raster took its place";
  EXPECT_EQ(cache.bytes(), 20u);
  EXPECT_EQ(cache.evicted(), 0u) << "replaced, not dropped for the budget";
}

// Every raster the cache lets go is released once: dropped, replaced, orphaned, cleared or left
// when the cache goes; a raster kept another way keeps its id.
TEST(RasterCacheOf, ReleasesEachRasterOnceWhicheverWayItGoes) {
  using Rasters = TestRasters<RasterHold::UntilShown>;
  Rasters::released = 0;
  {
    PageCache cache(1000);
    FilterChain none;
    cache.insert(keyOf(0), none, sized(600));
    cache.insert(keyOf(1), none, sized(600));  // drops 0
    EXPECT_EQ(Rasters::released, 1);
    cache.insert(keyOf(1), none, sized(100));  // replaces 1
    EXPECT_EQ(Rasters::released, 2);
    auto picture = std::make_shared<int>(1);
    const uint64_t id = cache.insert(keyOf(2), none, sized(100), picture)->id;
    const TestRaster* kept = cache.keepOtherwise(keyOf(2), sized(300));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->id, id);
    EXPECT_EQ(cache.bytes(), 400u);
    EXPECT_EQ(Rasters::released, 3);
    cache.dropOrphans();
    EXPECT_EQ(cache.size(), 2u) << "the picture is still shown";
    picture.reset();
    cache.dropOrphans();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(Rasters::released, 4);
    cache.insert(keyOf(3), none, sized(10));
  }
  EXPECT_EQ(Rasters::released, 6) << "the two left went with the cache";
}

// The page's rule: what is made ahead and not shown goes only once nothing else is left to go,
// and counts as ahead until drawn or settled; a frame's bytes count each raster once.
TEST(RasterCacheOf, UntilShownDropsWhatIsMadeAheadLast) {
  PageCache cache(1000);
  FilterChain none;
  cache.nextFrame();
  cache.insert("ahead1", none, sized(300), {}, PageUse::Ahead);
  cache.insert("shown", none, sized(300));
  cache.insert("ahead2", none, sized(300), {}, PageUse::Ahead);
  EXPECT_EQ(cache.bytesAhead(), 600u);
  EXPECT_EQ(cache.frameBytes(), 300u);
  ASSERT_NE(cache.find("shown", none), nullptr);
  EXPECT_EQ(cache.frameBytes(), 300u) << "drawn twice in a frame, counted once";

  cache.setBudget(600);
  EXPECT_EQ(cache.find("shown", none), nullptr) << "the shown one goes though it was used last";
  EXPECT_EQ(cache.bytesAhead(), 600u);
  cache.setBudget(300);
  EXPECT_EQ(cache.size(), 1u) << "then the oldest made ahead";
  EXPECT_NE(cache.find("ahead2", none, PageUse::Ahead), nullptr);

  cache.nextFrame();
  ASSERT_NE(cache.find("ahead2", none), nullptr);
  EXPECT_EQ(cache.bytesAhead(), 0u) << "shown now";
  EXPECT_EQ(cache.frameBytes(), 300u);
  ASSERT_NE(cache.find("ahead2", none, PageUse::Ahead), nullptr);
  EXPECT_EQ(cache.bytesAhead(), 0u) << "wanted ahead by the frame that shows it: not ahead";

  cache.nextFrame();
  cache.setBudget(1000);
  cache.insert("more", none, sized(200), {}, PageUse::Ahead);
  ASSERT_NE(cache.find("ahead2", none, PageUse::Ahead), nullptr);
  EXPECT_EQ(cache.bytesAhead(), 500u) << "wanted ahead again";
  cache.settleAhead();
  EXPECT_EQ(cache.bytesAhead(), 0u);
  cache.setBudget(0);
  EXPECT_EQ(cache.size(), 0u) << "a new budget lets the newest go too";
}

// Where the two rules part: without screens the window's cache holds nothing back and keeps its
// newest under any budget; the page's holds what is made ahead, and a new budget may take all.
TEST(RasterCacheOf, TheTwoRulesPartOnWhatIsMadeAheadAndOnTheNewest) {
  WindowCache window(200);
  PageCache page(200);
  page.nextFrame();  // made ahead of a frame to come (the one drawing now would show it)
  window.insert("ahead", FilterChain{}, sized(100), {}, Use::Ahead);
  page.insert("ahead", FilterChain{}, sized(100), {}, PageUse::Ahead);
  for (const char* name : {"a", "b"}) {
    window.insert(name, FilterChain{}, sized(100));
    page.insert(name, FilterChain{}, sized(100));
  }
  EXPECT_EQ(window.find("ahead", FilterChain{}), nullptr) << "the least recently used";
  EXPECT_NE(window.find("a", FilterChain{}), nullptr);
  EXPECT_EQ(page.find("a", FilterChain{}), nullptr) << "the raster made ahead outlasts an older shown one";
  EXPECT_NE(page.find("ahead", FilterChain{}), nullptr);
  window.setBudget(0);
  page.setBudget(0);
  EXPECT_EQ(window.size(), 1u) << "the newest stays, about to be drawn";
  EXPECT_EQ(page.size(), 0u);
}

// The cache once screens change: what a screen draws and what is made ahead for the next stay
// whatever the budget; what no screen near draws goes.
class RasterCacheScreensTest : public ::testing::Test {
 protected:
  std::string key(const std::string& name) const { return "text|" + name; }
  void put(const std::string& name, Use use) { cache_.insert(key(name), FilterChain{}, sized(1000), {}, use); }
  void draw(const std::string& name) { ASSERT_NE(cache_.find(key(name), FilterChain{}), nullptr) << name; }
  WindowCache cache_{0};  // nothing loose is kept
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

  for (uint64_t i = 0; i < WindowCache::kHeldFrames; ++i) cache_.nextFrame();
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
}  // namespace plum
