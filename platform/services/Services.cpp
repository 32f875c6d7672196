/*
 * Plain string work on links: three builders put a fixed prefix before their argument, and
 * isOpenableLink judges a link by its prefix and, for file links, also by its ending.
 */
#include "Services.h"

#include <cctype>
#include <string_view>

namespace plum {

namespace {
constexpr std::string_view kStoreScheme = "market://";
}  // namespace

bool isOpenableLink(const std::string& url) {
  for (std::string_view scheme : {kStoreScheme, std::string_view("http://"), std::string_view("https://")})
    if (url.rfind(scheme, 0) == 0) return true;
  const std::string_view file = "file:///", page = ".html";
  return url.rfind(file, 0) == 0 && url.size() > file.size() + page.size() &&
         url.compare(url.size() - page.size(), page.size(), page) == 0 &&
         url.find_first_of("?#") == std::string::npos;
}

std::string storePageLink(const std::string& appId) { return std::string(kStoreScheme) + "details?id=" + appId; }

std::string publisherSearchLink(const std::string& publisher) {
  return std::string(kStoreScheme) + "search?q=pub:" + publisher;
}

std::string fileLink(const std::string& absolutePath) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string link = "file://";
  // Unsigned, because a negative char would be invalid for isalnum and would index kHex out of
  // range.
  for (unsigned char ch : absolutePath) {
    if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/') {
      link += char(ch);
    } else {
      link += '%';
      // High four bits first: a space, 0x20, gives "%20". A "?" in the path becomes "%3F", so
      // isOpenableLink does not take it for a query.
      link += kHex[ch >> 4];
      link += kHex[ch & 15];
    }
  }
  return link;
}

}  // namespace plum
