// The order and index both raster caches keep: most recently used first, and two filter chains
// whose hashes meet told apart.

#include "platform/core/LruIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plum {
namespace {

struct Entry {
  std::string key;  // as the caches' keys do, it holds the chain's hash, not the chain
  FilterChain chain;
  int value = 0;
};

std::vector<int> order(const LruIndex<Entry>& index) {
  std::vector<int> out;
  for (const Entry& e : index) out.push_back(e.value);
  return out;
}

TEST(LruIndex, AFindMakesTheEntryTheMostRecentlyUsed) {
  LruIndex<Entry> index;
  const FilterChain none;
  index.pushFront({"a", none, 1});
  index.pushFront({"b", none, 2});
  index.pushFront({"c", none, 3});
  EXPECT_EQ(order(index), (std::vector<int>{3, 2, 1}));
  ASSERT_NE(index.find("a", none), index.end());
  EXPECT_EQ(order(index), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(index.find("z", none), index.end());
  index.erase(index.at("c"));
  EXPECT_EQ(order(index), (std::vector<int>{1, 2}));
  EXPECT_EQ(index.size(), 2u);
}

TEST(LruIndex, TellsFilterChainsApartEvenWhenTheirHashesMeet) {
  ColorMatrix swap = kIdentityMatrix;
  swap[0] = 0, swap[2] = 1, swap[10] = 1, swap[12] = 0;
  ColorMatrix grey = kIdentityMatrix;
  grey[0] = 0.3f;
  const FilterChain a = FilterChain{}.inside({swap}), b = FilterChain{}.inside({grey});
  ASSERT_FALSE(a == b);
  LruIndex<Entry> index;
  index.pushFront({"77", a, 1});  // the same key for both, as if their hashes were the same
  EXPECT_NE(index.find("77", a), index.end());
  EXPECT_EQ(index.find("77", b), index.end()) << "the other chain's raster is not this one";
  EXPECT_NE(index.at("77"), index.end()) << "the entry is there under its key, for the one that replaces it";
  index.erase(index.at("77"));
  index.pushFront({"77", b, 2});
  ASSERT_NE(index.find("77", b), index.end());
  EXPECT_EQ(index.find("77", b)->value, 2);
  EXPECT_EQ(index.find("77", a), index.end());
  EXPECT_EQ(index.size(), 1u);
}

}  // namespace
}  // namespace plum
