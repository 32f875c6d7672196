// The gate brings every number a feed gives it into range before it counts with it: no value
// leads to a frame no whole number holds, a case no whole number holds, or an endless count.

#include <gtest/gtest.h>

#include <limits>

#include "../GameFixture.h"
#include "promo/PromoValues.h"

namespace plum {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(GateNumbersTest, TheCaseOfAnyValueIsAWholeNumberFromOneToThree) {
  struct Case {
    // Either text, as a feed delivers it, or a number, as the built-in values are held; both forms
    // have to end in the same range.
    FieldValue value;
    int want;
  };
  // A fraction is dropped, so "3.999" is case 3. Whatever does not come to 1, 2 or 3 becomes case
  // 2: 1e-300 would drop to 0, 2147483648 is one more than a 32-bit int holds, and NaN and the
  // infinities have no whole part at all.
  const Case cases[] = {
      {std::string("5e80"), 2}, {std::string("-5e80"), 2}, {5e80, 2},     {-5e80, 2},
      {std::string("1e-300"), 2}, {std::string("3.999"), 3}, {std::string("nan"), 2}, {kNaN, 2},
      {kInf, 2},                {-kInf, 2},                 {std::string("2147483648"), 2}, {std::string("1e308"), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(gateCase(c.value), c.want) << formatField(c.value);
}

TEST(GateNumbersTest, TheLoadingTimeIsAtMostThirtyAndTheStepValueNeverPassesTheFullBar) {
  struct Case {
    FieldValue value;
    double L;
    double firstStep;  // the step value from a bar on frame 1
  };
  // The step is 100 / L frames added to the bar's frame, in whole frames and capped at 101. From
  // frame 1, L = 5 gives 1 + 20 = 21, and L = 30 gives 1 + 3.33, so 4. L = 0.5 would give 201, and
  // for 4.9e-324 the division overflows to infinity; both stop at 101. A large finite time is cut
  // to 30, but NaN and infinity take the fallback, 5.
  const Case cases[] = {
      {std::string("5"), 5, 21},        {std::string("30"), 30, 4},      {std::string("31"), 30, 4},
      {std::string("1e9"), 30, 4},      {5e80, 30, 4},                   {std::string("1e-300"), 1e-300, 101},
      {std::string("4.9e-324"), 4.9e-324, 101}, {std::string("0.5"), 0.5, 101}, {std::string("1"), 1, 101},
      {std::string("nan"), 5, 21},      {kInf, 5, 21},
  };
  for (const Case& c : cases) {
    double L = gateLoadingTime(c.value, 5);
    EXPECT_EQ(L, c.L) << formatField(c.value);
    EXPECT_EQ(gateStepValue(L, 1), c.firstStep) << formatField(c.value);
  }
  // The upper limit leaves negative times as they are, so a caller must test for zero or less
  // before dividing by the result.
  EXPECT_EQ(gateLoadingTime(std::string("-5e80"), 5), -5e80);  // zero or less: no count at all
}

class GateOnStationTest : public test::GameFixture {
 protected:
  // Both values must be in place before the start, because the first step is taken at once: the
  // tests read its percentage without advancing the clock.
  void startGate(FieldValue showCases, FieldValue loading) {
    root().promo().gate.showCases = std::move(showCases);
    root().promo().gate.loading_time = std::move(loading);
    root().promo().gate.resetAndStartAtLevel(1);
  }
  std::string percent() { return at("progressBar/txtPr").text(); }
  int bar() { return at("progressBar/loaderMc").currentFrame(); }
};

TEST_F(GateOnStationTest, ALoadingTimeTooSmallForTheBarFillsItAtTheFirstStep) {
  // Even 0.01, an ordinary number, asks for 10000 frames in one step, so the cap is needed well
  // before the division overflows.
  for (const char* tiny : {"1e-300", "4.9e-324", "0.01"}) {
    startGate(2.0, std::string(tiny));
    EXPECT_EQ(percent(), "100 %") << "load=" << tiny;
    EXPECT_EQ(bar(), at("progressBar/loaderMc").totalFrames()) << "load=" << tiny;
    EXPECT_TRUE(at("progressBar").visible) << "load=" << tiny;
    // The full bar stays on screen for one second; it is the next step that finds it full and
    // closes the gate.
    stage().clock().advance(1000);
    EXPECT_FALSE(at("progressBar").visible) << "load=" << tiny << ": the second step ends the count";
  }
}

TEST_F(GateOnStationTest, ACaseFarOutOfRangeCountsAsCaseTwo) {
  // Each round starts the gate again while the last count stands at 40 %, so reading 20 % also
  // shows that the start resets the bar.
  for (FieldValue huge : {FieldValue(std::string("5e80")), FieldValue(-5e80), FieldValue(std::string("-5e80"))}) {
    startGate(huge, 5.0);
    EXPECT_EQ(percent(), "20 %") << formatField(huge);
    stage().clock().advance(1000);
    EXPECT_EQ(percent(), "40 %") << formatField(huge);
  }
}

TEST_F(GateOnStationTest, AHugeLoadingTimeCountsAsThirtySeconds) {
  startGate(2.0, std::string("1e300"));
  EXPECT_EQ(percent(), "3 %");
  // Each step moves three whole frames, the third of a frame being lost. The step at the start and
  // the 29 that follow make 30 × 3 = 90 %, so the bar never reaches 100 %, and the gate must still
  // close at the thirtieth second.
  stage().clock().advance(29000);
  EXPECT_TRUE(at("progressBar").visible);
  EXPECT_EQ(percent(), "90 %");
  stage().clock().advance(1000);
  EXPECT_FALSE(at("progressBar").visible);
  EXPECT_FALSE(root().promo().gate.showOnce);
}

}  // namespace
}  // namespace plum
