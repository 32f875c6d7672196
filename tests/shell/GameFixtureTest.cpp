// The game fixture itself: a test that asks for a clip the content does not have fails on its
// own, and the binary's later tests still run.

#include "../GameFixture.h"

namespace plum::test {
namespace {

class GameFixtureTest : public GameFixture {};

TEST_F(GameFixtureTest, AMissingClipFailsTheTestWithoutEndingTheRun) {
  EXPECT_THROW(at("no/such/clip"), std::runtime_error);
  EXPECT_THROW(click("playBut/no_such_child"), std::runtime_error);
  EXPECT_EQ(&at("playBut"), root().find("playBut"));
}

}  // namespace
}  // namespace plum::test
