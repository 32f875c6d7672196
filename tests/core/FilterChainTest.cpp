// The filter chain both renderers key their filtered rasters by.

#include <gtest/gtest.h>

#include <array>
#include <vector>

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

// The page's filters run on a canvas's straight pixels: every matrix in turn, each result
// clamped before the next, rounded to the nearest at the end; a pixel that repeats its
// neighbour gets its neighbour's answer, and one that differs its own.
TEST(FilterChain, StraightPixelsPassThroughEveryMatrixInTurn) {
  ColorMatrix doubleRed = kIdentityMatrix, redFromGreen = kIdentityMatrix, halfAlpha = kIdentityMatrix;
  doubleRed[0] = 2;
  redFromGreen[0] = 0;
  redFromGreen[1] = 1;
  halfAlpha[18] = 0.5f;
  struct Case {
    const char* what;
    std::vector<ColorMatrix> chain;  // innermost first
    std::array<uint8_t, 4> in, out;
  } cases[] = {
      {"no filter", {}, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"clamped at 255", {doubleRed}, {200, 20, 30, 255}, {255, 20, 30, 255}},
      {"rounded to the nearest", {halfAlpha}, {1, 2, 3, 5}, {1, 2, 3, 3}},
      {"in turn: red doubled, then green put into red", {doubleRed, redFromGreen}, {100, 7, 0, 255}, {7, 7, 0, 255}},
      {"in turn: green put into red, then doubled", {redFromGreen, doubleRed}, {100, 7, 0, 255}, {14, 7, 0, 255}},
  };
  for (const Case& c : cases) {
    FilterChain chain;
    for (auto it = c.chain.rbegin(); it != c.chain.rend(); ++it) chain = chain.inside({*it});
    std::vector<uint8_t> px = {c.in[0], c.in[1], c.in[2], c.in[3], c.in[0], c.in[1], c.in[2], c.in[3], 0, 0, 0, 0};
    filterStraightPixels(px.data(), 3, chain);
    for (int p = 0; p < 2; ++p)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(px[size_t(p) * 4 + k], c.out[k]) << c.what << ", pixel " << p << ", channel " << k;
    std::vector<uint8_t> clear = {0, 0, 0, 0};
    filterStraightPixels(clear.data(), 1, chain);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(px[8 + k], clear[k]) << c.what << ": the third pixel is its own";
  }
}

}  // namespace
}  // namespace plum
