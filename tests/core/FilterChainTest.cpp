// The filter chain both renderers key their filtered rasters by.

#include <gtest/gtest.h>

#include "platform/core/FilterChain.h"

namespace plum {
namespace {

TEST(FilterChain, InnerFiltersFirstIdentityLeftOutAndEqualChainsHashAlike) {
  ColorMatrix grey = kIdentityMatrix, red = kIdentityMatrix;
  grey[0] = 0.3f;
  red[4] = 40;
  FilterChain none;
  EXPECT_EQ(none.inside({kIdentityMatrix}).hash(), 0u);
  EXPECT_TRUE(none.inside({kIdentityMatrix}).empty());
  FilterChain outer = none.inside({red});
  FilterChain both = outer.inside({grey});
  ASSERT_EQ(both.matrices().size(), 2u);
  EXPECT_EQ(both.matrices()[0], grey);  // the inner clip's own filter acts first
  EXPECT_EQ(both.matrices()[1], red);
  EXPECT_NE(both.hash(), outer.hash());
  EXPECT_NE(both.hash(), none.inside({red, grey}).hash());  // order matters
  ColorMatrix negZero = red;
  negZero[1] = -0.0f;
  EXPECT_EQ(none.inside({negZero}).hash(), outer.hash());
  EXPECT_EQ(none.inside({negZero}), outer);
  EXPECT_FALSE(both == none.inside({red, grey}));
}

}  // namespace
}  // namespace plum
