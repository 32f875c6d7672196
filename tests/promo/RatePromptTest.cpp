// The rate prompt owns its delayed showings: a title showing drops them, and one that comes due
// after its prompt has gone does nothing.

#include <gtest/gtest.h>

#include <memory>

#include "../GameFixture.h"

namespace plum {
namespace {

class RatePromptTest : public test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    at("ratePrompt").visible = false;
  }
};

TEST_F(RatePromptTest, ADelayedPromptShowsHalfASecondLaterOnceAndCreatesItFirst) {
  RatePrompt rate(root(), devices_.links);
  rate.callRatePrompt2();
  stage().advance(499);
  EXPECT_EQ(rate.shown(), 0);
  stage().advance(1);
  EXPECT_EQ(rate.shown(), 1);
  EXPECT_EQ(rate.created(), 1);
  EXPECT_TRUE(at("ratePrompt").visible);
}

TEST_F(RatePromptTest, CancelledOrOutlivedDelayedPromptsNeverShow) {
  RatePrompt rate(root(), devices_.links);
  rate.callRatePrompt2();
  rate.cancelDelayedRatePrompts();
  {
    auto gone = std::make_unique<RatePrompt>(root(), devices_.links);
    gone->callRatePrompt2();
  }
  stage().advance(1000);  // the gone prompt's timer comes due: it must touch nothing
  EXPECT_EQ(rate.shown(), 0);
  EXPECT_FALSE(at("ratePrompt").visible);
}

}  // namespace
}  // namespace plum
