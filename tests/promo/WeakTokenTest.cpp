// A handler guarded by an owner's token runs, with its arguments, only while the owner lives: a
// late network answer or ad event after the owner has gone does nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "promo/WeakToken.h"

namespace plum {
namespace {

TEST(WeakTokenTest, AGuardedHandlerRunsWithItsArgumentsOnlyWhileItsTokenLives) {
  auto token = std::make_unique<WeakToken>();
  std::string heard;
  std::function<void(const std::string&, int)> handler =
      token->guarded([&heard](const std::string& text, int n) { heard += text + std::to_string(n); });
  handler("a", 1);
  std::function<void(const std::string&, int)> copy = handler;  // held by a device, say
  copy("b", 2);
  EXPECT_EQ(heard, "a1b2");

  token.reset();
  handler("c", 3);
  copy("d", 4);
  EXPECT_EQ(heard, "a1b2") << "a handler whose owner has gone must do nothing";
}

TEST(WeakTokenTest, EachTokenGuardsOnlyItsOwnHandlers) {
  auto first = std::make_unique<WeakToken>();
  WeakToken second;
  int calls = 0;
  auto ofFirst = first->guarded([&calls] { calls += 1; });
  auto ofSecond = second.guarded([&calls] { calls += 10; });
  first.reset();
  ofFirst();
  ofSecond();
  EXPECT_EQ(calls, 10);
}

}  // namespace
}  // namespace plum
