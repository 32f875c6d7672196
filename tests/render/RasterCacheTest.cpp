// The raster cache's budget and its keys, the filter chain among them.

#include <gtest/gtest.h>

#include "platform/render/RasterCache.h"

namespace plum::test {
namespace {

// Exercises eviction and lookup with rasters that have a byte count but no surface, since the
// budget goes by the declared size. Keys take their identity from addresses in a static array, so
// equal ids meet in the cache and different ids stay apart.
render::Raster sized(size_t bytes) {
  render::Raster r;
  r.bytes = bytes;
  return r;
}

// The id must be 0 to 7, the bounds of the array.
render::RasterKey keyOf(int id) {
  static int objects[8];
  return {render::RasterKey::Source::Art, &objects[id], 1, 1, 0, {}};
}

TEST(RasterCache, DropsTheLeastRecentlyUsedWhenOverBudget) {
  render::RasterCache cache(1000);
  render::FilterChain none;
  cache.insert(keyOf(0), none, sized(400));
  cache.insert(keyOf(1), none, sized(400));
  ASSERT_NE(cache.find(keyOf(0), none), nullptr);  // 0 is now the most recent
  // 1200 bytes would exceed 1000, so one raster goes and 800 remain.
  cache.insert(keyOf(2), none, sized(400));
  EXPECT_NE(cache.find(keyOf(0), none), nullptr);
  EXPECT_EQ(cache.find(keyOf(1), none), nullptr) << "1 was the least recently used";
  EXPECT_NE(cache.find(keyOf(2), none), nullptr);
  EXPECT_EQ(cache.bytes(), 800u);

  cache.insert(keyOf(3), none, sized(5000));
  EXPECT_EQ(cache.size(), 1u) << "a raster over the whole budget stays alone, for its frame";
  EXPECT_NE(cache.find(keyOf(3), none), nullptr);
}

TEST(RasterCache, TellsFilterChainsApartEvenWhenTheirHashesMeet) {
  render::RasterCache cache(1000);
  render::FilterChain a = render::FilterChain{}.inside({ColorMatrix{0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                                                    1, 0, 0, 0, 0, 0, 0, 0, 1, 0}});
  render::FilterChain b = render::FilterChain{}.inside({kIdentityMatrix});
  EXPECT_TRUE(b.empty()) << "the identity is left out";
  render::RasterKey key = keyOf(4);
  // Forced equal, so only comparing the chains themselves can make the second lookup miss.
  key.filters = 77;  // the same hash for both
  cache.insert(key, a, sized(10));
  EXPECT_NE(cache.find(key, a), nullptr);
  EXPECT_EQ(cache.find(key, b), nullptr);
}

}  // namespace
}  // namespace plum::test
