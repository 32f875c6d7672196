#include "Services.h"

#include <cctype>
#include <string_view>

namespace plum {

bool isOpenableLink(const std::string& url) {
  for (const char* scheme : {"market://", "http://", "https://"})
    if (url.rfind(scheme, 0) == 0) return true;
  const std::string_view file = "file:///", page = ".html";
  return url.rfind(file, 0) == 0 && url.size() > file.size() + page.size() &&
         url.compare(url.size() - page.size(), page.size(), page) == 0 &&
         url.find_first_of("?#") == std::string::npos;
}

std::string fileLink(const std::string& absolutePath) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string link = "file://";
  for (unsigned char ch : absolutePath) {
    if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/') {
      link += char(ch);
    } else {
      link += '%';
      link += kHex[ch >> 4];
      link += kHex[ch & 15];
    }
  }
  return link;
}

}  // namespace plum
