// Reading the more-games feed.

#include <gtest/gtest.h>

#include "promo/MoreGamesFeed.h"

namespace plum {
namespace {

TEST(MoreGamesFeedTest, IdsSplitAtCommasAsWrittenAndTheSheetAddress) {
  auto feed = parseMoreGamesFeed("<games><ids>com.a, com.b,com.c</ids><img>http://127.0.0.1/s.png?x=1</img></games>");
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->ids, (std::vector<std::string>{"com.a", " com.b", "com.c"}));
  EXPECT_EQ(feed->img, "http://127.0.0.1/s.png?x=1");
  auto renamed = parseMoreGamesFeed("<anything><img>u</img><ids>x</ids></anything>");
  ASSERT_TRUE(renamed) << "the root's name is not examined";
  EXPECT_EQ(renamed->ids, std::vector<std::string>{"x"});
}

TEST(MoreGamesFeedTest, BrokenDocumentsAndEntitiesGiveNothingDangerous) {
  EXPECT_FALSE(parseMoreGamesFeed("<games><ids>a</ids>"));
  EXPECT_FALSE(parseMoreGamesFeed("not xml at all"));
  // A declared entity is not expanded: the reference stays unread or the document is refused.
  auto feed = parseMoreGamesFeed(
      "<?xml version=\"1.0\"?><!DOCTYPE g [<!ENTITY big \"AAAAAAAAAA\">]><g><ids>&big;</ids><img>i</img></g>");
  if (feed) {
    EXPECT_EQ(feed->ids[0].find("AAAA"), std::string::npos);
  }
}

}  // namespace
}  // namespace plum
