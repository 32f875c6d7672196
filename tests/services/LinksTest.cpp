// Which links the game hands to the desktop, and how a path becomes a file: link.

#include <gtest/gtest.h>

#include "platform/services/Services.h"

namespace plum {
namespace {

TEST(LinksTest, OnlyStoreWebAndInstalledPageLinksOpen) {
  struct Case { const char* url; bool opens; };
  const Case cases[] = {
      {"market://details?id=com.example", true},
      {"http://127.0.0.1/PrivacyPolicy.php", true},
      {"https://example.org/", true},
      {"file:///usr/share/plum-twist/privacy.html", true},
      {"file:///home/a%20b/privacy.html", true},
      // A file: link opens only an .html page: never a program, a desktop entry or a folder.
      {"file:///usr/bin/plum-twist", false},
      {"file:///usr/share/applications/evil.desktop", false},
      {"file:///tmp/", false},
      {"file:///.html", false},
      {"file:///a.html?x=1", false},
      {"file:///a.html#top", false},
      {"file://host/share/page.html", false},
      {"FILE:///a.html", false},
      {"javascript:alert(1)", false},
      {"/usr/share/plum-twist/privacy.html", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOpenableLink(c.url), c.opens) << c.url;
}

TEST(LinksTest, StoreLinksAreTheStoresPageAndSearchAndMayBeOpened) {
  EXPECT_EQ(storePageLink("com.plumtwist.salon"), "market://details?id=com.plumtwist.salon");
  // The name goes in as given, spaces included, unlike a path given to fileLink.
  EXPECT_EQ(publisherSearchLink("Plum Twist Studio"), "market://search?q=pub:Plum Twist Studio");
  EXPECT_TRUE(isOpenableLink(storePageLink("com.a")));
  EXPECT_TRUE(isOpenableLink(publisherSearchLink("x")));
}

TEST(LinksTest, FileLinksEncodeEverythingButPlainPathCharacters) {
  struct Case { const char* path; const char* link; };
  // Encoding goes byte by byte, as % and two upper-case hex digits: é is C3 A9 in UTF-8 and gives
  // %C3%A9. A % itself becomes %25, so decoding the link gives the path back.
  const Case cases[] = {
      {"/usr/share/plum-twist/privacy.html", "file:///usr/share/plum-twist/privacy.html"},
      {"/home/ann/My Games/x_1~.html", "file:///home/ann/My%20Games/x_1~.html"},
      {"/tmp/a?b#c%d.html", "file:///tmp/a%3Fb%23c%25d.html"},
      {"/tmp/\xC3\xA9t\xC3\xA9.html", "file:///tmp/%C3%A9t%C3%A9.html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileLink(c.path), c.link) << c.path;
    // Each link made must also pass isOpenableLink, so a path added to the table has to end in
    // .html.
    EXPECT_TRUE(isOpenableLink(fileLink(c.path))) << c.path;
  }
}

}  // namespace
}  // namespace plum
