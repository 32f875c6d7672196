// How the gate and the banner read their loosely typed fields.

#include <gtest/gtest.h>

#include "promo/PromoValues.h"

namespace plum {
namespace {

// Puts tables of numbers, texts, flags and absent fields through the promo readers and compares
// what each makes of them, with formatField naming the row that failed.
TEST(PromoValuesTest, GateTimingsReadTheNumberATextSpellsOrTheBuiltInValue) {
  struct Case {
    FieldValue value;
    double want;
  };
  // White space around a number is accepted, but 4x and inf are refused whole. No row spells 9, so
  // a 9 can only be the fallback.
  const Case cases[] = {
      {5.0, 5},          {std::string("4"), 4},   {std::string("0"), 0},    {std::string("-2"), -2},
      {std::string("2.5"), 2.5}, {std::string(" 3\n"), 3}, {std::string(""), 9},  {std::string("abc"), 9},
      {std::string("4x"), 9},    {std::string("inf"), 9}, {Absent{}, 9},          {true, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gateTiming(c.value, 9), c.want) << formatField(c.value) << ": expected " << c.want;
}

TEST(PromoValuesTest, TheGateCaseIsAWholeNumberAndAnythingElseIsCaseTwo) {
  struct Case {
    FieldValue value;
    int want;
  };
  // 3.9 gives 3, so the fraction is cut off: rounding would make it 4, which is out of range and
  // gives 2.
  const Case cases[] = {
      {1.0, 1}, {2.0, 2}, {3.0, 3}, {std::string("1"), 1}, {std::string("3.9"), 3}, {std::string("1\n"), 1},
      {std::string("0"), 2}, {std::string("4"), 2}, {std::string("-1"), 2}, {std::string(""), 2},
      {std::string("x"), 2}, {Absent{}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(gateCase(c.value), c.want) << formatField(c.value);
}

TEST(PromoValuesTest, FlagsAndTwoDecimals) {
  EXPECT_FALSE(isSet(Absent{}));
  EXPECT_FALSE(isSet(false));
  EXPECT_TRUE(isSet(true));
  EXPECT_TRUE(isSet(1.0));
  EXPECT_FALSE(isSet(0.0));
  // The comparison is exact, so round2 must return the very double that the literal 70.31 stands
  // for.
  EXPECT_EQ(round2(70.3125), 70.31);
  EXPECT_EQ(round2(62.5), 62.5);
  EXPECT_EQ(round2(56.25), 56.25);
}

}  // namespace
}  // namespace plum
